#!/usr/bin/env bash
# The Windows packages: the zip holds the program and its read-me, and the
# installer installs silently into a folder of the Wine prefix with a
# Start-menu entry and an uninstaller entry, and its uninstaller removes them
# all again, silently. The installer registers Kestrov for .fen files (an
# Open verb and "Convert to PGN") without taking the extension's default, each
# verb's command line works, and the uninstaller removes every key it wrote.
#
# Usage: package.sh WINE_RUN PREFIX LAUNCHER PROGRAM.exe ZIP [INSTALLER]
# Without INSTALLER (makensis was missing) the installer is not tested (77).
set -euo pipefail
wine_run=$1
prefix=$2
launcher=$3
program=$4
zip=$5
installer=${6:-}
source "$(dirname "${BASH_SOURCE[0]}")/../support/test-lib.sh"

make_scratch
install_folder=
remove_installation() {
    # After a failure midway the installation is undone, keys and all.
    if [[ -n $install_folder && -f $install_folder/uninstall.exe ]]; then
        "$wine_run" "$prefix" "$windows_folder\\uninstall.exe" /S "_?=$windows_folder" >/dev/null 2>&1 || true
    fi
    "$wine_run" "$prefix" reg delete 'HKCU\Software\Classes\.fen' /f >/dev/null 2>&1 || true
    [[ -z $install_folder ]] || rm -rf "$install_folder"
}
at_exit remove_installation

# The zip: one folder, the very program that was built, and the read-me.
(cd "$work" && cmake -E tar xf "$zip")
[[ $(cd "$work" && find . -type f | LC_ALL=C sort | tr '\n' ' ') == './Kestrov/README.txt ./Kestrov/kestrov.com ./Kestrov/kestrov.exe ' ]] ||
    fail "the zip holds: $(cd "$work" && find . -type f | tr '\n' ' ')"
cmp -s "$work/Kestrov/kestrov.exe" "$program" || fail "the zip's kestrov.exe is not the built one"
grep -q '/NOUI' "$work/Kestrov/README.txt" || fail "the read-me does not say how to convert without a window"

if [[ -z $installer || ! -f $installer ]]; then
    echo "SKIP: no installer was built (makensis is missing)"
    exit 77
fi

# A folder on the prefix's drive C:, as a user would pick one.
install_folder=$(mktemp -d "$prefix/drive_c/kestrov install.XXXXXX")
windows_folder="C:\\${install_folder##*/}"
uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Kestrov'
shortcut() {
    find "$prefix/drive_c/users" -path '*/Start Menu/Programs/Kestrov.lnk' 2>/dev/null | grep -q .
}
registered() {
    "$wine_run" "$prefix" reg query "$uninstall_key" >/dev/null 2>&1
}
! shortcut || fail "a Start-menu entry is there before the installation"

