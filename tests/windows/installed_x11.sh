#!/usr/bin/env bash
# The installed program in a real X server, under Wine: the installer's Open
# verb on a .fen shows the window converting that file, and the uninstaller
# never leaves a running Kestrov without its program file. Run as registered
# for a silent removal (QuietUninstallString, which hands over to a copy of
# the uninstaller at once) it closes Kestrov and removes everything, the
# program's own settings key included; run by a person it shows its
# confirmation page first (Cancel there leaves Kestrov running), asks once
# Uninstall is pressed, and on OK closes Kestrov and removes everything.
# Last, the installer's components page shows each label whole (the PATH
# offer's included, without a scroll bar).
#
# Usage: installed_x11.sh WINE_RUN PREFIX LAUNCHER KESTROV_EXE WINDOW_PROBE [INSTALLER]
# PREFIX is the window test's own (see window_x11.sh). Without INSTALLER
# (makensis was missing) there is nothing to test (77).
# With KESTROV_SHOTS set to a folder, screenshots are saved there.
set -euo pipefail

wine_run=$1
prefix=$2
launcher=$3
program=$4
probe=$5
installer=${6:-}

source "$(dirname "${BASH_SOURCE[0]}")/../support/test-lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../support/x11.sh"
EVENTUALLY_SECONDS=20

if [[ -z $installer || ! -f $installer ]]; then
    echo "SKIP: no installer was built (makensis is missing)"
    exit 77
fi
for tool in Xvfb xdotool xwininfo import; do
    command -v "$tool" >/dev/null || fail "$tool is missing (see scripts/packages-test.txt)"
done

# One window test at a time per prefix, even from two ctest runs at once.
exec {lock}>"$prefix.lock"
flock "$lock"

make_scratch
install_folder=
uninstall_in_place() { # uninstall.exe's options: runs it in place, so its status is its own
    KESTROV_LAUNCH_PROGRAM="$windows_folder\\uninstall.exe" \
        KESTROV_LAUNCH_COMMAND_LINE="$* _?=$windows_folder" "$wine_run" "$prefix" "$launcher"
}
remove_installation() {
    if [[ -n $install_folder ]]; then
        # In place the uninstaller cannot remove itself nor its folder.
        uninstall_in_place /S >/dev/null 2>&1 || true
        rm -rf "$install_folder"
    fi
    "$wine_run" "$prefix" --stop
}
at_exit remove_installation

start_xvfb
export KESTROV_WINE_DISPLAY=1
"$wine_run" "$prefix" --stop

shot() { # name:geometry, when screenshots are wanted
    if [[ -n ${KESTROV_SHOTS:-} ]]; then
        import -window root -crop "${1#*:}" +repage "$KESTROV_SHOTS/${1%%:*}.png"
    fi
}
geometry() { # window
    xwininfo -id "$1" | awk -F': *' '/Absolute upper-left X/ {x=$2} /Absolute upper-left Y/ {y=$2} /Width/ {w=$2} /Height/ {h=$2} END {print w "x" h "+" x "+" y}'
}

