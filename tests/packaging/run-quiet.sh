#!/usr/bin/env bash
# Runs a checking tool and fails when it exits non-zero or says anything.
#   run-quiet.sh [--stdout-ok] [--optional] TOOL ARGS...
# --stdout-ok: the tool's standard output is its product (a rendered page,
#              say); only standard error must stay empty.
# --optional:  a missing tool skips the test (status 77) instead of failing it.
source "$(dirname "${BASH_SOURCE[0]}")/../support/test-lib.sh"

stdout_ok=false
optional=false
while :; do
    case "$1" in
    --stdout-ok) stdout_ok=true; shift ;;
    --optional) optional=true; shift ;;
    *) break ;;
    esac
done

if ! command -v "$1" >/dev/null 2>&1; then
    if $optional; then
        echo "skipped: $1 is not installed"
        exit 77
    fi
    echo "$1 is not installed; scripts/packages-test.txt lists the package that has it"
    exit 1
fi

make_scratch
out=$work/stdout
err=$work/stderr

"$@" >"$out" 2>"$err"
status=$?

failed=false
if [ "$status" -ne 0 ]; then
    echo "$1 exited with status $status"
    failed=true
fi
if [ -s "$err" ]; then
    echo "$1 wrote to standard error:"
    cat "$err"
    failed=true
fi
if ! $stdout_ok && [ -s "$out" ]; then
    echo "$1 reported:"
    cat "$out"
    failed=true
fi
if $failed; then
    exit 1
fi
echo "$1: no findings"
