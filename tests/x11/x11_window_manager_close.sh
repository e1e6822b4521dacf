#!/usr/bin/env bash
# The window ended in mid-run, under a real window manager (openbox, under
# Xvfb), in each way another program can end it: closed by the window
# manager (Alt+F4), destroyed by another client (xdotool windowclose), or
# its X connection killed (xdotool windowkill). Each time the run stops, the
# window goes and the program ends (status 0 for a close, Qt's own status 1
# for a broken connection), leaving the old .PGN as it was, no temporary and
# no process, although its input has not ended. The input is a FIFO the
# test keeps open, so the run cannot end by itself meanwhile; it is given
# more than an output block, so that a temporary exists. The program runs
# with the preload (PRELOAD) that refuses unnamed temporaries, as a file
# system without them does: only so can a listing show one left behind.
#
# Usage: x11_window_manager_close.sh KESTROV PRELOAD
set -euo pipefail

program=$1
preload=$2

source "$(dirname "${BASH_SOURCE[0]}")/../support/test-lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../support/x11.sh"

for tool in Xvfb xdotool xprop openbox; do
    command -v "$tool" >/dev/null || fail "$tool is missing (see scripts/packages-test.txt)"
done

make_scratch
start_xvfb
export QT_QPA_PLATFORM=xcb
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"

# The window manager keeps its settings and caches in a home of its own.
mkdir "$work/home"
HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_CACHE_HOME="$work/home/.cache" \
    openbox --sm-disable >"$work/openbox.log" 2>&1 &
pids+=($!)
wm_running() {
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'
}
eventually wm_running || fail "openbox did not start: $(cat "$work/openbox.log")"

studies=$(cat "$(dirname "${BASH_SOURCE[0]}")/../../examples/studies.fen")
# More than one output block (2 MiB) of input: a temporary is made with it.
for ((copy = 0; copy < 40000; copy++)); do
    printf '%s\r\n' "$studies"
done >"$work/many.fen"

# How the window manager is asked to close the window: its key binding
# (Alt+F4); the same close is what its window menu and a taskbar ask for.
# The window manager may still be busy with the window it has just been
# given (its focus, its place) and let the first key go by, so the keys are
# typed again until the program has ended: a program that goes on after the
# first close has no window left to close.
close_with_keys() {
    xdotool key --clearmodifiers alt+F4
}
# Another client destroys the window: no close request, the window is gone.
destroy_window() {
    xdotool windowclose "$1" 2>/dev/null || true
}
# Another client kills the program's X connection.
kill_connection() {
    xdotool windowkill "$1" 2>/dev/null || true
}

declare -A expected_status=([close_with_keys]=0 [destroy_window]=0 [kill_connection]=1)
for way in close_with_keys destroy_window kill_connection; do
    folder="$work/$way"
    mkdir "$folder"
    mkfifo "$folder/given.fen"
    printf 'old output' >"$folder/GIVEN.PGN"
    LD_PRELOAD="$preload" "$program" "$folder/given.fen" >"$work/kestrov.log" 2>&1 &
    kestrov_pid=$!
    pids+=("$kestrov_pid")
    # Opening the FIFO for writing waits until the program reads it.
    exec {writer}>"$folder/given.fen"
    cat "$work/many.fen" >&"$writer"
    has_temporary() {
        ls -A "$folder" | grep -q '^\.kestrov-'
    }
    eventually has_temporary || fail "$way: no temporary was made: $(ls -A "$folder")"

    eventually xdotool search --onlyvisible --name '^Kestrov$' >"$work/window" ||
        fail "no window titled Kestrov on $DISPLAY: $(cat "$work/kestrov.log" "$work/xvfb.log")"
    window=$(head -1 "$work/window")
    xdotool windowactivate --sync "$window"

    closed_and_gone() {
        "$way" "$window"
        ! kill -0 "$kestrov_pid" 2>/dev/null
    }
    EVENTUALLY_SECONDS=20 eventually closed_and_gone ||
        fail "$way: the program went on after the window manager closed its window"
    status=0
    wait "$kestrov_pid" || status=$?
    exec {writer}>&-
    ((status == expected_status[$way])) ||
        fail "$way: status $status, not ${expected_status[$way]}: $(cat "$work/kestrov.log")"
    [[ $(cat "$folder/GIVEN.PGN") == "old output" ]] || fail "$way: the old .PGN was replaced"
    [[ $(ls -A "$folder" | tr '\n' ' ') == "GIVEN.PGN given.fen " ]] ||
        fail "$way: left behind: $(ls -A "$folder")"
done
echo "PASS"
