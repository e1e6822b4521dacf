#!/usr/bin/env bash
# Ctrl+C typed on the terminal that kestrov.com runs on stops the run while
# it writes: no .PGN and no temporary are left, the program's status is a
# failure, and the prompt comes back. The input is a FIFO that the typing
# script feeds and holds open, so the run is surely writing (its temporary
# has appeared) when Ctrl+C comes, and cannot end by itself. Ctrl+C that
# comes once the run has put its output in place, on the other hand, finds
# the file written: the run says so, and its status is 0 (with strace; the
# FIFO then ends, as a FIFO's input must, converted whole).
#
# Two terminals: bash, whose program in the foreground Wine hands Ctrl+C as
# a console's Ctrl+C event (from the terminal's SIGINT), and whose `$?` is
# the status; and cmd, the console itself reading the key. Wine's cmd ends
# with the program (Windows' own carries on), so there only what is left is
# checked.
#
# Usage: console_interrupt.sh WINE_RUN PREFIX CONSOLE_PROGRAM.com
set -euo pipefail
wine_run=$(realpath -- "$1")
prefix=$(realpath -m -- "$2")
console=$3

here=$(dirname "${BASH_SOURCE[0]}")
source "$here/../support/test-lib.sh"
command -v python3 >/dev/null || skip "python3 is missing"
make_scratch

cp "$console" "$work/kestrov.com"
# 32768 records, some 2.5 MB of output: the writing starts with the first
# full block.
record=$'[Event "Study"]\r\n[White "Mate in 2"]\r\n8/8/8/8/8/8/6k1/4K2R\r\n'
for _ in $(seq 15); do record+=$record; done
printf '%s' "$record" >"$work/input.txt"
printf 'old\r\n' >"$work/LIVE.PGN"
export KESTROV_WINE_TERMINAL=1

# Types LINE at COMMAND's PROMPT with live.fen a new FIFO; `shown` holds what
# the terminal showed after Ctrl+C, then checks that nothing is left.
interrupt() {
    local prompt=$1 line=$2
    shift 2
    rm -f "$work/live.fen"
    mkfifo "$work/live.fen"
    shown=$(timeout 300 python3 "$here/interrupted_console.py" "$work" "$work/live.fen" \
        "$work/input.txt" "$prompt" "$line" -- "$@" 2>&1) || fail "$shown"
    local leftovers
    leftovers=$(cd "$work" && ls -A | grep -v -x -e kestrov.com -e input.txt -e live.fen -e LIVE.PGN ||
        true)
    [[ -z $leftovers ]] || fail "\"$line\" stopped by Ctrl+C left $leftovers behind"
    [[ $(cat "$work/LIVE.PGN") == $'old\r' ]] || fail "\"$line\" stopped by Ctrl+C changed LIVE.PGN"
}

printf -v line '%q %q ./kestrov.com -b live.fen; echo "=== status $?"' "$wine_run" "$prefix"
interrupt 'kestrov-test\$ ' "$line" env PS1='kestrov-test$ ' HISTFILE= bash --norc --noprofile -i
[[ $shown == *"=== prompt" ]] || fail "bash's prompt did not come back after Ctrl+C: $shown"
# (The terminal echoes Ctrl+C as ^C, at the start of the line.)
status=$(grep -oE '^(\^C)?=== status [0-9]+$' <<<"$shown" | grep -oE '[0-9]+$' || true)
[[ -n $status ]] || fail "no status after Ctrl+C: $shown"
((status != 0)) || fail "kestrov.com stopped by Ctrl+C ended with status 0, a success"
echo "PASS: Ctrl+C on bash's terminal stops the run with status $status, leaving nothing"

interrupt '[A-Z]:\\[^\r\n>]*>' "kestrov -b live.fen" "$wine_run" "$prefix" cmd
echo "PASS: Ctrl+C typed in cmd stops the run, leaving nothing ($(tail -1 <<<"$shown"))"

# Ctrl+C after the commit: once the run has put its output in place of
# LIVE.PGN, the file is written, and the run says so, with a success's line
# and status. strace holds the program in its flush right after the rename
# until the program has answered the key (interrupted_console.py).
command -v strace >/dev/null || skip "strace is not installed"
# What the run must write: the input as a regular file, and from a FIFO that
# ends, converted without a stop.
cp "$work/input.txt" "$work/whole.fen"
rm -f "$work/live.fen" "$work/LIVE.PGN"
mkfifo "$work/live.fen"
cat "$work/input.txt" >"$work/live.fen" &
pids+=($!)
for name in whole live; do
    (cd "$work" && timeout 120 "$wine_run" "$prefix" ./kestrov.com -b -q "$name.fen" </dev/null) ||
        fail "kestrov.com -b $name.fen ended with $?"
done
cmp -s "$work/WHOLE.PGN" "$work/LIVE.PGN" || fail "a FIFO's input converted otherwise than the file's"
printf 'old\r\n' >"$work/LIVE.PGN"
rm "$work/live.fen"
mkfifo "$work/live.fen"
printf -v line '%q %q ./kestrov.com -b live.fen; echo "=== status $?"' "$wine_run" "$prefix"
status=0
shown=$(timeout 300 python3 "$here/interrupted_console.py" --committed "$work/LIVE.PGN" "$work" \
    "$work/live.fen" "$work/input.txt" 'kestrov-test\$ ' "$line" -- \
    env PS1='kestrov-test$ ' HISTFILE= bash --norc --noprofile -i 2>&1) || status=$?
((status != 77)) || skip "$shown"
((status == 0)) || fail "$shown"

[[ $shown == *"=== prompt"* ]] || fail "bash's prompt did not come back after Ctrl+C: $shown"
[[ $shown == *"kestrov: live.fen: written as LIVE.PGN"* ]] ||
    fail "Ctrl+C after the commit: no \"written as\" line: $shown"
status=$(grep -oE '^(\^C)?=== status [0-9]+$' <<<"$shown" | grep -oE '[0-9]+$' || true)
[[ $status == 0 ]] || fail "Ctrl+C after the commit: status ${status:-none}, not 0: $shown"
cmp -s "$work/WHOLE.PGN" "$work/LIVE.PGN" || fail "Ctrl+C after the commit: LIVE.PGN is not whole"
leftovers=$(cd "$work" && ls -A | grep -v -x -e kestrov.com -e input.txt -e live.fen -e LIVE.PGN \
    -e whole.fen -e WHOLE.PGN || true)
[[ -z $leftovers ]] || fail "Ctrl+C after the commit left $leftovers behind"
echo "PASS: Ctrl+C after the commit reports LIVE.PGN written, whole, with status 0"
