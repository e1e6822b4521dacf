#!/usr/bin/env bash
# The Windows program needs no DLL of its own: every DLL it imports is part
# of Windows. With the README, its list of the DLLs the program needs must be
# the program's own.
#
# Usage: imports.sh OBJDUMP PROGRAM.exe [README]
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
if [[ -n ${3:-} ]]; then
    # "needs only Windows' own DLLs (`A`, `B` and `C`; ...)", over lines.
    documented=$(tr '\n' ' ' <"$3" | grep -o "needs only Windows' own DLLs ([^;)]*" | grep -o '`[^`]*`' |
        tr -d '`' | tr 'A-Z' 'a-z' | sed 's/$/.dll/' | sort)
    actual=$(printf '%s\n' "${imports[@]}" | sort -u)
    if [[ $documented != "$actual" ]]; then
        echo "FAIL: the README lists $(echo $documented), the program imports $(echo $actual)"
        status=1
    fi
fi
[[ $status -ne 0 ]] || echo "PASS: ${imports[*]}"
exit "$status"
