#!/usr/bin/env bash
# The installer's PATH offer, silently (/PATH): the folder is added to the
# user's PATH after what was there, `kestrov` typed in cmd then finds
# kestrov.com, and the uninstaller leaves the PATH exactly as it was. Without
# /PATH the PATH is not touched.
#
# Usage: installer_path.sh WINE_RUN PREFIX LAUNCHER INSTALLER
set -euo pipefail
wine_run=$1
prefix=$2
launcher=$3
installer=${4:-}
source "$(dirname "${BASH_SOURCE[0]}")/../support/test-lib.sh"
if [[ -z $installer || ! -f $installer ]]; then
    echo "SKIP: no installer was built (makensis is missing)"
    exit 77
fi
make_scratch

environment='HKCU\Environment'
user_path() { # nothing when there is no such value
    { "$wine_run" "$prefix" reg query "$environment" /v Path 2>/dev/null || true; } | tr -d '\r' |
        sed -n 's/^ *Path *REG_[A-Z_]*SZ *//p'
}
# The prefix's own PATH value comes back at the end, whatever happens.
old_path=$(user_path)
restore_path() {
    if [[ -n $old_path ]]; then
        "$wine_run" "$prefix" reg add "$environment" /v Path /t REG_EXPAND_SZ /d "$old_path" /f >/dev/null
    else
        "$wine_run" "$prefix" reg delete "$environment" /v Path /f >/dev/null 2>&1 || true
    fi
}
install_folder=
remove_installation() {
    if [[ -n $install_folder && -f $install_folder/uninstall.exe ]]; then
        KESTROV_LAUNCH_PROGRAM="$install_folder/uninstall.exe" \
            KESTROV_LAUNCH_COMMAND_LINE="/S _?=$windows_folder" "$wine_run" "$prefix" "$launcher" \
            >/dev/null 2>&1 || true
    fi
    [[ -z $install_folder ]] || rm -rf "$install_folder"
    restore_path
}
at_exit remove_installation

mine='C:\Tools;%USERPROFILE%\bin'
"$wine_run" "$prefix" reg add "$environment" /v Path /t REG_EXPAND_SZ /d "$mine" /f >/dev/null ||
    fail "could not set the user's PATH"

install_folder=$(mktemp -d "$prefix/drive_c/kestrov path.XXXXXX")
windows_folder="C:\\${install_folder##*/}"
install() {
    KESTROV_LAUNCH_PROGRAM=$installer KESTROV_LAUNCH_COMMAND_LINE="/S $1 /D=$windows_folder" \
        "$wine_run" "$prefix" "$launcher" || fail "the installer failed ($?)"
}
# In place (_?=, last and unquoted, through the launcher: Wine would quote
# it), so that it has finished when it returns.
uninstall() {
    KESTROV_LAUNCH_PROGRAM="$install_folder/uninstall.exe" \
        KESTROV_LAUNCH_COMMAND_LINE="/S _?=$windows_folder" "$wine_run" "$prefix" "$launcher" ||
        fail "the uninstaller failed ($?)"
}

install /PATH
[[ -f $install_folder/kestrov.com ]] || fail "kestrov.com was not installed: $(ls -A "$install_folder")"
[[ $(user_path) == "$mine;$windows_folder" ]] || fail "the PATH after /PATH: \"$(user_path)\""
# A new Wine session reads the user's environment anew.
"$wine_run" "$prefix" --stop
version=$(cd "$work" && "$wine_run" "$prefix" cmd /c "kestrov --version") ||
    fail "kestrov typed in cmd ended with $?: $version"
[[ $version == "kestrov "[0-9]* ]] || fail "kestrov typed in cmd printed \"$version\""
uninstall
after=$(user_path)
[[ $after == "$mine" ]] || fail "the PATH after uninstalling: \"$after\""
echo "PASS: /PATH adds the folder to the user's PATH, and the uninstaller takes it out"

install ""
[[ $(user_path) == "$mine" ]] || fail "the PATH after an installation without /PATH: \"$(user_path)\""
uninstall
[[ $(user_path) == "$mine" ]] || fail "the PATH after uninstalling: \"$(user_path)\""
"$wine_run" "$prefix" --stop
echo "PASS: without /PATH the PATH is not touched"
