#!/usr/bin/env bash
# kestrov.exe in a real X server, under Wine. Starts its own Xvfb, then checks
# the window's size, frame and place, the picture on screen against the JPEG,
# the labels' colours and the hover rule, message boxes (found and dismissed
# with xdotool), a real XDND drop from a native X program, Esc and the end of
# the session in the middle of a run, a click on "Exit", the window at 200 %
# and in a dark colour scheme. The file chooser opens from the keyboard and
# by a double-click; the system menu minimises the window; the labels are
# read back as a screen reader reads them (WINDOW_PROBE).
#
# Usage: window_x11.sh WINE_RUN PREFIX LAUNCHER END_SESSION WINDOW_PROBE KESTROV_EXE PICTURE [DRAG_SOURCE]
# PREFIX is a Wine prefix of its own: the server is restarted for each new
# display, which would stop other tests' programs in a shared prefix.
# Without DRAG_SOURCE (a program of the Linux build) the drops are not tested
# and the test ends as skipped (77) after the other checks.
# With KESTROV_SHOTS set to a folder, screenshots are saved there.
set -euo pipefail

wine_run=$1
prefix=$2
launcher=$3
end_session=$4
probe=$5
program=$6
picture=$7
drag_source=${8:-}

source "$(dirname "${BASH_SOURCE[0]}")/../support/test-lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../support/x11.sh"

for tool in Xvfb xdotool xwininfo xprop import compare convert; do
    command -v "$tool" >/dev/null || fail "$tool is missing (see scripts/packages-test.txt)"
done

# One window test at a time per prefix, even from two ctest runs at once.
exec {lock}>"$prefix.lock"
flock "$lock"

make_scratch
# The prefix goes back to 100 % and its server stops, with the test.
leave_prefix() {
    if ${high_dpi:-false}; then
        "$wine_run" "$prefix" --stop
        KESTROV_WINE_DISPLAY= "$wine_run" "$prefix" reg delete 'HKCU\Control Panel\Desktop' /v LogPixels /f \
            >/dev/null 2>&1 || true
    fi
    if ${dark:-false}; then
        "$wine_run" "$prefix" --stop
        KESTROV_WINE_DISPLAY= set_colours "$light_colours"
    fi
    "$wine_run" "$prefix" --stop
}
at_exit leave_prefix

start_xvfb
export KESTROV_WINE_DISPLAY=1
# The drag source's (Qt's) runtime folder belongs to the run, not /tmp.
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
# A Wine server of another display cannot open windows on this one.
"$wine_run" "$prefix" --stop

shot() { # name: the screen's window area, when screenshots are wanted
    if [[ -n ${KESTROV_SHOTS:-} ]]; then
        import -window root -crop "${1#*:}" +repage "$KESTROV_SHOTS/${1%%:*}.png"
    fi
}

geometry() { # window: WIDTHxHEIGHT+X+Y
    xwininfo -id "$1" | awk -F': *' '/Absolute upper-left X/ {x=$2} /Absolute upper-left Y/ {y=$2} /Width/ {w=$2} /Height/ {h=$2} END {print w "x" h "+" x "+" y}'
}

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

expect_end() { # how status
    eventually eval '! running' || fail "$1 did not end the program"
    local status=0
    wait "$kestrov_pid" || status=$?
    [[ $status -eq $2 ]] || fail "$1 ended the program with status $status, not $2"
}

# A second window titled "Kestrov" (a message box), as `box`.
box_shown() {
    local id
    for id in $(kestrov_windows); do
        if [[ $id != "${window:-}" ]]; then
            box=$id
            return 0
        fi
    done
    return 1
}

# Waits for a message box.
find_box() {
    eventually box_shown
}

dismiss_box() {
    xdotool windowfocus --sync "$box" key Return
}

