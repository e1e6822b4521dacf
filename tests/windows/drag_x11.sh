#!/usr/bin/env bash
# Files dragged onto kestrov.exe's window from another Windows program, as
# Explorer drags them: a real OLE drag (DoDragDrop) in a real X server. The
# window shows the copy effect for files (as CF_HDROP or as a shell ID list)
# and "no drop" for text; a drop converts the first file (a shortcut's target
# for a shortcut, and a box naming both for one whose target is gone), and a
# cancelled drag converts nothing.
#
# Usage: drag_x11.sh WINE_RUN PREFIX DRAG_FILES MAKE_SHORTCUT KESTROV_EXE WINDOW_PROBE
# PREFIX is the window test's prefix (a server of its own display).
set -euo pipefail
wine_run=$1
prefix=$2
drag_files=$3
make_shortcut=$4
program=$5
probe=$6

source "$(dirname "${BASH_SOURCE[0]}")/../support/test-lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../support/x11.sh"
for tool in Xvfb xdotool xwininfo; do
    command -v "$tool" >/dev/null || fail "$tool is missing (see scripts/packages-test.txt)"
done

# One window test at a time per prefix, even from two ctest runs at once.
exec {lock}>"$prefix.lock"
flock "$lock"
make_scratch
at_exit "$wine_run" "$prefix" --stop
start_xvfb
export KESTROV_WINE_DISPLAY=1
# A Wine server of another display cannot open windows on this one.
"$wine_run" "$prefix" --stop

kestrov_windows() {
    xdotool search --onlyvisible --name '^Kestrov$' 2>/dev/null
}
start_kestrov() {
    "$wine_run" "$prefix" "$program" >"$work/kestrov.log" 2>&1 &
    kestrov_pid=$!
    pids+=("$kestrov_pid")
    eventually kestrov_windows >"$work/window" ||
        fail "no window titled Kestrov on $DISPLAY: $(cat "$work/kestrov.log" "$work/xvfb.log")"
    window=$(head -1 "$work/window")
}
running() {
    kill -0 "$kestrov_pid" 2>/dev/null
}
drag() { # want ARGUMENTS...: drags and checks what the drag source saw
    local want=$1 said
    shift
    said=$(cd "$work" && timeout 120 "$wine_run" "$prefix" "$drag_files" "$@" | tr -d '\r') ||
        fail "the drag of $* did not end: $said"
    [[ $said == "$want" ]] || fail "the drag of $*: \"$said\", not \"$want\""
}

printf '[Event "Study 1"]\r\n[White "Mate in 2"]\r\n8/8/8/8/8/8/6k1/4K2R\r\n' >"$work/set1.fen"
expected=$(printf '[Event "Study 1"]\r\n[White "White to move"]\r\n[FEN "8/8/8/8/8/8/6k1/4K2R w"]\r\n*\r\n' | od -An -tx1)
cp "$work/set1.fen" "$work/set2.fen"
cp "$work/set1.fen" "$work/set3.fen"
mkdir "$work/linked"
cp "$work/set1.fen" "$work/linked/target.fen"
(cd "$work" && "$wine_run" "$prefix" "$make_shortcut" "to target.lnk" 'linked\target.fen') ||
    fail "could not make a shortcut to linked\\target.fen"
cp "$work/set1.fen" "$work/linked/gone.fen"
(cd "$work" && "$wine_run" "$prefix" "$make_shortcut" "gone.lnk" 'linked\gone.fen') ||
    fail "could not make a shortcut to linked\\gone.fen"
rm "$work/linked/gone.fen"
printf 'notes\r\n' >"$work/notes.txt"

start_kestrov

# Text is no file: "no drop", and nothing happens.
drag "none dropped none" --text set1.fen
# A cancelled drag shows the copy effect, then converts nothing.
drag "copy cancelled none" --cancel set1.fen
# A position file, dropped.
drag "copy dropped copy" set1.fen
eventually test -s "$work/SET1.PGN" || fail "the drop wrote no SET1.PGN: $(cat "$work/kestrov.log")"
[[ $(od -An -tx1 "$work/SET1.PGN") == "$expected" ]] || fail "SET1.PGN: $(cat -A "$work/SET1.PGN")"
# Several files: the first converts.
drag "copy dropped copy" set2.fen set1.fen
eventually test -s "$work/SET2.PGN" || fail "the drop of two files wrote no SET2.PGN"
# A shortcut converts its target.
drag "copy dropped copy" "to target.lnk"
eventually test -s "$work/linked/TARGET.PGN" || fail "the dropped shortcut's target was not converted"
[[ $(od -An -tx1 "$work/linked/TARGET.PGN") == "$expected" ]] || fail "TARGET.PGN: $(cat -A "$work/linked/TARGET.PGN")"
# Files as a shell ID list alone (a folder and its items): the first converts.
drag "copy dropped copy" --items set3.fen set1.fen
eventually test -s "$work/SET3.PGN" || fail "the drop of shell items wrote no SET3.PGN"
running || fail "the program ended after the drops"
converted=("$work"/*.PGN)
((${#converted[@]} == 3)) || fail "more was converted than dropped: $(ls "$work")"

box_shown() {
    [[ $(kestrov_windows | grep -cvx "$window") -gt 0 ]]
}
dismiss_box() {
    xdotool windowfocus --sync "$(kestrov_windows | grep -vx "$window" | head -1)" key Return
}
# A shortcut whose target is gone: one box names the shortcut and its target,
# as the command line does (windows.console); the window stays.
drag "copy dropped copy" gone.lnk
eventually box_shown || fail "no message box for a dropped shortcut whose target is gone"
said=$("$wine_run" "$prefix" "$probe" message | tr -d '\r') || fail "the box could not be read: $said"
[[ $said == "Error 2"$'\n'*" (the shortcut "*'\gone.lnk points to '*'\linked\gone.fen)' ]] ||
    fail "the box for a shortcut whose target is gone says \"$said\""
dismiss_box
eventually eval '[[ $(kestrov_windows | wc -l) == 1 ]]' || fail "the message box stayed"
running || fail "the program ended after a shortcut whose target is gone"

# A file that is not a position file: its message box, then the program ends (2).
drag "copy dropped copy" notes.txt
eventually box_shown || fail "no message box for a dropped .txt"
dismiss_box
eventually eval '! running' || fail "the dropped .txt did not end the program"
status=0
wait "$kestrov_pid" || status=$?
((status == 2)) || fail "the dropped .txt ended the program with $status, not 2"
echo "PASS: OLE drags of files, text, shortcuts and several files; a cancelled drag"
