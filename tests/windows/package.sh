#!/usr/bin/env bash
# The Windows packages: the zip holds the program and its read-me, and the
# installer installs silently into a folder of the Wine prefix with a
# Start-menu entry and an uninstaller entry, and its uninstaller removes them
# all again, silently.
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
    [[ -z $install_folder ]] || rm -rf "$install_folder"
}
at_exit remove_installation

# The zip: one folder, the very program that was built, and the read-me.
(cd "$work" && cmake -E tar xf "$zip")
[[ $(cd "$work" && find . -type f | LC_ALL=C sort | tr '\n' ' ') == './Kestrov/README.txt ./Kestrov/kestrov.exe ' ]] ||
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

# /D= comes last and is not quoted, even with a blank in it; Wine would
# quote it, so the launcher passes the command line as it is.
KESTROV_LAUNCH_PROGRAM=$installer KESTROV_LAUNCH_COMMAND_LINE="/S /D=$windows_folder" \
    "$wine_run" "$prefix" "$launcher" || fail "the installer failed ($?)"
for file in kestrov.exe README.txt uninstall.exe; do
    [[ -f $install_folder/$file ]] || fail "$file was not installed: $(ls -A "$install_folder")"
done
cmp -s "$install_folder/kestrov.exe" "$program" || fail "the installed kestrov.exe is not the built one"
shortcut || fail "no Start-menu entry Kestrov.lnk"
registered || fail "no uninstaller entry under $uninstall_key"

# The uninstaller copies itself away and works from there, so its end is
# seen in the files it removes.
"$wine_run" "$prefix" "$windows_folder\\uninstall.exe" /S || fail "the uninstaller failed ($?)"
eventually eval '[[ ! -e $install_folder ]]' || fail "the uninstaller left: $(ls -A "$install_folder")"
install_folder=
eventually eval '! shortcut' || fail "the uninstaller left the Start-menu entry"
! registered || fail "the uninstaller left its entry under $uninstall_key"
echo "PASS"
