#!/usr/bin/env bash
# A message box's title bar, drawn by a real window manager (openbox, under
# Xvfb): "Kestrov" shows whole above the shortest message ("Error 21" / "Is a
# directory"), not cut to "Ke...ov". The title's pixels in the box's title
# bar are compared with those openbox draws for a wide window of the same
# title (xmessage's), both windows focused in turn.
#
# Usage: x11_message_title.sh KESTROV
set -euo pipefail

program=$1

source "$(dirname "${BASH_SOURCE[0]}")/../support/test-lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../support/x11.sh"

for tool in Xvfb xdotool xprop xwininfo xmessage import openbox; do
    command -v "$tool" >/dev/null || fail "$tool is missing (see scripts/packages-test.txt)"
done

make_scratch
start_xvfb
export QT_QPA_PLATFORM=xcb
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
mkdir "$work/home"
HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_CACHE_HOME="$work/home/.cache" \
    openbox --sm-disable >"$work/openbox.log" 2>&1 &
pids+=($!)
wm_running() {
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'
}
eventually wm_running || fail "openbox did not start: $(cat "$work/openbox.log")"

framed() { # WINDOW: openbox has put its frame around it
    xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | grep -q '= [0-9]'
}
focused() { # WINDOW
    [[ $(xdotool getactivewindow 2>/dev/null) == "$1" ]]
}

# The pixels of the title in the middle row of a window's title bar: between
# the icon at its left and the three buttons at its right (each about as
# wide as the bar is high), those not of the bar's own colour (the row's
# commonest), counted by colour.
title_pixels() { # WINDOW
    local x y width extents left right top
    read -r x y width < <(xwininfo -id "$1" |
        awk '/Absolute upper-left X:/ {x=$4} /Absolute upper-left Y:/ {y=$4} /Width:/ {w=$2} END {print x, y, w}')
    extents=$(xprop -id "$1" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
    read -r left right top _ <<<"$extents"
    local from=$((x - left + top + 2)) to=$((x + width + right - 3 * top - 2))
    import -window root -crop "$((to - from))x1+$from+$((y - top / 2))" -depth 8 txt:- |
        grep -o '#[0-9A-F]\{6\}' | sort | uniq -c | sort -rn | tail -n +2 | awk '{print $2, $1}' | sort
}

# The reference: a wide window with the same title.
xmessage -title Kestrov -geometry 500x80+100+100 "a wide window" &
pids+=($!)
eventually xdotool search --onlyvisible --name '^Kestrov$' >"$work/reference" ||
    fail "xmessage showed no window"
reference=$(head -1 "$work/reference")
eventually framed "$reference" || fail "openbox framed no xmessage window"
xdotool windowactivate "$reference" 2>/dev/null || true
eventually focused "$reference" || fail "the xmessage window was not focused"
expected=$(title_pixels "$reference")
[[ -n $expected ]] || fail "no title found in the xmessage window's title bar"

mkdir "$work/dir.fen"
(cd "$work" && exec "$program" /NOUI dir.fen >"$work/kestrov.log" 2>&1) &
pids+=($!)
box_found() {
    xdotool search --onlyvisible --name '^Kestrov$' | grep -vx "$reference" >"$work/box"
}
eventually box_found || fail "no message box: $(cat "$work/kestrov.log")"
box=$(head -1 "$work/box")
eventually framed "$box" || fail "openbox framed no message box"
xdotool windowactivate "$box" 2>/dev/null || true
eventually focused "$box" || fail "the message box was not focused"
same_title() { [[ $(title_pixels "$box") == "$expected" ]]; }
EVENTUALLY_SECONDS=10 eventually same_title ||
    fail "the box's title is not drawn whole: its pixels"$'\n'"$(title_pixels "$box")"$'\n'"are not those of a wide window's"$'\n'"$expected"
echo "PASS"