# At 200 % the window is twice the size, centred, and draws the double-size
# picture. Wine takes the scale from the registry when its server starts.
check_high_dpi() {
    "$wine_run" "$prefix" --stop
    "$wine_run" "$prefix" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 192 /f >/dev/null ||
        fail "could not set 200 %"
    high_dpi=true
    "$wine_run" "$prefix" --stop
    start_kestrov
    expect_frameless_centred "$window" 692 412
    local double=(-fill black -draw 'rectangle 576,36 667,67' -draw 'rectangle 576,174 667,205')
    import -window root -crop "692x412+$left+$top" +repage "$work/window2x.png"
    shot "high-dpi:692x412+$left+$top"
    convert "$work/window2x.png" "${double[@]}" "$work/screen2x.png"
    convert "${picture%.jpg}@2x.jpg" "${double[@]}" "$work/picture2x.png"
    differing=$(compare -metric AE -fuzz 5% "$work/screen2x.png" "$work/picture2x.png" null: 2>&1 || true)
    [[ $differing =~ ^[0-9]+$ ]] && ((differing < 692 * 412 / 100)) ||
        fail "at 200 % the picture on screen differs from the double-size JPEG in $differing pixels"
    xdotool mousemove "$((left + 622))" "$((top + 52))" click 1
    expect_end "a click on Exit at 200 %" 0
    restore_dpi
}

# A dark scheme: the progress display is the system's window-text colour on
# its window colour (white on black); Exit keeps black on light grey. Wine
# takes the colours from the registry when its server starts.
colours_key='HKCU\Control Panel\Colors'
set_colours() { # "WINDOW,WINDOW_TEXT", each colour "R G B"
    "$wine_run" "$prefix" reg add "$colours_key" /v Window /d "${1%,*}" /f >/dev/null &&
        "$wine_run" "$prefix" reg add "$colours_key" /v WindowText /d "${1#*,}" /f >/dev/null
}
colour() { # name
    "$wine_run" "$prefix" reg query "$colours_key" /v "$1" | tr -d '\r' | sed -n "s/^ *$1 *REG_SZ *//p"
}
check_dark_scheme() {
    "$wine_run" "$prefix" --stop
    light_colours="$(colour Window),$(colour WindowText)"
    dark=true
    set_colours "0 0 0,255 255 255" || fail "could not set a dark scheme"
    "$wine_run" "$prefix" --stop
    start_kestrov
    eventually pixel_is "${progress_sample[@]}" '#000000' ||
        fail "in a dark scheme the progress label is $(pixel "${progress_sample[@]}")"
    pixel_is "${exit_sample[@]}" "$grey" || fail "in a dark scheme Exit is $(pixel "${exit_sample[@]}")"
    local text
    text=$(import -window root -crop "44x14+$((left + 289))+$((top + 88))" +repage -depth 8 txt:- | grep -c '#FFFFFF' || true)
    ((text > 0)) || fail "in a dark scheme the progress label shows no white text"
    text=$(import -window root -crop "44x14+$((left + 289))+$((top + 19))" +repage -depth 8 txt:- | grep -c '#000000' || true)
    ((text > 0)) || fail "in a dark scheme Exit shows no black text"
    shot "dark:346x206+$left+$top"
    xdotool mousemove "$((left + 311))" "$((top + 26))" click 1
    expect_end "a click on Exit in a dark scheme" 0
    "$wine_run" "$prefix" --stop
    set_colours "$light_colours" || fail "could not restore the colours"
    dark=false
    "$wine_run" "$prefix" --stop
}

# Back to 100 %; also at the start, after a run that was stopped midway.
high_dpi=true
restore_dpi() {
    if $high_dpi; then
        "$wine_run" "$prefix" --stop
        "$wine_run" "$prefix" reg delete 'HKCU\Control Panel\Desktop' /v LogPixels /f >/dev/null 2>&1 || true
        "$wine_run" "$prefix" --stop
        high_dpi=false
    fi
}

restore_dpi

# A batch run started without standard handles by a program with a window
# (as by Explorer: the launcher built as a windowed program) shows its
# message in a box titled "Kestrov", and ends when it is dismissed.
(cd "$work" && KESTROV_LAUNCH_NO_STD_HANDLES=1 KESTROV_LAUNCH_PROGRAM=$program \
    KESTROV_LAUNCH_COMMAND_LINE='/NOUI notes.txt' "$wine_run" "$prefix" "${launcher%.exe}_windowed.exe") &
