#!/usr/bin/env bash
# Kestrov in a real X server. Starts its own Xvfb, then checks the window's
# frame, size, title and place, the labels' colours (unchanged by a single
# pixel in the default scheme, readable in a dark one) and under the pointer,
# drags and drops from another X client (a file URL, and raw unencoded
# text/uri-list lines as some file managers send them), the file chooser
# that Enter, Ctrl+O and a double-click open, that Esc and "Exit" end the
# program, that a file named on the command line converts in the window, and
# that Qt's own options (-display, -platform) reach Qt.
#
# Usage: x11_window.sh KESTROV DRAG_SOURCE
set -euo pipefail

program=$1
drag_source=$2
reference="$(dirname "${BASH_SOURCE[0]}")/../ui/reference/form1.png"

source "$(dirname "${BASH_SOURCE[0]}")/../support/test-lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../support/x11.sh"

for tool in Xvfb xdotool xwininfo xprop import compare fc-match; do
    command -v "$tool" >/dev/null || fail "$tool is missing (see scripts/packages-test.txt)"
done

make_scratch
start_xvfb
export QT_QPA_PLATFORM=xcb
# Qt's runtime folder belongs to the run too (it would be /tmp/runtime-USER).
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"

start_kestrov() { # [ARGUMENTS...]
    "$program" "$@" >"$work/kestrov.log" 2>&1 &
    kestrov_pid=$!
    pids+=("$kestrov_pid")
    eventually xdotool search --onlyvisible --name '^Kestrov$' >"$work/window" ||
        fail "no window titled Kestrov on $DISPLAY: $(cat "$work/kestrov.log" "$work/xvfb.log")"
    window=$(head -1 "$work/window")
}

ended() {
    ! kill -0 "$kestrov_pid" 2>/dev/null
}

expect_end() { # how
    eventually ended || fail "$1 did not end the program"
    local status=0
    wait "$kestrov_pid" || status=$?
    [[ $status -eq 0 ]] || fail "$1 ended the program with status $status"
}

start_kestrov

# A borderless 346 x 206 window titled "Kestrov", centred on the screen.
expect_frameless_centred "$window" 346 206
[[ $(xprop -id "$window" _NET_WM_NAME) == *'= "Kestrov"' ]] || fail "title: $(xprop -id "$window" _NET_WM_NAME)"

# "Exit" (Label1 at 288,18, 46 x 16): grey, red under the pointer, grey again
# once the pointer moves over the window's own area or leaves the window.
exit_x=$((left + 311))
exit_y=$((top + 26))
sample_x=$((left + 289)) # a corner of the label, clear of its text
sample_y=$((top + 19))
grey='#C0C0C0'
red='#FF0000'
eventually pixel_is "$sample_x" "$sample_y" "$grey" || fail "Exit is $(pixel "$sample_x" "$sample_y") at start"

# In the default colours the window matches the reference picture pixel for
# pixel (drawn with DejaVu Sans as the sans-serif font).
if [[ $(fc-match -f '%{family}' sans-serif 2>/dev/null) == "DejaVu Sans" ]]; then
    import -window root -crop "346x206+$left+$top" +repage "$work/default.png"
    differing=$(compare -metric AE "$reference" "$work/default.png" null: 2>&1) || true
    [[ $differing == 0 ]] || fail "$differing pixels of the window differ from the reference in the default colours"
fi

xdotool mousemove "$((exit_x - 2))" "$exit_y" mousemove "$exit_x" "$exit_y"
eventually pixel_is "$sample_x" "$sample_y" "$red" || fail "Exit is $(pixel "$sample_x" "$sample_y") under the pointer"
xdotool mousemove "$((left + 150))" "$((top + 150))" mousemove "$((left + 152))" "$((top + 150))"
eventually pixel_is "$sample_x" "$sample_y" "$grey" || fail "Exit is $(pixel "$sample_x" "$sample_y") after leaving it"
# Grey again too when the pointer leaves the window straight from it, over
# the window's right edge, never passing over the window's own area.
xdotool mousemove "$((exit_x - 2))" "$exit_y" mousemove "$exit_x" "$exit_y"
eventually pixel_is "$sample_x" "$sample_y" "$red" || fail "Exit is $(pixel "$sample_x" "$sample_y") under the pointer again"
xdotool mousemove "$((left + 360))" "$exit_y"
eventually pixel_is "$sample_x" "$sample_y" "$grey" ||
    fail "Exit is $(pixel "$sample_x" "$sample_y") after the pointer left the window from it"