reg_exists() { # key
    "$wine_run" "$prefix" reg query "$1" >/dev/null 2>&1
}
install_and_open() {
    install_folder=$(mktemp -d "$prefix/drive_c/kestrov install.XXXXXX")
    windows_folder="C:\\${install_folder##*/}"
    KESTROV_LAUNCH_PROGRAM=$installer KESTROV_LAUNCH_COMMAND_LINE="/S /D=$windows_folder" \
        "$wine_run" "$prefix" "$launcher" || fail "the installer failed ($?)"
    [[ -f $install_folder/kestrov.exe ]] || fail "kestrov.exe was not installed"

    # The Open verb's command line, as Explorer runs it on a double-click.
    rm -f "$work/SET1.PGN"
    printf '8/8/8/8/8/8/6k1/4K2R\r\n' >"$work/set1.fen"
    open_command=$("$wine_run" "$prefix" reg query 'HKCU\Software\Classes\Kestrov.PositionFile\shell\open\command' /ve |
        tr -d '\r' | sed -n 's/^ *(Default) *REG_SZ *//p')
    open_command=${open_command//%1/"Z:${work//\//\\}\\set1.fen"}
    installed=${open_command#\"}
    installed=${installed%%\"*}
    KESTROV_LAUNCH_PROGRAM=$installed KESTROV_LAUNCH_COMMAND_LINE=${open_command#"\"$installed\" "} \
        "$wine_run" "$prefix" "$launcher" >"$work/kestrov.log" 2>&1 &
    kestrov_pid=$!
    pids+=("$kestrov_pid")
    eventually xdotool search --onlyvisible --name '^Kestrov$' >"$work/window" ||
        fail "the Open verb showed no window: $(cat "$work/kestrov.log")"
    eventually test -s "$work/SET1.PGN" || fail "the Open verb's window did not convert set1.fen"
    window=$(head -1 "$work/window")
}

install_and_open
shot "open-verb:$(geometry "$window")"

# What the program remembers between runs, as it writes it.
"$wine_run" "$prefix" reg add 'HKCU\Software\Kestrov\Kestrov' /v StandardFormat /t REG_DWORD /d 1 /f >/dev/null ||
    fail "could not write the settings key"
# The silent removal as registered: the uninstaller hands over to a copy of
# itself and ends at once; the copy closes Kestrov and removes everything.
quiet=$("$wine_run" "$prefix" reg query 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Kestrov' \
    /v QuietUninstallString | tr -d '\r' | sed -n 's/^ *QuietUninstallString *REG_SZ *//p')
uninstaller=${quiet#\"}
uninstaller=${uninstaller%%\"*}
[[ ${quiet#"\"$uninstaller\" "} == /S ]] || fail "QuietUninstallString is $quiet"
"$wine_run" "$prefix" "$uninstaller" /S || fail "the registered silent uninstallation ended with $?"
EVENTUALLY_SECONDS=60 eventually eval '! kill -0 "$kestrov_pid" 2>/dev/null' ||
    fail "the silent uninstallation did not close Kestrov; left: $(ls -A "$install_folder" 2>&1)"
removed() {
    [[ ! -e $install_folder ]] && ! reg_exists 'HKCU\Software\Classes\Kestrov.PositionFile' &&
        ! reg_exists 'HKCU\Software\Kestrov' &&
        ! reg_exists 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Kestrov'
}
EVENTUALLY_SECONDS=60 eventually removed ||
    fail "the silent uninstallation beside a running Kestrov left: $(ls -A "$install_folder" 2>&1)"
install_folder=
echo "a silent uninstallation closed the running Kestrov and removed everything, its settings too"

install_and_open
uninstaller_windows() {
    xdotool search --onlyvisible --name '^Kestrov Uninstall' 2>/dev/null
}
height() { # window
    xwininfo -id "$1" | awk -F': *' '/Height/ {print $2}'
}
# Its windows: the page (as tall as the installer's pages), and the box
# (a few lines) shown over it.
page_shown() {
    local id
    for id in $(uninstaller_windows); do
        (($(height "$id") >= 250)) && page=$id && return 0
    done
    return 1
}
box_shown() {
    local id
    for id in $(uninstaller_windows); do
        (($(height "$id") < 250)) && box=$id && return 0
    done
    return 1
}
# A person sees the confirmation page first, Kestrov still running; Cancel
# there leaves it running and installed.
uninstall_in_place >"$work/uninstall.log" 2>&1 &
uninstall_pid=$!
pids+=("$uninstall_pid")
eventually eval 'page_shown || box_shown' || fail "the uninstaller showed nothing"
! box_shown || fail "the uninstaller asked about the running Kestrov before its confirmation page"
kill -0 "$kestrov_pid" 2>/dev/null || fail "the uninstaller closed Kestrov before its confirmation page"
xdotool windowfocus --sync "$page" key Escape
eventually eval '! kill -0 "$uninstall_pid" 2>/dev/null' || fail "Cancel on the confirmation page did not end the uninstaller"
wait "$uninstall_pid" || true
kill -0 "$kestrov_pid" 2>/dev/null || fail "a cancelled uninstallation closed Kestrov"
[[ -f $install_folder/kestrov.exe ]] || fail "a cancelled uninstallation removed kestrov.exe"
# Uninstall pressed: then the question; OK closes Kestrov, and the pages go on.
uninstall_in_place >"$work/uninstall.log" 2>&1 &
uninstall_pid=$!
pids+=("$uninstall_pid")
eventually page_shown || fail "the uninstaller showed no confirmation page"
xdotool windowfocus --sync "$page" key Return
eventually box_shown || fail "the uninstaller asked nothing about the running Kestrov"
shot "uninstall-running:$(geometry "$box")"
xdotool windowfocus --sync "$box" key Return
eventually eval '! kill -0 "$kestrov_pid" 2>/dev/null' || fail "OK did not close Kestrov"
# Then the confirmation page and the finished page: Enter on the uninstaller's
# window until it ends (an Enter before a page is ready is lost, not harmful).
press_on() {
    local id
    id=$(uninstaller_windows | head -1)
    [[ -z $id ]] || timeout 5 xdotool windowfocus --sync "$id" key Return 2>/dev/null || true
    ! kill -0 "$uninstall_pid" 2>/dev/null
}
eventually press_on || fail "the uninstaller did not end"
status=0
wait "$uninstall_pid" || status=$?
[[ $status -eq 0 ]] || fail "the uninstallation after closing Kestrov ended with $status"
[[ ! -e $install_folder/kestrov.exe ]] || fail "the uninstaller left kestrov.exe"
! reg_exists 'HKCU\Software\Classes\Kestrov.PositionFile' || fail "the uninstaller left the ProgID"
echo "the uninstaller asked about the running Kestrov once Uninstall was pressed"

# The installer's first page, its components: every label whole in the list.
KESTROV_LAUNCH_PROGRAM=$installer "$wine_run" "$prefix" "$launcher" >"$work/setup.log" 2>&1 &
setup_pid=$!
pids+=("$setup_pid")
components() {
    "$wine_run" "$prefix" "$probe" components 2>/dev/null | tr -d '\r' >"$work/components"
}
eventually components || fail "the installer showed no components list: $(cat "$work/setup.log")"
grep -qx 'Add to my PATH|fits' "$work/components" && ! grep -q '|cut$' "$work/components" ||
    fail "a component's label is cut: $(tr '\n' ' ' <"$work/components")"
xdotool search --onlyvisible --name '^Kestrov Setup' | head -1 >"$work/setup-window" ||
    fail "no installer window"
xdotool windowfocus --sync "$(cat "$work/setup-window")" key Escape
eventually eval '! kill -0 "$setup_pid" 2>/dev/null' || fail "Cancel did not end the installer"
echo "the components page shows each label whole"
echo "PASS"