batch_pid=$!
pids+=("$batch_pid")
window=
find_box || fail "no message box for a batch run with a wrong extension"
shot "message-box:$(geometry "$box")"
dismiss_box
status=0
wait "$batch_pid" || status=$?
[[ $status -eq 2 ]] || fail "the batch run with a wrong extension ended with $status, not 2"

# A script's batch run with standard error sent to NUL (a device, not a file
# or a pipe): the message goes there, and nothing waits for a click. A box
# would keep the run from ending: the time limit only bounds a failure.
cp "$program" "$work/kestrov.exe"
status=0
(cd "$work" && timeout 120 "$wine_run" "$prefix" cmd /c "kestrov.exe /NOUI notes.txt 2>nul") ||
    status=$?
[[ $status -eq 2 ]] || fail "a batch run with standard error sent to NUL ended with $status, not 2"

# `start "" /wait` hands the program no redirection: started by cmd, a
# console program, its message never waits for a click.
status=0
(cd "$work" && timeout 120 "$wine_run" "$prefix" cmd /v:on /c \
    "start \"\" /wait kestrov.exe /NOUI notes.txt 2>errors.txt & exit !errorlevel!") ||
    status=$?
((status != 124)) || fail "start /wait kestrov.exe /NOUI notes.txt waited for a click"
((status == 2)) || fail "start /wait kestrov.exe /NOUI notes.txt ended with $status, not 2"
rm -f "$work/kestrov.exe" "$work/errors.txt"

start_kestrov

# A borderless 346 x 206 window, centred on the screen.
expect_frameless_centred "$window" 346 206

# "Exit" (288,18, 46 x 16) light grey and "0%" (288,87) in the window colour,
# which is white in Wine's default scheme; sampled at a corner, clear of the text.
exit_sample=("$((left + 289))" "$((top + 19))")
progress_sample=("$((left + 289))" "$((top + 88))")
grey='#C0C0C0'
red='#FF0000'
eventually pixel_is "${exit_sample[@]}" "$grey" || fail "Exit is $(pixel "${exit_sample[@]}") at start"
pixel_is "${progress_sample[@]}" '#FFFFFF' || fail "the progress label is $(pixel "${progress_sample[@]}")"
shot "window:346x206+$left+$top"

# The picture on screen is the JPEG, apart from the labels: the decoders may
# round a little differently, so each pixel may differ by a few per cent.
labels=(-fill black -draw 'rectangle 288,18 333,33' -draw 'rectangle 288,87 333,102')
import -window root -crop "346x206+$left+$top" +repage "$work/window.png"
convert "$work/window.png" "${labels[@]}" "$work/screen.png"
convert "$picture" "${labels[@]}" "$work/picture.png"
differing=$(compare -metric AE -fuzz 5% "$work/screen.png" "$work/picture.png" null: 2>&1 || true)
[[ $differing =~ ^[0-9]+$ ]] && ((differing < 346 * 206 / 100)) ||
    fail "the picture on screen differs from the JPEG in $differing pixels"

# The labels' text is black: the system's window-text colour and black.
for label in "288,18" "288,87"; do
    black=$(import -window root -crop "44x14+$((left + ${label%,*} + 1))+$((top + ${label#*,} + 1))" +repage \
        -depth 8 txt:- | grep -c '#000000' || true)
    ((black > 0)) || fail "the label at $label shows no black text"
done

# Hover: red under the pointer; moving over the progress label changes
# nothing; moving over the window's own area makes it grey again.
xdotool mousemove "$((left + 309))" "$((top + 26))" mousemove "$((left + 311))" "$((top + 26))"
eventually pixel_is "${exit_sample[@]}" "$red" || fail "Exit is $(pixel "${exit_sample[@]}") under the pointer"
shot "hover:346x206+$left+$top"
xdotool mousemove "$((left + 309))" "$((top + 95))" mousemove "$((left + 311))" "$((top + 95))"
xdotool mousemove "$((left + 150))" "$((top + 150))" mousemove "$((left + 152))" "$((top + 150))"
eventually pixel_is "${exit_sample[@]}" "$grey" || fail "Exit is $(pixel "${exit_sample[@]}") after leaving it"
# Red again, then over the progress label: Exit stays red. Nothing on screen
# tells when that move has been handled, so Exit is watched for a second; a
# slow machine can only let a fault pass here, never fail a good program.
xdotool mousemove "$((left + 311))" "$((top + 26))"
eventually pixel_is "${exit_sample[@]}" "$red" || fail "Exit did not turn red again"
xdotool mousemove "$((left + 311))" "$((top + 95))" mousemove "$((left + 313))" "$((top + 95))"
for _ in $(seq 10); do
    pixel_is "${exit_sample[@]}" "$red" || fail "moving over the progress label changed Exit to $(pixel "${exit_sample[@]}")"
    sleep 0.1
