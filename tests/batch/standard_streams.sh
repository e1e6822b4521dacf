#!/usr/bin/env bash
# Standard error that cannot be written (a full device, a closed descriptor):
# a run with something to say ends with status 1, one with nothing to say
# with its own; and a closed standard descriptor is never taken by a file
# the program opens (strace lists its opens).
#
# Usage: standard_streams.sh KESTROV
set -euo pipefail
program=$1
source "$(dirname "${BASH_SOURCE[0]}")/../support/test-lib.sh"

make_scratch
cp "$(dirname "${BASH_SOURCE[0]}")/../../examples/studies.fen" "$work/set1.fen"
cd "$work"
run() { # EXPECTED-STATUS REDIRECTION ARGUMENTS...
    local expected=$1 redirection=$2 status=0
    shift 2
    case $redirection in
    full) env -u DISPLAY -u WAYLAND_DISPLAY "$program" "$@" 2>/dev/full || status=$? ;;
    closed) env -u DISPLAY -u WAYLAND_DISPLAY "$program" "$@" 2>&- || status=$? ;;
    esac
    [[ $status == "$expected" ]] || fail "$* with standard error $redirection: status $status"
}
for redirection in full closed; do
    run 1 $redirection -b set1.fen          # "written as"
    run 1 $redirection /NOUI gone.fen       # a failure: 1 all the same
    run 2 $redirection /NOUI notes.txt      # its own status, above 1
    run 0 $redirection -b -q set1.fen       # nothing to say
    run 0 $redirection /NOUI set1.fen
done
[[ $(ls -A) == $'SET1.PGN\nset1.fen' ]] || fail "left: $(ls -A)"

strace=$(command -v strace) || skip "strace is not installed"
for closed in 0 1 2; do
    # The shell closes the descriptor just before it becomes the program.
    env -u DISPLAY -u WAYLAND_DISPLAY "$strace" -f -qq -o "$work/trace" -e trace=open,openat \
        sh -c "exec \"\$0\" -b set1.fen $closed>&-" "$program" >/dev/null 2>&1 || true
    # What the program opens once its start has put the null device in place.
    taken=$(awk 'started && / = [012]$/; /"\/dev\/null"/ { started = 1 }' "$work/trace")
    grep -q '"/dev/null"' "$work/trace" || fail "descriptor $closed closed: no null device opened"
    [[ -z $taken ]] || fail "descriptor $closed closed, and taken by: $taken"
    rm "$work/trace"
done
echo "PASS"
