#!/usr/bin/env bash
# A batch run killed in the middle of writing its output (as by the Task
# Manager, a log-off or a shut-down: no handler runs) leaves no temporary: the
# system removes it with its last handle. Under Wine, SIGKILL to the program
# is such an end. The input is a pipe that delivers part of a file and then
# waits, so the run is surely writing (its temporary has appeared) when killed.
#
# Usage: killed_run.sh WINE_RUN PREFIX KESTROV_EXE
set -euo pipefail
wine_run=$1
prefix=$2
program=$3

source "$(dirname "${BASH_SOURCE[0]}")/../support/test-lib.sh"
make_scratch

record=$'[Event "Study"]\r\n[White "Mate in 2"]\r\n8/8/8/8/8/8/6k1/4K2R\r\n'
for _ in $(seq 15); do record+=$record; done # 32768 records: several blocks of output
printf '%s' "$record" >"$work/part.fen"
printf 'old\r\n' >"$work/SET1.PGN"
mkfifo "$work/set1.fen"
# The writer keeps the pipe open after the part: the run waits for more.
(
    exec >"$work/set1.fen"
    cat "$work/part.fen"
    exec sleep 300
) &
pids+=($!) # the writer, ended at exit
(cd "$work" && exec "$wine_run" "$prefix" "$program" /NOUI set1.fen >/dev/null 2>&1) &

started=false
for _ in $(seq 600); do
    if compgen -G "$work/.kestrov-*.tmp" >/dev/null; then
        started=true
        break
    fi
    sleep 0.05
done
$started || fail "the run did not start writing: $(ls -A "$work")"
pid=$(pgrep -f -x "$program /NOUI set1.fen" || true)
[[ -n $pid ]] || fail "no process for the run"
kill -KILL $pid

# Wine's server closes the killed program's handles, and with them the file.
for _ in $(seq 200); do
    compgen -G "$work/.kestrov-*.tmp" >/dev/null || break
    sleep 0.05
done
leftovers=$(cd "$work" && ls -A | grep -v -x -e part.fen -e set1.fen -e SET1.PGN || true)
[[ -z $leftovers ]] || fail "the killed run left $leftovers behind"
[[ $(cat "$work/SET1.PGN") == $'old\r' ]] || fail "SET1.PGN changed"
echo "PASS"
