#!/usr/bin/env bash
# The Windows programs need no DLL of their own: every DLL they import is
# part of Windows. The window's DLLs are not among those loaded with the
# program: it loads them when it first calls them (delay-loaded imports).
#
# Usage: imports.sh OBJDUMP PROGRAM.exe [PROGRAM.com]
set -euo pipefail
objdump=$1
source "$(dirname "${BASH_SOURCE[0]}")/../support/test-lib.sh"

windows_dlls=(advapi32.dll comctl32.dll comdlg32.dll gdi32.dll kernel32.dll msvcrt.dll
    ole32.dll oleaut32.dll shell32.dll shlwapi.dll user32.dll uxtheme.dll version.dll
    windowscodecs.dll)
window_dlls=(user32.dll gdi32.dll ole32.dll shell32.dll comctl32.dll comdlg32.dll uxtheme.dll
    windowscodecs.dll)
status=0
for program in "${@:2}"; do
    mapfile -t imports < <("$objdump" -p "$program" | awk '/DLL Name:/ {print tolower($3)}')
    ((${#imports[@]} > 0)) || fail "no imports read from $program"
    passed=true
    for dll in "${imports[@]}"; do
        if [[ " ${windows_dlls[*]} " != *" $dll "* ]]; then
            echo "FAIL: $program imports $dll, which Windows does not have"
            passed=false
        fi
        if [[ " ${window_dlls[*]} " == *" $dll "* ]]; then
            echo "FAIL: $program loads $dll as it starts, before it knows whether it shows a window"
            passed=false
        fi
    done
    $passed && echo "PASS: ${program##*/}: ${imports[*]}" || status=1
done
exit "$status"
