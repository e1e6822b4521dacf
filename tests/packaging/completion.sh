#!/usr/bin/env bash
# The bash completion: options after "-", the values of --format, position
# files (any letter case) and folders otherwise, and no options after "--".
# First its function called with the words set by hand, then bash itself at
# a terminal (tmux), Tab typed as a person types it, with bash's own word
# splitting ("=" among COMP_WORDBREAKS).
#   completion.sh COMPLETION_FILE
set -euo pipefail
completion=$(realpath "$1")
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
[[ $(complete_line kestrov --format = s) == "standard " ]] ||
    fail "--format = s: $(complete_line kestrov --format = s)"
[[ $(complete_line kestrov --form =) == "original standard " ]] ||
    fail "--form =: $(complete_line kestrov --form =)"
[[ $(complete_line kestrov --format o) == "original " ]] ||
    fail "--format o: $(complete_line kestrov --format o)"
[[ $(complete_line kestrov --format=st) == "--format=standard " ]] ||
    fail "--format=st: $(complete_line kestrov --format=st)"
[[ $(complete_line kestrov --format = standard "") == "B.FEN a.fen sets " ]] ||
    fail "files after --format=standard: $(complete_line kestrov --format = standard "")"

if ! command -v tmux >/dev/null; then
    echo "SKIP: tmux is not installed, so bash was not driven at a terminal"
    exit 77
fi
tmux_() { tmux -S "$work/tmux" -f /dev/null "$@"; }
# An interactive bash without the user's start-up files, HOME in the scratch
# folder, the completion loaded.
printf '%s\n' "PS1='$ '" "source '$completion'" "cd '$work'" >"$work/bashrc"
tmux_ new-session -d -x 100 -y 20 \
    "env -i HOME='$work' TERM=xterm PATH='$PATH' bash --noprofile --rcfile '$work/bashrc' -i"
at_exit tmux -S "$work/tmux" kill-server
screen() { tmux_ capture-pane -p | sed 's/ *$//' | grep -v '^$' || true; }
prompt_line() { [[ $(screen | tail -n 1) == "$1" ]]; }
eventually prompt_line '$' || fail "bash did not start: $(screen)"

# Types TEXT and Tab (twice: a list when there are several), waits for the
# screen to show EXPECTED on its last lines, and clears the line again.
#   typed TEXT EXPECTED
typed() {
    tmux_ send-keys -l "$1"
    tmux_ send-keys Tab Tab
    local wanted=$2
    shown() { [[ $(screen | tail -n "$(wc -l <<<"$wanted")") == "$wanted" ]]; }
    eventually shown || fail "after \"$1\" and Tab the screen shows:"$'\n'"$(screen)"$'\n'"not:"$'\n'"$wanted"
    tmux_ send-keys C-u
    tmux_ send-keys C-l
    eventually prompt_line '$' || fail "the line was not cleared: $(screen)"
}
typed "kestrov --format=s" '$ kestrov --format=standard'
typed "kestrov --format=" $'original  standard\n$ kestrov --format='
typed "kestrov --form=o" '$ kestrov --form=original'
typed "kestrov --format o" '$ kestrov --format original'
typed "kestrov --format=standard -b " $'B.FEN  a.fen  sets/\n$ kestrov --format=standard -b'
typed "kestrov --ba" '$ kestrov --batch'
echo "PASS"