# The keys the installer writes under HKCU\Software\Classes.
classes='HKCU\Software\Classes'
progid="$classes\Kestrov.PositionFile"
application="$classes\Applications\kestrov.exe"
convert_verb="$classes\SystemFileAssociations\.fen\shell\Kestrov.ConvertToPGN"
query() { # key [reg query options...]: the key's values, one "name type data" a line
    "$wine_run" "$prefix" reg query "$@" 2>/dev/null | tr -d '\r' | sed -n 's/^    //p'
}
value_is() { # key name data
    local line
    line=$(query "$1" | grep -F -- "$2    REG_" | head -1)
    [[ ${line#*    REG_*    } == "$3" ]] || fail "$1 $2 is '${line#*    REG_*    }', not '$3'"
}
# The parents of the installer's keys that are there before it: the
# uninstaller leaves these, and removes the others.
parents=("$classes\\Applications" "$classes\\SystemFileAssociations")
there_before=()
for key in "${parents[@]}"; do
    if "$wine_run" "$prefix" reg query "$key" >/dev/null 2>&1; then
        there_before+=("$key")
    fi
done
# A default the user chose for .fen: the installation must not take it.
"$wine_run" "$prefix" reg add "$classes\.fen" /ve /d Other.PositionFile /f >/dev/null ||
    fail "could not set the user's default for .fen"

# /D= comes last and is not quoted, even with a blank in it; Wine would
# quote it, so the launcher passes the command line as it is.
KESTROV_LAUNCH_PROGRAM=$installer KESTROV_LAUNCH_COMMAND_LINE="/S /D=$windows_folder" \
    "$wine_run" "$prefix" "$launcher" || fail "the installer failed ($?)"
for file in kestrov.exe kestrov.com README.txt uninstall.exe; do
    [[ -f $install_folder/$file ]] || fail "$file was not installed: $(ls -A "$install_folder")"
done
cmp -s "$install_folder/kestrov.exe" "$program" || fail "the installed kestrov.exe is not the built one"
shortcut || fail "no Start-menu entry Kestrov.lnk"
registered || fail "no uninstaller entry under $uninstall_key"
value_is "$uninstall_key" Publisher "The Kestrov developers"
size_kb=$(du -sk --apparent-size "$install_folder" | cut -f1)
estimated=$(query "$uninstall_key" | awk '$1 == "EstimatedSize" {print $3}')
[[ -n $estimated ]] && ((estimated >= size_kb - 8 && estimated <= size_kb + 8)) ||
    fail "EstimatedSize is '$estimated', the folder holds $size_kb KB"

value_is "$progid\\shell\\open\\command" "(Default)" "\"$windows_folder\\kestrov.exe\" \"%1\""
value_is "$progid\\DefaultIcon" "(Default)" "\"$windows_folder\\kestrov.exe\",0"
value_is "$classes\\.fen\\OpenWithProgids" Kestrov.PositionFile ""
value_is "$classes\\.fen" "(Default)" Other.PositionFile
value_is "$application\\SupportedTypes" .fen ""
value_is "$application\\shell\\open\\command" "(Default)" "\"$windows_folder\\kestrov.exe\" \"%1\""
value_is "$convert_verb" "(Default)" "Convert to PGN"
value_is "$convert_verb\\command" "(Default)" "\"$windows_folder\\kestrov.exe\" /NOUI \"%1\""

# Each verb's command line as Explorer runs it, with %1 a file's full path (a
# blank in the folder's name, too). Without a display the Open verb can only
# say so (4); the Convert verb writes the .PGN beside the file.
verb() { # key file: runs the verb's command with %1 expanded; its status
    local command program
    command=$(query "$1" /ve | sed 's/^(Default)    REG_SZ    //')
    command=${command//%1/"$2"}
    program=${command#\"}
    program=${program%%\"*}
    local status=0
    KESTROV_LAUNCH_PROGRAM=$program KESTROV_LAUNCH_COMMAND_LINE=${command#"\"$program\" "} \
        "$wine_run" "$prefix" "$launcher" >"$work/verb.log" 2>&1 || status=$?
    return "$status"
}
mkdir "$work/my positions"
printf '8/8/8/8/8/8/6k1/4K2R\r\n' >"$work/my positions/set1.fen"
fen_path="Z:${work//\//\\}\\my positions\\set1.fen"
status=0
verb "$progid\\shell\\open\\command" "$fen_path" || status=$?
[[ $status -eq 4 ]] || fail "the Open verb without a display ended with $status, not 4: $(cat "$work/verb.log")"
status=0
verb "$convert_verb\\command" "$fen_path" || status=$?
[[ $status -eq 0 ]] || fail "the Convert verb ended with $status: $(cat "$work/verb.log")"
grep -qF '[FEN "8/8/8/8/8/8/6k1/4K2R"]' "$work/my positions/SET1.PGN" ||
    fail "the Convert verb wrote no SET1.PGN: $(ls -A "$work/my positions")"

# The uninstaller copies itself away and works from there, so its end is
# seen in the files it removes.
"$wine_run" "$prefix" "$windows_folder\\uninstall.exe" /S || fail "the uninstaller failed ($?)"
eventually eval '[[ ! -e $install_folder ]]' || fail "the uninstaller left: $(ls -A "$install_folder")"
install_folder=
eventually eval '! shortcut' || fail "the uninstaller left the Start-menu entry"
! registered || fail "the uninstaller left its entry under $uninstall_key"
for key in "$progid" "$application" "$convert_verb" "$classes\\SystemFileAssociations\\.fen" \
    "$classes\\.fen\\OpenWithProgids"; do
    ! "$wine_run" "$prefix" reg query "$key" >/dev/null 2>&1 || fail "the uninstaller left $key"
done
value_is "$classes\\.fen" "(Default)" Other.PositionFile
there_after=()
for key in "${parents[@]}"; do
    if "$wine_run" "$prefix" reg query "$key" >/dev/null 2>&1; then
        there_after+=("$key")
    fi
done
[[ "${there_after[*]}" == "${there_before[*]}" ]] ||
    fail "before the installation there were: ${there_before[*]}; after the uninstallation: ${there_after[*]}"
echo "PASS"
