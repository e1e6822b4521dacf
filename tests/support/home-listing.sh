#!/usr/bin/env bash
# Whether the tests left anything where they must not, judging only what the
# tests themselves could have done. Every test runs with a home and XDG
# folders of its own, TEST_HOMES/TEST/{home,config,cache,data,state,runtime}
# (see tests/CMakeLists.txt). What a program keeps belongs in the XDG
# folders, so a test's home stays empty: anything in it was written by a
# program that ignored them. Besides those homes the check looks only at the
# places a test could reach without its own folders: the user's Kestrov and
# Qt settings, caches and file history, and the fixed names in /tmp that Qt
# and Wine use when their folders are not given. It never looks at the rest
# of the user's home, where a desktop's programs write during a run, nor at
# the clone's build folders.
#
# "before" makes every test's folders afresh, as a fresh machine has them (no
# settings or history of earlier runs), and notes the state of the watched
# places in STATE; "after" fails when a test's home holds anything or a
# watched place changed.
#
# Usage: home-listing.sh before STATE TEST_HOMES TEST_LIST
#        home-listing.sh after STATE TEST_HOMES
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/test-lib.sh"

# The places outside the tests' folders that a test could write to: the
# user's own folders (HOME and the XDG ones, as the user has them)...
watched() {
    local config=${XDG_CONFIG_HOME:-${HOME:-/nonexistent}/.config}
    local cache=${XDG_CACHE_HOME:-${HOME:-/nonexistent}/.cache}
    local data=${XDG_DATA_HOME:-${HOME:-/nonexistent}/.local/share}
    printf '%s\n' "$config/Kestrov" "$config/Kestrov.conf" "$config/QtProject.conf" \
        "$cache/Kestrov" "$data/Kestrov" "$data/recently-used.xbel" "${HOME:-/nonexistent}/.wine"
}
# ...and the fixed names in /tmp of Qt's runtime folder and Wine's server, of
# which only whether they exist counts: other programs of the same user
# (another test run, say) may use one that is there already.
watched_names() {
    printf '%s\n' "/tmp/runtime-$(id -un)" "/tmp/.wine-$(id -u)"
}

# One line per file in the watched places (its name, type, size and time),
# and per watched name that exists.
state() {
    local place
    while IFS= read -r place; do
        [[ ! -e $place && ! -L $place ]] ||
            find "$place" -xdev -printf '%p\t%y %s %T@\n' 2>/dev/null || true
    done < <(watched)
    while IFS= read -r place; do
        [[ ! -e $place && ! -L $place ]] || printf '%s\texists\n' "$place"
    done < <(watched_names)
}

case $1 in
before)
    state | LC_ALL=C sort >"$2"
    rm -rf "$3"
    while IFS= read -r test; do
        [[ -n $test ]] || continue
        mkdir -p "$3/$test/home"
        mkdir -p -m 700 "$3/$test/runtime"
    done <"$4"
    ;;
after)
    [[ -e $2 ]] || fail "no state of the watched places from before the tests"
    report=
    for home in "$3"/*/home; do
        [[ -d $home ]] || continue
        left=$(find "$home" -mindepth 1 | LC_ALL=C sort)
        [[ -z $left ]] || report+="${home%/home} wrote into its home (HOME), not its XDG folders:"$'\n'"$left"$'\n'
    done
    # diff's status says whether they differ; its lines say what.
    changed=$( (LC_ALL=C diff "$2" <(state | LC_ALL=C sort) || true) |
        sed -n 's/^[<>] //p' | cut -f1 | LC_ALL=C sort -u)
    [[ -z $changed ]] || report+="these changed outside the tests' own folders:"$'\n'"$changed"$'\n'
    [[ -z $report ]] || fail "$report"
    ;;
esac
echo "PASS"
