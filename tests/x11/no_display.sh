#!/usr/bin/env bash
# The window asked for on X (QT_QPA_PLATFORM=xcb, or -platform xcb) where
# there is no display: the program says so and ends with status 4, as with
# no platform asked for, where Qt alone would abort.
#   no_display.sh KESTROV
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../support/test-lib.sh"

program=$1
make_scratch
expected='kestrov: no display to open the window on; to convert without a window use: kestrov /NOUI FILE.FEN'
for way in environment argument; do
    status=0
    case $way in
    environment)
        env -u DISPLAY -u WAYLAND_DISPLAY XDG_RUNTIME_DIR="$work" QT_QPA_PLATFORM=xcb \
            "$program" >"$work/out" 2>"$work/err" || status=$?
        ;;
    argument)
        env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM XDG_RUNTIME_DIR="$work" \
            "$program" -platform xcb >"$work/out" 2>"$work/err" || status=$?
        ;;
    esac
    ((status == 4)) || fail "$way: status $status, not 4: $(cat "$work/err")"
    [[ $(cat "$work/err") == "$expected" ]] || fail "$way: said: $(cat "$work/err")"
    [[ ! -s $work/out ]] || fail "$way: wrote to standard output: $(cat "$work/out")"
done
echo "PASS"
