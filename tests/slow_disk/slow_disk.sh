#!/usr/bin/env bash
# A run whose writer's flush, or whose reader's read, is held by strace for
# seconds, as on a slow USB stick or network share. The system's call cannot
# be broken off: asked to stop while it is held, the run waits for it, then
# returns with its threads joined, the old .PGN kept and no temporary left.
# A run left to finish writes what a fast one writes.
#   slow_disk.sh SLOW_RUN
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../support/test-lib.sh"

slow_run=$1
examples="$(dirname "${BASH_SOURCE[0]}")/../../examples"
if ! command -v strace >/dev/null; then
    echo "SKIP: strace is not installed"
    exit 77
fi
make_scratch

# Runs slow_run with the first CALL on the run's files held for 1 s.
#   held CALL MODE FOLDER
held() {
    local call=$1 mode=$2 folder=$3 only=() hold_us=1000000
    # The reader's reads of the input only; the program's other reads (its
    # libraries at start) go at full speed.
    [[ $call == read ]] && only=(-P "$folder/set1.fen")
    # LeakSanitizer (in a sanitizer build) cannot look at a traced process.
    ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
        strace -f -qq -o /dev/null "${only[@]}" -e trace="$call" \
            -e inject="$call:delay_enter=$hold_us:when=1" "$slow_run" "$mode" "$call" "$folder/set1.fen"
}

expect_line() { # OUTPUT LINE
    grep -qx "$2" <<<"$1" || fail "expected \"$2\" in:"$'\n'"$1"
}

# What a run at full speed writes.
mkdir "$work/fast"
cp "$examples/studies.fen" "$work/fast/set1.fen"
"$slow_run" finish fsync "$work/fast/set1.fen" >/dev/null
[[ -s $work/fast/SET1.PGN ]] || fail "the run at full speed wrote nothing"

for call in fsync read; do
    # Esc while the call is held: the run returns once the call has, the old
    # .PGN kept and no temporary left.
    folder="$work/stop-$call"
    mkdir "$folder"
    cp "$examples/studies.fen" "$folder/set1.fen"
    printf 'old output' >"$folder/SET1.PGN"
    out=$(held "$call" stop "$folder")
    expect_line "$out" "outcome: stopped"
    expect_line "$out" "seen-in-slow-call: yes"
    expect_line "$out" "returned-in-slow-call: no"
    [[ $(cat "$folder/SET1.PGN") == "old output" ]] || fail "$call: the old .PGN was replaced"
    [[ $(ls -A "$folder" | tr '\n' ' ') == "SET1.PGN set1.fen " ]] ||
        fail "$call: left behind: $(ls -A "$folder")"

    # No Esc: the run waits out the held call and writes what a run at full
    # speed writes.
    folder="$work/finish-$call"
    mkdir "$folder"
    cp "$examples/studies.fen" "$folder/set1.fen"
    out=$(held "$call" finish "$folder")
    expect_line "$out" "outcome: written"
    expect_line "$out" "seen-in-slow-call: yes"
    cmp "$work/fast/SET1.PGN" "$folder/SET1.PGN" || fail "$call: the output differs"
    [[ $(ls -A "$folder" | tr '\n' ' ') == "SET1.PGN set1.fen " ]] ||
        fail "$call: left behind: $(ls -A "$folder")"
done
echo "PASS"
