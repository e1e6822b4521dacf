#!/usr/bin/env bash
# The window while its output's flush to disk is held for 30 s (by strace, as
# on a slow USB stick): it keeps answering (Exit turns red under the
# pointer), and Esc ends the program, the flush still held: the window goes
# at once, the process once the flush returns (no call can break off a
# flush the system holds), leaving the old .PGN as it was and no temporary.
#
# Usage: x11_slow_flush.sh KESTROV
set -euo pipefail

program=$1

source "$(dirname "${BASH_SOURCE[0]}")/../support/test-lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../support/x11.sh"

for tool in Xvfb xdotool xwininfo import; do
    command -v "$tool" >/dev/null || fail "$tool is missing (see scripts/packages-test.txt)"
done
if ! command -v strace >/dev/null; then
    echo "SKIP: strace is not installed"
    exit 77
fi

make_scratch
start_xvfb
export QT_QPA_PLATFORM=xcb
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"

cp "$(dirname "${BASH_SOURCE[0]}")/../../examples/studies.fen" "$work/given.fen"
printf 'old output' >"$work/GIVEN.PGN"

# The program converts the file it is given; its first flush is held for
# longer than the test waits for anything.
strace -f -qq -o /dev/null -e trace=fsync -e inject=fsync:delay_enter=30000000:when=1 \
    "$program" "$work/given.fen" >"$work/kestrov.log" 2>&1 &
strace_pid=$!
pids+=("$strace_pid")

eventually xdotool search --onlyvisible --name '^Kestrov$' >"$work/window" ||
    fail "no window titled Kestrov on $DISPLAY: $(cat "$work/kestrov.log" "$work/xvfb.log")"
window=$(head -1 "$work/window")
kestrov_pid=$(pgrep -P "$strace_pid")

in_flush() { # a thread of the program is inside fsync (system call 74)
    grep -qs '^74 ' /proc/"$kestrov_pid"/task/*/syscall
}
EVENTUALLY_SECONDS=20 eventually in_flush || fail "the program never reached its flush"

# The window answers while the flush is held.
read -r left top < <(xwininfo -id "$window" | awk -F': *' '/Absolute upper-left X/ {x=$2} /Absolute upper-left Y/ {y=$2} END {print x, y}')
xdotool mousemove "$((left + 309))" "$((top + 26))" mousemove "$((left + 311))" "$((top + 26))"
EVENTUALLY_SECONDS=20 eventually pixel_is "$((left + 289))" "$((top + 19))" '#FF0000' ||
    fail "the window did not answer the pointer during the flush"

# Esc ends it before the flush returns: the window goes at once. The process
# lasts until the held flush returns, as it would on a slow disk, its run
# joined; ending strace lets it go on.
xdotool windowfocus --sync "$window" key Escape
window_gone() {
    ! xdotool search --onlyvisible --name '^Kestrov$' >/dev/null
}
EVENTUALLY_SECONDS=20 eventually window_gone || fail "Esc left the window on the screen during the flush"
in_flush || fail "the flush returned early: the test proves nothing"
kill -KILL "$strace_pid" # its tracee goes on at once
wait "$strace_pid" || true
process_gone() {
    [[ ! -e /proc/$kestrov_pid ]]
}
eventually process_gone || fail "the program did not end once its flush returned"
[[ $(cat "$work/GIVEN.PGN") == "old output" ]] || fail "the old .PGN was replaced"
[[ $(ls -A "$work" | grep -v -e '^runtime$' -e '\.log$' -e '^window$' -e '^display$' | tr '\n' ' ') == "GIVEN.PGN given.fen " ]] ||
    fail "left behind: $(ls -A "$work")"
echo "PASS"
