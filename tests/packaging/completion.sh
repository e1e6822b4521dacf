#!/usr/bin/env bash
# The bash completion: options after "-", position files (any letter case)
# and folders otherwise, and no options after "--".
#   completion.sh COMPLETION_FILE
set -euo pipefail
completion=$1
source "$(dirname "${BASH_SOURCE[0]}")/../support/test-lib.sh"
source "$completion"
make_scratch
cd "$work"
mkdir sets
touch a.fen B.FEN notes.txt

complete_line() { # words...
    COMP_WORDS=("$@")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _kestrov
    printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort | tr '\n' ' '
}

[[ $(complete_line kestrov --b) == "--batch " ]] || fail "--b: $(complete_line kestrov --b)"
[[ $(complete_line kestrov --format) == "--format=original --format=standard " ]] ||
    fail "--format: $(complete_line kestrov --format)"
[[ $(complete_line kestrov -b "") == "B.FEN a.fen sets " ]] || fail "files: $(complete_line kestrov -b "")"
[[ $(complete_line kestrov -b -- -) == " " ]] || fail "after --: $(complete_line kestrov -b -- -)"
echo "PASS"
