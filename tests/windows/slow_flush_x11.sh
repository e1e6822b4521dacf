#!/usr/bin/env bash
# kestrov.exe's window under Wine while its output's flush to disk is held
# for 30 s (by strace, as on a slow USB stick or a network share): the window
# keeps answering (Exit turns red under the pointer), and Esc takes it off
# the screen at once, the flush still held. Once the flush returns (no call
# can break off a flush the system holds) the process ends, its run joined,
# leaving the old .PGN as it was and no temporary.
#
# Under Wine, FlushFileBuffers is an fsync() made by the calling thread of
# the program's own process, so strace holds it there.
#
# Usage: slow_flush_x11.sh WINE_RUN PREFIX KESTROV_EXE
# PREFIX is the window test's own (see window_x11.sh).
set -euo pipefail

wine_run=$1
prefix=$2
program=$3

source "$(dirname "${BASH_SOURCE[0]}")/../support/test-lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../support/x11.sh"

for tool in Xvfb xdotool xwininfo import; do
    command -v "$tool" >/dev/null || fail "$tool is missing (see scripts/packages-test.txt)"
done
if ! command -v strace >/dev/null; then
    echo "SKIP: strace is not installed"
    exit 77
fi

# One window test at a time per prefix, even from two ctest runs at once.
exec {lock}>"$prefix.lock"
flock "$lock"

make_scratch
at_exit "$wine_run" "$prefix" --stop

start_xvfb
export KESTROV_WINE_DISPLAY=1
# A Wine server of another display cannot open windows on this one. The new
# one and Wine's services start here, outside strace, so that the held flush
# is the program's (the desktop's explorer.exe, started with the first
# window, is traced too, and flushes nothing).
"$wine_run" "$prefix" --stop
"$wine_run" "$prefix" cmd /c exit 0 || fail "Wine did not start in $prefix"

cp "$(dirname "${BASH_SOURCE[0]}")/../../examples/studies.fen" "$work/given.fen"
printf 'old output' >"$work/GIVEN.PGN"

# The program converts the file it is given in its window; its first flush is
# held for longer than the test waits for anything.
(cd "$work" && exec strace -f -qq -o /dev/null -e trace=fsync -e inject=fsync:delay_enter=30000000:when=1 \
    "$wine_run" "$prefix" "$program" given.fen) >"$work/kestrov.log" 2>&1 &
strace_pid=$!
pids+=("$strace_pid")

eventually xdotool search --onlyvisible --name '^Kestrov$' >"$work/window" ||
    fail "no window titled Kestrov on $DISPLAY: $(cat "$work/kestrov.log" "$work/xvfb.log")"
window=$(head -1 "$work/window")

# The program's process: the one below strace that Wine names after the
# program (its command line starts with it; wine-run's names it later).
descendants() { # pid: its children, theirs, ...
    local child
    for child in $(pgrep -P "$1"); do
        echo "$child"
        descendants "$child"
    done
}
find_program() {
    local pid name
    for pid in $(descendants "$strace_pid"); do
        name=$(head -z -n 1 "/proc/$pid/cmdline" 2>/dev/null | tr -d '\0')
        if [[ $name == "$program" ]]; then
            kestrov_pid=$pid
            return 0
        fi
    done
    return 1
}
eventually find_program || fail "no kestrov.exe process below strace: $(ps -o pid,args --ppid "$strace_pid")"

in_flush() { # a thread of the program is inside fsync (74 on x86-64)
    grep -qs '^74 ' /proc/"$kestrov_pid"/task/*/syscall
}
EVENTUALLY_SECONDS=20 eventually in_flush || fail "the program never reached its flush"

# The window answers while the flush is held: "Exit" turns red under the
# pointer. A window that waits for the flush turns red only once it returns.
read -r left top < <(xwininfo -id "$window" | awk -F': *' '/Absolute upper-left X/ {x=$2} /Absolute upper-left Y/ {y=$2} END {print x, y}')
xdotool mousemove "$((left + 309))" "$((top + 26))" mousemove "$((left + 311))" "$((top + 26))"
EVENTUALLY_SECONDS=20 eventually pixel_is "$((left + 289))" "$((top + 19))" '#FF0000' ||
    fail "the window did not answer the pointer during the flush"
in_flush || fail "the window answered the pointer only once its flush had returned"

# Esc ends the program before the flush returns: the window leaves the screen
# at once. The process lasts until the held flush returns, as it would on a
# slow disk, its run joined. (Without a window manager, Wine waits 2 s for
# one before it takes a window off the screen.)
xdotool windowfocus --sync "$window" key Escape
window_gone() {
    ! xdotool search --onlyvisible --name '^Kestrov$' >/dev/null
}
EVENTUALLY_SECONDS=20 eventually window_gone || fail "Esc left the window on the screen during the flush"
in_flush || fail "the flush had returned when the window left: Esc waited for it, or it was not held"

# Ending strace lets the flush return (its tracee goes on at once); then the
# process ends, and the temporary goes.
kill -KILL "$strace_pid"
wait "$strace_pid" 2>/dev/null || true
process_gone() {
    [[ ! -e /proc/$kestrov_pid ]]
}
eventually process_gone || fail "the program did not end once its flush returned"
[[ $(cat "$work/GIVEN.PGN") == "old output" ]] || fail "the old .PGN was replaced: $(cat "$work/GIVEN.PGN")"
leftovers=$(cd "$work" && ls -A | grep -v -x -e GIVEN.PGN -e given.fen -e display -e '.*\.log' -e window || true)
[[ -z $leftovers ]] || fail "left behind: $leftovers"
echo "PASS"