done

xdotool mousemove "$((left + 150))" "$((top + 150))" mousemove "$((left + 152))" "$((top + 150))"
eventually pixel_is "${exit_sample[@]}" "$grey" || fail "Exit is $(pixel "${exit_sample[@]}") over the board"

# Other keys do nothing.
xdotool windowfocus --sync "$window" key a space
running || fail "a key other than Esc ended the program"

# The system menu minimises the window from the taskbar; there is no frame.
[[ $("$wine_run" "$prefix" "$probe" style | tr -d '\r' | tr '\n' ,) == "system menu,minimise box," ]] ||
    fail "the window's style: $("$wine_run" "$prefix" "$probe" style | tr '\r\n' ' ')"
[[ $("$wine_run" "$prefix" "$probe" minimise | tr -d '\r' | tr '\n' ,) == "minimised,restored," ]] ||
    fail "the system menu's Minimize did not minimise and restore the window"
eventually pixel_is "${exit_sample[@]}" "$grey" || fail "Exit is $(pixel "${exit_sample[@]}") after the restore"
expect_frameless_centred "$window" 346 206

# Screen readers: the window, Exit (a push button) and the progress display
# (a progress bar) by name and role, read from another process. The labels
# answer with accessible objects of their own: Wine's reader would give every
# control the generic role "client".
expect_accessible() { # progress text
    local read
    read=$("$wine_run" "$prefix" "$probe" accessible | tr -d '\r') || fail "no accessible objects: $read"
    [[ $read =~ ^window\|Kestrov\|(window|client)\|KestrovForm1$'\n'exit\|Exit\|push\ button\|Button$'\n'progress\|"$1"\|progress\ bar\|Static$ ]] ||
        fail "a screen reader reads: $read"
}
expect_accessible "0%"

# Exit pressed as a screen reader presses a button, from another process:
# its default action, "Press".
press_exit() {
    local said
    said=$("$wine_run" "$prefix" "$probe" press | tr -d '\r') || fail "Exit could not be pressed: $said"
    [[ $said == Press ]] || fail "Exit's default action is \"$said\", not Press"
    expect_end "a press of the Exit button" 0
}

