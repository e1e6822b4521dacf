# Kestrov — what the shell tests share: failing, waiting for a condition, a
# scratch folder and the clean-up at exit. Sourced by bash scripts:
#
#   source "$(dirname "${BASH_SOURCE[0]}")/../support/test-lib.sh"
#
# Sourcing it sets the EXIT trap. A test adds to the clean-up with at_exit,
# and the processes it starts to `pids`, which end first; it sets no trap of
# its own.

# Processes the test started, ended at exit.
pids=()
# Commands run at exit, the last one added first.
exit_commands=()

# Ends the test as failed, saying why.
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# Ends the test as skipped (the tests' SKIP_RETURN_CODE), saying why.
skip() {
    echo "SKIP: $*"
    exit 77
}

# Runs COMMAND every 0.1 s until it succeeds, for up to EVENTUALLY_SECONDS (60
# by default: a limit for a slow, busy machine, not a pace); false when it
# never does.
#   eventually COMMAND ARGS...
eventually() {
    local tries=$((${EVENTUALLY_SECONDS:-60} * 10)) try
    for ((try = 0; try < tries; try++)); do
        "$@" && return 0
        sleep 0.1
    done
    return 1
}

# Makes the test's scratch folder, `work`, removed at exit with everything in
# it: a new folder from mktemp, inside PARENT when given (a build folder, for
# files too large for a small /tmp).
#   make_scratch [PARENT]
make_scratch() {
    if (($#)); then
        work=$(mktemp -d "$1/scratch.XXXXXX")
    else
        work=$(mktemp -d)
    fi
}

# Runs a command at exit, after the test's processes are ended and before its
# scratch folder goes.
#   at_exit COMMAND ARGS...
at_exit() {
    local command
    printf -v command '%q ' "$@"
    exit_commands=("$command" "${exit_commands[@]}")
}

test_lib_clean_up() {
    local pid command
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    for command in "${exit_commands[@]}"; do
        eval "$command" || true
    done
    if [[ -n ${work:-} ]]; then
        chmod -R u+w "$work" 2>/dev/null || true
        rm -rf "$work"
    fi
}
trap test_lib_clean_up EXIT
