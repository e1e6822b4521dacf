#!/usr/bin/env bash
# The check that tests leave nothing behind (home-listing.sh), run on a
# made-up user's home and tests' folders: it fails when a test writes into
# its home or into the user's Kestrov or Qt settings, and passes when a test
# writes only into its XDG folders, however much other programs write into
# the rest of the user's home meanwhile.
#
# Usage: home-check-test.sh HOME_LISTING
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/test-lib.sh"
check=$1
make_scratch

# Runs "before", then COMMAND, then "after"; prints "after"'s status and
# output.
#   around COMMAND ARGS...
around() {
    local status=0
    env -u XDG_CONFIG_HOME -u XDG_CACHE_HOME -u XDG_DATA_HOME HOME="$work/user" \
        "$check" before "$work/state" "$work/homes" "$work/tests" >/dev/null
    "$@"
    env -u XDG_CONFIG_HOME -u XDG_CACHE_HOME -u XDG_DATA_HOME HOME="$work/user" \
        "$check" after "$work/state" "$work/homes" >"$work/after" 2>&1 || status=$?
    echo "$status $(tr '\n' ' ' <"$work/after")"
}
rm -rf "$work/user"
mkdir -p "$work/user/.config" "$work/user/.npm"
printf '%s\n' first.test second.test >"$work/tests"

# What each case writes: the outcome "pass" or "fail" and, when it fails, a
# name the report must hold.
writes_settings() { mkdir -p "$work/homes/first.test/config/Kestrov" && echo a >"$work/homes/first.test/config/Kestrov/Kestrov.conf"; }
writes_home() { mkdir -p "$work/homes/second.test/home/.cache" && echo a >"$work/homes/second.test/home/.cache/x"; }
others_write() {
    mkdir -p "$work/user/.npm/_logs" "$work/user/.dbus/session-bus" "$work/user/.mozilla"
    echo a >"$work/user/.npm/_logs/debug.log"
    echo a >"$work/user/.dbus/session-bus/machine-0"
    echo a >"$work/user/.config/mail.conf"
}
writes_user_settings() { mkdir -p "$work/user/.config/Kestrov" && echo a >"$work/user/.config/Kestrov/Kestrov.conf"; }
writes_qt_settings() { echo a >"$work/user/.config/QtProject.conf"; }
cases=(
    "writes_settings pass"
    "others_write pass"
    "writes_home fail second.test/home/.cache/x"
    "writes_user_settings fail user/.config/Kestrov/Kestrov.conf"
    "writes_qt_settings fail user/.config/QtProject.conf"
)
for case in "${cases[@]}"; do
    read -r name outcome expected <<<"$case"
    result=$(around "$name")
    status=${result%% *}
    case $outcome in
    pass) [[ $status == 0 ]] || fail "$name: the check failed: ${result#* }" ;;
    fail)
        [[ $status != 0 ]] || fail "$name: the check passed"
        [[ $result == *"$expected"* ]] || fail "$name: the report does not name $expected: ${result#* }"
        ;;
    esac
    # The next case starts from a home as it was.
    rm -rf "$work/user/.config/Kestrov" "$work/user/.config/QtProject.conf"
done
# "before" makes each test's home and a private runtime folder.
[[ -d $work/homes/first.test/home && $(stat -c %a "$work/homes/second.test/runtime") == 700 ]] ||
    fail "before did not make the tests' homes and runtime folders"
echo "PASS"