# The file chooser: Enter, Ctrl+O and a double-click on the board open it
# over the window; the chosen file converts as a drop; Esc closes the chooser
# and leaves the program running.
chooser_windows() {
    xdotool search --onlyvisible --name '^Open$' 2>/dev/null
}
open_chooser() { # xdotool's keys or clicks on the window
    xdotool "$@"
    eventually chooser_windows >"$work/chooser" || fail "$* opened no file chooser"
    chooser=$(head -1 "$work/chooser")
}
choose() { # file: its Windows path (or a bare name) typed into the chooser, then Enter
    local name=$1
    [[ $name != /* ]] || name="Z:${1//\//\\}"
    xdotool windowfocus --sync "$chooser" type --delay 20 "$name"
    xdotool key Return
    eventually eval '[[ -z $(chooser_windows) ]]' || fail "the chooser stayed open"
}
mkdir "$work/chosen folder"
printf '8/8/8/8/8/8/6k1/4K2R\r\n' >"$work/chosen folder/chosen.fen"
printf '8/8/8/8/8/8/6k1/4K2R\r\n' >"$work/chosen folder/clicked.fen"
open_chooser windowfocus --sync "$window" key Return
shot "chooser:$(geometry "$chooser")"
choose "$work/chosen folder/chosen.fen"
eventually test -s "$work/chosen folder/CHOSEN.PGN" ||
    fail "the chosen file was not converted: $(ls -A "$work/chosen folder")"
expect_accessible "100 %"
open_chooser windowfocus --sync "$window" key ctrl+o
xdotool windowfocus --sync "$chooser" key Escape
eventually eval '[[ -z $(chooser_windows) ]]' || fail "Esc did not close the chooser"
running || fail "Esc in the chooser ended the program"
# It opens in the folder of the file converted last: a bare name is found.
open_chooser mousemove "$((left + 150))" "$((top + 150))" click --repeat 2 --delay 80 1
choose clicked.fen
eventually test -s "$work/chosen folder/CLICKED.PGN" ||
    fail "the file chosen after a double-click was not converted (by its bare name, in the folder of the last)"
running || fail "the program ended after the chooser"

# The board's context menu: "Standard PGN for other programs", checked by a
# choice there and remembered in the registry; a file converted afterwards is
# in the standard format. Chosen again, it is off.
standard_format_is() { # 0x0 or 0x1
    [[ $("$wine_run" "$prefix" reg query 'HKCU\Software\Kestrov\Kestrov' /v StandardFormat 2>/dev/null) == *"REG_DWORD"*"$1"* ]]
}
forget_setting() {
    "$wine_run" "$prefix" reg delete 'HKCU\Software\Kestrov' /f >/dev/null 2>&1 || true
}
at_exit forget_setting
choose_from_menu() {
    xdotool mousemove "$((left + 150))" "$((top + 150))" click 3
    # The keys go to the menu once it is there; typed before, they are lost.
    eventually "$wine_run" "$prefix" "$probe" menu || fail "a right click opened no context menu"
    # A screenshot waits for the menu to be drawn; nothing else waits on time.
    [[ -z ${KESTROV_SHOTS:-} ]] || { sleep 1; shot "menu:346x206+$left+$top"; }
    xdotool key Down Return
}
choose_from_menu
eventually standard_format_is 0x1 || fail "the context menu did not turn the standard format on"
printf '[Event "E"]\r\n8/8/8/8/8/8/6k1/4K2R\r\n' >"$work/standard.fen"
open_chooser windowfocus --sync "$window" key ctrl+o
choose "$work/standard.fen"
eventually test -s "$work/STANDARD.PGN" || fail "the file chosen in the standard format was not converted"
grep -q '^\[SetUp "1"\]' "$work/STANDARD.PGN" || fail "not the standard format: $(cat "$work/STANDARD.PGN")"
choose_from_menu
eventually standard_format_is 0x0 || fail "the context menu did not turn the standard format off"
running || fail "the program ended after the context menu"

if [[ -z $drag_source || ! -x $drag_source ]]; then
    press_exit
    check_dark_scheme
    check_high_dpi
    echo "SKIP: the window passed its checks; no drag source from the Linux build, so no drops"
    exit 77
fi

# A real drag and drop from another X client: press on the source, move in
# paced steps so that both sides follow the XDND exchange, release over Kestrov.
source_pid=
drop() { # file
    if [[ -n $source_pid ]]; then # the last drag is over: its effect was seen
        kill "$source_pid" 2>/dev/null || true
        wait "$source_pid" 2>/dev/null || true
    fi
    drag_and_drop "$1"
}

printf '[Event "Study 1"]\r\n[White "Mate in 2"]\r\n8/8/8/8/8/8/6k1/4K2R\r\n' >"$work/set1.fen"
expected=$(printf '[Event "Study 1"]\r\n[White "White to move"]\r\n[FEN "8/8/8/8/8/8/6k1/4K2R w"]\r\n*\r\n' | od -An -tx1)
drop "$work/set1.fen"
eventually test -s "$work/SET1.PGN" || fail "the drop wrote no SET1.PGN: $(cat "$work/kestrov.log" "$work/source.log")"
[[ $(od -An -tx1 "$work/SET1.PGN") == "$expected" ]] || fail "SET1.PGN: $(cat -A "$work/SET1.PGN")"
shot "converted:346x206+$left+$top"
eventually pixel_is "${progress_sample[@]}" '#FFFFFF' || fail "the progress label lost its colour"

# Nothing to convert: an exclamation box; the window stays.
printf '[Site "x"]\r\n' >"$work/empty.fen"
drop "$work/empty.fen"
find_box || fail "no message box for a file with nothing to convert"
dismiss_box
eventually eval '[[ $(kestrov_windows | wc -l) == 1 ]]' || fail "the message box stayed"
running || fail "the program ended after nothing to convert"
[[ ! -e $work/EMPTY.PGN ]] || fail "EMPTY.PGN was written"

# A shortcut dragged in (Explorer hands over the .lnk itself, from the
# desktop or a Recent list) converts its target; the window stays.
mkdir "$work/linked"
cp "$work/set1.fen" "$work/linked/target.fen"
(cd "$work" && "$wine_run" "$prefix" "$(dirname "$launcher")/make_shortcut.exe" "to target.lnk" 'linked\target.fen') ||
    fail "could not make a shortcut to linked\\target.fen"
drop "$work/to target.lnk"
eventually test -s "$work/linked/TARGET.PGN" || fail "the dropped shortcut's target was not converted"
[[ $(od -An -tx1 "$work/linked/TARGET.PGN") == "$expected" ]] || fail "TARGET.PGN: $(cat -A "$work/linked/TARGET.PGN")"
running || fail "the program ended after a dropped shortcut"

# Esc in the middle of a run ends the program, and so do the end of the
# session and a close of the window; nothing is written and the temporary is removed. The input is a
# pipe that delivers part of a file and then waits, so the run is surely under
# way (its temporary has appeared) and cannot finish alone.
record=$'[Event "Study"]\r\n[Site "Kestrov"]\r\n[White "Mate in 2"]\r\n8/8/8/8/8/8/6k1/4K2R\r\n\r\n'
for _ in $(seq 15); do record+=$record; done # 32768 records: more than one 2 MiB block of output
printf '%s' "$record" >"$work/part.fen"
stop_mid_run() { # name how...
    local name=$1
    shift
    mkfifo "$work/$name.fen" "$work/more"
    # Background writers do not hold the prefix's lock: one left blocked on
    # its FIFO by a failing test would keep the next window test waiting.
    (cat "$work/part.fen" "$work/more" >"$work/$name.fen" 2>/dev/null || true) {lock}>&- &
    pids+=($!)
    drop "$work/$name.fen"
    eventually eval 'compgen -G "$work/.kestrov-*.tmp" >/dev/null' ||
        fail "the run of $name.fen did not start: $(ls -A "$work")"
    "$@"
    # The window goes at once, the run asked to stop before it did. A pipe
    # read waits until it has input, so the run sees its stop once more
    # input comes: it reads one block of it, stops, and never meets the end.
    EVENTUALLY_SECONDS=20 eventually eval '[[ -z $(kestrov_windows) ]]' ||
        fail "$name left the window on the screen"
    (cat "$work/part.fen" >"$work/more" 2>/dev/null || true) {lock}>&- &
    pids+=($!)
    expect_end "$name in the middle of a run" 0
    local leftovers
    leftovers=$(cd "$work" && ls -A | grep -i -e "^$name\.pgn" -e "^\.kestrov-" || true)
    [[ -z $leftovers ]] || fail "$name left $leftovers behind"
    rm -f "$work/$name.fen" "$work/more"
}
stop_mid_run escape xdotool windowfocus --sync "$window" key Escape

start_kestrov
end_the_session() {
    "$wine_run" "$prefix" "$end_session" || fail "no window to tell of the session's end"
}
stop_mid_run logoff end_the_session

# Alt+F4 closes the window through the system menu's Close (WM_CLOSE), as a
# window manager or the taskbar would: the same end as Esc.
start_kestrov
stop_mid_run close xdotool windowfocus --sync "$window" key alt+F4

# A click on "Exit" ends the program.
start_kestrov
xdotool mousemove "$((left + 311))" "$((top + 26))" click 1
expect_end "a click on Exit" 0

# A file that is not a position file: the box, then the program ends (2).
start_kestrov
printf 'notes\r\n' >"$work/notes.txt"
drop "$work/notes.txt"
find_box || fail "no message box for a wrong extension"
dismiss_box
expect_end "a dropped file with a wrong extension" 2

start_kestrov
press_exit

check_dark_scheme
check_high_dpi
echo "PASS"
