#!/usr/bin/env bash
# The programs start without the window's libraries: --version, /NOUI and a
# batch run load none of them, as Wine records each DLL a process loads
# (WINEDEBUG=+loaddll, each line marked with its process).
#
# Usage: loaded_modules.sh WINE_RUN PREFIX PROGRAM.exe CONSOLE_PROGRAM.com
set -euo pipefail
wine_run=$1
prefix=$2
program=$3
console=$4

source "$(dirname "${BASH_SOURCE[0]}")/../support/test-lib.sh"
make_scratch

cp "$program" "$work/kestrov.exe"
cp "$console" "$work/kestrov.com"
printf '[Event "E"]\r\n1/1\r\n' >"$work/set1.fen"
window_dlls='user32|gdi32|imm32|win32u|comctl32|ole32|shell32'

for case in "kestrov.com --version" "kestrov.exe --version" "kestrov.exe /NOUI set1.fen" \
    "kestrov.com -b set1.fen" "kestrov.exe -b set1.fen"; do
    rm -f "$work/SET1.PGN"
    status=0
    # shellcheck disable=SC2086 # the case is the command line
    (cd "$work" && KESTROV_WINE_DEBUG=+pid,+loaddll timeout 120 "$wine_run" "$prefix" $case \
        >"$work/out" 2>"$work/err") || status=$?
    ((status == 0)) || fail "$case ended with $status: $(cat "$work/err")"
    # The program's own process: the one that loads the program file.
    name=${case%% *}
    pid=$(grep -m1 -aE "^[0-9a-f]+:[0-9a-f]+:trace:loaddll:.*Loaded L\".*\\\\$name\"" "$work/err" |
        cut -d: -f1) || fail "$case: Wine recorded no load of $name: $(head -c 2000 "$work/err")"
    loaded=$(grep -aE "^$pid:[0-9a-f]+:trace:loaddll:.*Loaded L\"" "$work/err" |
        sed -E 's/.*\\([^\\"]+)".*/\1/' | tr 'A-Z' 'a-z' | sort -u | tr '\n' ' ')
    if grep -qwE "$window_dlls" <<<"$loaded"; then
        fail "$case loaded the window's libraries: $loaded"
    fi
    echo "PASS: $case loads $loaded"
done
