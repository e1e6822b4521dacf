#!/usr/bin/env bash
# What the options print on standard output, which the batch cases keep
# empty: --help and --version, with or without a display, and no window; and
# a write to standard output that fails.
#
# Usage: options.sh PROGRAM
set -euo pipefail
program=$1
source "$(dirname "${BASH_SOURCE[0]}")/../support/test-lib.sh"
make_scratch

for display in "" ":0"; do
    for option in --version --vers; do
        version=$(DISPLAY=$display "$program" $option) || fail "$option ended with $?"
        # As GNU programs print it: name and version, copyright, licence, warranty.
        [[ $version =~ ^kestrov\ [0-9]+\.[0-9]+\.[0-9]+$'\n'Copyright\ \(C\)\ [0-9]{4}\ .+$'\n'License\ .+$'\n'.+$'\n'There\ is\ NO\ WARRANTY ]] ||
            fail "$option printed \"$version\""
    done
    for option in --help --he -h; do
        help=$(DISPLAY=$display "$program" $option) || fail "$option ended with $?"
        [[ $help == Usage:* && $help == *--batch* && $help == *"/NOUI FILE"* &&
            $(tail -n 1 <<<"$help") == *"man kestrov"* ]] || fail "$option printed \"$help\""
        # Every line fits an 80-column terminal.
        long=$(awk 'length > 79' <<<"$help")
        [[ -z $long ]] || fail "$option: lines over 79 columns: $long"
    done
done

# A write that fails is reported, with status 1: a full disk, and standard
# output closed.
for option in --version --help; do
    status=0
    "$program" $option >/dev/full 2>"$work/err" || status=$?
    [[ $status == 1 && $(cat "$work/err") == "kestrov: write error: No space left on device" ]] ||
        fail "$option >/dev/full: status $status, \"$(cat "$work/err")\""
    status=0
    "$program" $option >&- 2>"$work/err" || status=$?
    [[ $status == 1 && $(cat "$work/err") == "kestrov: write error: "* ]] ||
        fail "$option >&-: status $status, \"$(cat "$work/err")\""
done
echo "PASS"
