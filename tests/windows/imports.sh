#!/usr/bin/env bash
# The Windows program needs no DLL of its own: every DLL it imports is part
# of Windows.
#
# Usage: imports.sh OBJDUMP PROGRAM.exe
set -euo pipefail
objdump=$1
program=$2
source "$(dirname "${BASH_SOURCE[0]}")/../support/test-lib.sh"

windows_dlls=(advapi32.dll comctl32.dll comdlg32.dll gdi32.dll kernel32.dll msvcrt.dll
    ole32.dll oleaut32.dll shell32.dll shlwapi.dll user32.dll uxtheme.dll version.dll
    windowscodecs.dll)
mapfile -t imports < <("$objdump" -p "$program" | awk '/DLL Name:/ {print tolower($3)}')
((${#imports[@]} > 0)) || fail "no imports read from $program"
status=0
for dll in "${imports[@]}"; do
    if [[ " ${windows_dlls[*]} " != *" $dll "* ]]; then
        echo "FAIL: $program imports $dll, which Windows does not have"
        status=1
    fi
done
[[ $status -ne 0 ]] || echo "PASS: ${imports[*]}"
exit "$status"