# In a dark colour scheme, set as KDE keeps it (Qt reads it itself), the
# progress label is the scheme's light text on its dark window colour, and
# "Exit" keeps its black on light grey.
mkdir "$work/dark"
cat >"$work/dark/kdeglobals" <<'SCHEME'
[Colors:Window]
BackgroundNormal=42,46,50
ForegroundNormal=252,252,252
[Colors:View]
BackgroundNormal=27,30,32
ForegroundNormal=252,252,252
[Colors:Button]
BackgroundNormal=49,54,59
ForegroundNormal=252,252,252
SCHEME
# True when some pixel of a rectangle of the screen has every channel
# between LOW and HIGH (two hex digits each).
#   some_pixel_within X Y WIDTH HEIGHT LOW HIGH
some_pixel_within() {
    local colour channel
    while read -r colour; do
        for channel in "${colour:1:2}" "${colour:3:2}" "${colour:5:2}"; do
            ((16#$channel >= 16#$5 && 16#$channel <= 16#$6)) || continue 2
        done
        return 0
    done < <(import -window root -crop "$3x$4+$1+$2" -depth 8 txt:- | grep -o '#[0-9A-F]\{6\}' | sort -u)
    return 1
}
kill "$kestrov_pid"
wait "$kestrov_pid" 2>/dev/null || true
XDG_CURRENT_DESKTOP=KDE KDE_SESSION_VERSION=5 XDG_CONFIG_HOME="$work/dark" start_kestrov
expect_frameless_centred "$window" 346 206
# Label3 at 288,87 and Label1 at 288,18, each 46 x 16: inside their bevel.
eventually pixel_is "$((left + 289))" "$((top + 88))" '#2A2E32' ||
    fail "the progress label is $(pixel "$((left + 289))" "$((top + 88))") in a dark scheme, not its window colour"
some_pixel_within "$((left + 289))" "$((top + 88))" 44 14 E0 FF || fail "the progress label has no light text in a dark scheme"
pixel_is "$sample_x" "$sample_y" "$grey" || fail "Exit is $(pixel "$sample_x" "$sample_y") in a dark scheme"
some_pixel_within "$sample_x" "$sample_y" 44 14 00 20 || fail "Exit has no black text in a dark scheme"
kill "$kestrov_pid"
wait "$kestrov_pid" 2>/dev/null || true
start_kestrov

# Drops one file and checks the .PGN it gives.
#   drop_converts [--raw] INPUT_NAME OUTPUT_NAME
drop_converts() {
    local options=() input output
    [[ $1 != --raw ]] || { options=(--raw); shift; }
    input="$work/$1"
    output="$work/$2"
    printf '[Event "Study 1"]\r\n[White "Mate in 2"]\r\n8/8/8/8/8/8/6k1/4K2R\r\n' >"$input"
    drag_and_drop "${options[@]}" "$input"
    eventually test -s "$output" ||
        fail "the drop of \"$1\" ${options[*]} wrote no \"$2\": $(ls "$work") $(cat "$work/kestrov.log" "$work/source.log")"
    [[ $(od -An -tx1 "$output") == "$expected" ]] || fail "$2: $(cat -A "$output")"
    # The source answers the drop's request for the data until here.
    kill "$source_pid" 2>/dev/null || true
    wait "$source_pid" 2>/dev/null || true
}
expected=$(printf '[Event "Study 1"]\r\n[White "White to move"]\r\n[FEN "8/8/8/8/8/8/6k1/4K2R w"]\r\n*\r\n' | od -An -tx1)
drop_converts set1.fen SET1.PGN

# Drops as Xfe sends them: text/uri-list lines that are not percent-encoded,
# where "#" and "?" would otherwise start a fragment and a query of the URL.
# These pass only with the window's own reading of raw uri-list lines.
drop_converts --raw 'Set #2.fen' 'SET #2.PGN'
drop_converts --raw 'Mate in 2?.fen' 'MATE IN 2?.PGN'

# Enter, Ctrl+O and a double-click on the board open the file chooser. A file
# typed into it converts as a drop does; Esc in it closes the chooser alone,
# and the keys are the window's again.
expect_chooser() { # how
    eventually xdotool search --onlyvisible --name '^Open$' >"$work/chooser" ||
        fail "$1 opened no file chooser: $(cat "$work/kestrov.log")"
    chooser=$(head -1 "$work/chooser")
}
no_chooser() {
    ! xdotool search --onlyvisible --name '^Open$' >/dev/null
}
expect_chooser_closed() { # how
    eventually no_chooser || fail "$1 left the file chooser open"
    ! ended || fail "$1 ended the program"
}
printf '[Event "Study 1"]\r\n[White "Mate in 2"]\r\n8/8/8/8/8/8/6k1/4K2R\r\n' >"$work/chosen.fen"
xdotool windowfocus --sync "$window"
xdotool key Return
expect_chooser "Enter"
xdotool windowfocus --sync "$chooser"
xdotool type --delay 10 "$work/chosen.fen"
xdotool key Return
eventually test -s "$work/CHOSEN.PGN" || fail "the chosen file wrote no CHOSEN.PGN: $(ls "$work") $(cat "$work/kestrov.log")"
[[ $(od -An -tx1 "$work/CHOSEN.PGN") == "$expected" ]] || fail "CHOSEN.PGN: $(cat -A "$work/CHOSEN.PGN")"
expect_chooser_closed "Choosing a file"
# The window takes the keys back a moment after the chooser has gone; typed
# before, they would go nowhere.
xdotool windowfocus --sync "$window"
xdotool key ctrl+o
expect_chooser "Ctrl+O"
# Keys go to the chooser once it has the focus: shown is not yet focused (a
# chooser with no history of its own, in a fresh settings folder, is slower).
xdotool windowfocus --sync "$chooser"
xdotool key Escape
expect_chooser_closed "Esc in the file chooser"
xdotool mousemove "$((left + 150))" "$((top + 150))" click --repeat 2 --delay 100 1
expect_chooser "A double-click on the board"
xdotool windowfocus --sync "$chooser"
xdotool key Escape
expect_chooser_closed "Esc in the file chooser"

# Esc ends the program.
xdotool windowfocus --sync "$window"
xdotool key Escape
expect_end "Esc"

# So does a click on "Exit".
start_kestrov
xdotool mousemove "$((left + 311))" "$((top + 26))" click 1
expect_end "a click on Exit"

# A file named on the command line (a shell, "Open with", a double-click)
# converts in the window as a drop does: the progress reaches "100 %" and the
# window stays for more.
printf '[Event "Study 1"]\r\n[White "Mate in 2"]\r\n8/8/8/8/8/8/6k1/4K2R\r\n' >"$work/given.fen"
start_kestrov "$work/given.fen"
eventually test -s "$work/GIVEN.PGN" || fail "kestrov given.fen wrote no GIVEN.PGN: $(cat "$work/kestrov.log")"
[[ $(od -An -tx1 "$work/GIVEN.PGN") == "$expected" ]] || fail "GIVEN.PGN: $(cat -A "$work/GIVEN.PGN")"
! ended || fail "the window did not stay after converting the file it was given"
xdotool mousemove "$((left + 311))" "$((top + 26))" click 1
expect_end "a click on Exit after converting a given file"

# The file chooser then opens in that file's folder: a bare name typed into
# it is found there.
mkdir "$work/elsewhere"
cp "$work/given.fen" "$work/elsewhere/given.fen"
cp "$work/given.fen" "$work/elsewhere/next.fen"
start_kestrov "$work/elsewhere/given.fen"
eventually test -s "$work/elsewhere/GIVEN.PGN" || fail "kestrov elsewhere/given.fen wrote no GIVEN.PGN"
xdotool windowfocus --sync "$window" key ctrl+o
expect_chooser "Ctrl+O after a given file"
# The name typed brings up the chooser's completion list, a window of its
# own; Return is pressed once it shows, or the list would take it.
program_windows() { # on the test's own display
    xdotool search --onlyvisible --name '' 2>/dev/null | wc -l
}
shown_before=$(program_windows)
xdotool windowfocus --sync "$chooser"
xdotool type --delay 10 "next.fen"
eventually eval '(($(program_windows) > shown_before))' ||
    fail "next.fen is not in the folder the chooser opened in (no completion list for it)"
xdotool key Return
eventually test -s "$work/elsewhere/NEXT.PGN" ||
    fail "the chooser did not open in the folder of the file converted last: $(ls "$work/elsewhere")"
expect_chooser_closed "Choosing a file by its bare name"
# The window takes clicks again once the closed chooser has let go of it,
# a moment after it is off the screen: Exit is clicked until it ends the
# program (a click that comes too early is lost, a second Exit changes nothing).
click_exit_ended() {
    xdotool mousemove "$((left + 311))" "$((top + 26))" click 1
    sleep 0.2
    ended
}
eventually click_exit_ended || fail "a click on Exit after choosing a file by its bare name did not end the program"
expect_end "a click on Exit after choosing a file by its bare name"

# Qt's own options reach Qt, as in every Qt program, among Kestrov's own and
# the files: "-display" names the X server where DISPLAY is not set, and the
# window opens there; "-platform offscreen" leaves the window no display.
display=$DISPLAY
env -u DISPLAY "$program" --format standard -display "$display" -reverse >"$work/kestrov.log" 2>&1 &
kestrov_pid=$!
pids+=("$kestrov_pid")
eventually xdotool search --onlyvisible --name '^Kestrov$' >"$work/window" ||
    fail "-display: no window on $display: $(cat "$work/kestrov.log")"
xdotool mousemove "$((left + 311))" "$((top + 26))" click 1
expect_end "a click on Exit in the window opened with -display"
status=0
"$program" -platform offscreen >"$work/kestrov.log" 2>&1 || status=$?
[[ $status == 4 && $(cat "$work/kestrov.log") == "kestrov: no display"* ]] ||
    fail "-platform offscreen: status $status, $(cat "$work/kestrov.log")"

echo "PASS"
