#!/usr/bin/env bash
# The progress line of "--batch" on a real terminal: tmux, 40 columns wide.
# Every line drawn fits (the file name shortened in the middle), is redrawn
# in place, and leaves nothing on the screen but the lines for the files
# written; after the terminal is made narrower (SIGWINCH) the lines fit the
# new width; and on 80 columns, with a line as wide as it may be, Ctrl+C
# typed while the line is shown takes it off the screen before the program
# ends, and so does the rest of a run after the terminal is made narrower.
#
# Usage: progress_terminal.sh PROGRAM HOLD_LIBRARY
#   HOLD_LIBRARY  preloaded, holds the program once it has drawn a line
set -euo pipefail
program=$1
hold=$2
source "$(dirname "${BASH_SOURCE[0]}")/../support/test-lib.sh"
for tool in tmux python3; do
    if ! command -v $tool >/dev/null; then
        echo "SKIP: $tool is not installed"
        exit 77
    fi
done
make_scratch
cd "$work"

tmux_() { tmux -S "$work/tmux" -f /dev/null "$@"; }
# A session that lasts, so that the server does, and panes that stay on the
# screen once their program has ended.
tmux_ new-session -d -s keep -x 40 -y 10 cat
at_exit tmux -S "$work/tmux" kill-server
tmux_ set-option -g remain-on-exit on
tmux_ set-option -g history-limit 1000

example=$'[Event "Study 1"]\n[White "Mate in 2"]\n8/8/8/8/8/8/6k1/4K2R\n'

# Runs COMMAND in a new session of WIDTH columns once `go` is written,
# recording everything written to its terminal in NAME.raw, and its status
# in NAME.status. The shell survives a Ctrl+C (a trap, not an ignored
# signal, which the program would inherit) to write it.
#   start NAME WIDTH COMMAND
start() {
    mkfifo "$work/$1.go"
    tmux_ new-session -d -s "$1" -x "$2" -y 40 \
        "trap true INT; read _ <'$work/$1.go'; $3; echo \$? >'$work/$1.status'"
    tmux_ pipe-pane -t "$1" "cat >>'$work/$1.raw'"
    echo go >"$work/$1.go"
}
has() { [[ -e $work/$1 ]] && grep -q -- "$2" "$work/$1"; }
# The screen as a person sees it, wrapped lines joined, blank lines and
# tmux's own line for an ended program left out.
screen() {
    tmux_ capture-pane -p -J -S - -t "$1" | sed 's/ *$//' | grep -v -e '^$' -e '^Pane is dead' || true
}

# Eleven files with long names; the sixth is a FIFO, held open here, where
# the run waits until the terminal has been made narrower.
files=()
for number in 01 02 03 04 05 06 07 08 09 10 11; do
    name="$number-a-collection-of-studies-with-a-long-name.fen"
    files+=("$name")
    if [[ $number == 06 ]]; then mkfifo "$name"; else printf '%s' "$example" >"$name"; fi
done
exec 3<>"${files[5]}"
start narrow 40 "$(printf '%q ' "$program" -b "${files[@]}")"
eventually has narrow.raw "kestrov: 05-.*: written as" || fail "the fifth file was not written"
tmux_ resize-window -t narrow -x 30
printf '%s' "$example" >&3
exec 3>&-
eventually test -e narrow.status || fail "the run did not end"
eventually has narrow.raw "kestrov: 11-.*: written as" || fail "the last file was not written"
[[ $(cat narrow.status) == 0 ]] || fail "the run ended with $(cat narrow.status)"

# Every line drawn, as the program wrote it: at most 39 columns before the
# terminal was made narrower, at most 29 after.
python3 - narrow.raw <<'PYTHON' || fail "a progress line was wider than the terminal"
import re, sys
raw = open(sys.argv[1], "rb").read().decode("utf-8")
cut = re.search(r"kestrov: 05-[^\r\n]*written as[^\r\n]*", raw).end()
failed = False
for part, width in ((raw[:cut], 39), (raw[cut:], 29)):
    drawn = [piece for piece in re.split(r"[\r\n]", part.replace("\x1b[K", ""))
             if piece.endswith("%") or " % " in piece]
    print(f"{len(drawn)} progress lines for {width + 1} columns, the widest {max(map(len, drawn), default=0)}:")
    for line in drawn:
        print(f"  {line!r}")
    if not drawn or any(len(line) > width for line in drawn):
        failed = True
sys.exit(failed)
PYTHON

# What stays on the screen: the lines for the files written, nothing of the
# progress line.
expected=$(for file in "${files[@]}"; do
    upper=${file^^}
    echo "kestrov: $file: written as ${upper%.FEN}.PGN"
done)
[[ $(screen narrow) == "$expected" ]] ||
    fail "the screen holds:"$'\n'"$(screen narrow)"$'\n'"instead of:"$'\n'"$expected"

# On 80 columns, with a name long enough for the line to take all the room it
# may, the program is held once it has drawn a line (preloaded before a
# sanitizer's runtime, which would refuse to start). Ctrl+C then takes the
# line and the "^C" the terminal echoes off the screen; and after the
# terminal is made narrower (30 columns, which wraps the line onto three
# rows) the rest of the run takes all three off.
big=$(printf 'a-big-collection-of-studies-%.0s' 1 2 3 4)big.fen
for ((line = 0; line < 40000; line++)); do printf '%s' "$example"; done >"$big"
held() { # NAME [SETTING...]
    local name=$1
    shift
    # Drawn on the bottom row, as under a shell that has been used a while:
    # tmux keeps the cursor's row when it rewraps, and pushes the rows above
    # into its history, where nothing reaches them, when there is no room.
    start "$name" 80 "seq 50; $(printf '%q ' env LD_PRELOAD="$hold" "$@" \
        ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0" "$program" -b "$big")"
    eventually has "$name.raw" " %" || fail "$name: no progress line was drawn"
}
held stop
tmux_ send-keys -t stop C-c
eventually test -e stop.status || fail "Ctrl+C did not end the run"
[[ $(cat stop.status) == 130 ]] || fail "the run ended with $(cat stop.status), not by SIGINT"
[[ -z $(screen stop | grep -v '^[0-9]*$') ]] || fail "after Ctrl+C the screen holds:"$'\n'"$(screen stop)"
[[ $(ls -A | grep -c '^\.kestrov-') == 0 && ! -e ${big^^} ]] || fail "the stopped run left files"

# The first line held until the FIFO is opened and closed here.
mkfifo release
held resized HOLD_AFTER_PROGRESS="$work/release"
tmux_ resize-window -t resized -x 30
# tmux resizes the pane's terminal a moment later; then the program is let go.
narrowed() { [[ $(stty -F "$(tmux_ display-message -p -t resized '#{pane_tty}')" size) == *" 30" ]]; }
eventually narrowed || fail "the terminal was not made narrower"
: >release
eventually test -e resized.status || fail "the resized run did not end"
[[ $(cat resized.status) == 0 ]] || fail "the resized run ended with $(cat resized.status)"
upper=${big^^}
[[ $(screen resized | grep -v '^[0-9]*$') == "kestrov: $big: written as ${upper%.FEN}.PGN" ]] ||
    fail "after a resize the screen holds:"$'\n'"$(screen resized)"
echo "PASS"
