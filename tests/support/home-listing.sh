#!/usr/bin/env bash
# The user's home before and after the tests: "before" writes a listing of
# it, "after" fails when the home then holds an entry that the listing does
# not. Three levels deep, where settings and caches go
# (~/.config/QtProject.conf, ~/.cache/NAME/FILE).
#
# "before" also empties TEST_HOMES, the tests' own homes, so that every run
# starts as a fresh machine does, with no settings or history of earlier runs.
#
# Usage: home-listing.sh before LISTING TEST_HOMES
#        home-listing.sh after LISTING
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/test-lib.sh"
if [[ -z ${HOME:-} || ! -d $HOME ]]; then
    echo "SKIP: no home folder"
    exit 77
fi

listing() { find "$HOME" -maxdepth 3 -xdev -print 2>/dev/null | LC_ALL=C sort; }

case $1 in
before)
    listing >"$2"
    rm -rf "$3"
    ;;
after)
    [[ -e $2 ]] || fail "no listing of the home from before the tests"
    new=$(LC_ALL=C comm -13 "$2" <(listing))
    [[ -z $new ]] || fail "the tests left this in $HOME:"$'\n'"$new"
    ;;
esac
echo "PASS"
