#!/usr/bin/env bash
# The batch benchmark's options: a wrong one prints the usage and ends with
# status 2 before anything is measured; right ones are read as given (a
# baseline that cannot be run then ends it with status 1, still before
# anything is measured).
#
# Usage: options.sh BENCH_BATCH
set -euo pipefail
bench=$1
source "$(dirname "${BASH_SOURCE[0]}")/../tests/support/test-lib.sh"

missing=/nonexistent/kestrov
cases=(
    "2|--rounds 0"
    "2|--rounds 5x"
    "2|--startup-runs -3"
    "2|--rounds"
    "2|12ab"
    "2|0"
    "2|1 folder extra"
    "2|--bogus"
    "1|--rounds 3 --startup-runs 4 --baseline $missing 10"
    "1|--no-large --huge-line --baseline $missing 1000000000 folder"
)
for case in "${cases[@]}"; do
    want=${case%%|*}
    read -ra arguments <<<"${case#*|}"
    status=0
    said=$("$bench" "${arguments[@]}" 2>&1) || status=$?
    ((status == want)) || fail "bench_batch ${arguments[*]}: status $status, not $want: $said"
    if ((want == 2)); then
        [[ $said == usage:* ]] || fail "bench_batch ${arguments[*]} printed \"$said\""
    else
        [[ $said == "cannot run $missing" ]] || fail "bench_batch ${arguments[*]} printed \"$said\""
    fi
done
echo "PASS"
