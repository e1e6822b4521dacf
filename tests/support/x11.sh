# Kestrov — what the tests in a real X server share (sourced by bash scripts,
# after test-lib.sh and make_scratch: Xvfb and the drag source are among the
# processes that end with the test, and their logs go into its scratch folder).

# Starts Xvfb on a display number it picks itself (-displayfd), so that runs
# beside each other, of any user, never take the same one; it reports the
# number once it accepts clients. -noreset keeps it from restarting, and
# refusing clients meanwhile, each time its last client leaves. Exports
# DISPLAY and sets screen_width and screen_height.
start_xvfb() {
    local number
    mkfifo "$work/display"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
    pids+=($!)
    read -r -t 60 number <"$work/display" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
    export DISPLAY=":$number"
    unset WAYLAND_DISPLAY
    read -r screen_width screen_height < <(xwininfo -root | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w, h}')
}

# The colour of one screen pixel, as #RRGGBB.
pixel() {
    import -window root -crop "1x1+$1+$2" -depth 8 txt:- | grep -o '#[0-9A-F]\{6\}' | head -1
}

pixel_is() { # x y colour
    [[ $(pixel "$1" "$2") == "$3" ]]
}

# Fails unless the window is WIDTH x HEIGHT, centred on the screen, and asks
# the window manager for no frame; sets left and top to its place.
#   expect_frameless_centred WINDOW WIDTH HEIGHT
expect_frameless_centred() {
    local geometry hints
    geometry=$(xwininfo -id "$1")
    value() { awk -v key="$1" -F': *' '$1 ~ key {print $2}' <<<"$geometry"; }
    left=$(value 'Absolute upper-left X')
    top=$(value 'Absolute upper-left Y')
    [[ $(value 'Width') == "$2" && $(value 'Height') == "$3" ]] ||
        fail "window is $(value 'Width') x $(value 'Height'), not $2 x $3"
    [[ $left == $(((screen_width - $2) / 2)) && $top == $(((screen_height - $3) / 2)) ]] ||
        fail "window at $left,$top is not centred on a $screen_width x $screen_height screen"
    # Motif hints: flags, functions, decorations, ... with the decorations flag
    # set and no decorations asked for.
    hints=$(xprop -id "$1" _MOTIF_WM_HINTS)
    [[ $hints =~ =\ 0x([0-9a-f]+),\ 0x[0-9a-f]+,\ 0x0(,|$) ]] && (((16#${BASH_REMATCH[1]} & 2) != 0)) ||
        fail "the window asks for a frame: $hints"
}

# A real drag and drop from the drag source (set `drag_source`) onto the
# window at left,top: press on the source, move in paced steps so that both
# sides follow the XDND exchange, release over the window. The source keeps
# running (source_pid) to hand over the data.
#   drag_and_drop DRAG_SOURCE_ARGUMENTS...
drag_and_drop() {
    "$drag_source" "$@" >"$work/source.log" 2>&1 &
    source_pid=$!
    pids+=("$source_pid")
    eventually xdotool search --onlyvisible --name '^drag source$' >/dev/null ||
        fail "the drag source did not start: $(cat "$work/source.log")"
    xdotool mousemove 100 80 mousedown 1
    eventually grep -qx pressed "$work/source.log" || fail "the drag did not start: $(cat "$work/source.log")"
    # Steps over the screen to the window, then small moves over it until the
    # window has answered that it takes the drop.
    for step in 1 2 3 4 5 6; do
        xdotool mousemove $((100 + (left + 150 - 100) * step / 6)) $((80 + (top + 120 - 80) * step / 6))
    done
    nudge_until_accepted() {
        xdotool mousemove "$((left + 150 + RANDOM % 5))" "$((top + 120))"
        grep -qx accepted "$work/source.log"
    }
    eventually nudge_until_accepted || fail "the window did not take the drag: $(cat "$work/source.log")"
    xdotool mouseup 1
}
