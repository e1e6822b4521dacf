#!/usr/bin/env bash
# Kestrov as a screen reader finds it, through AT-SPI: the window, the Exit
# button and its Press action, the progress display and its changes. Runs
# the program on its own Xvfb and a private D-Bus session, whose
# accessibility bus (at-spi-bus-launcher) D-Bus starts on the first request;
# read_accessibility.py does the reading. Skipped (status 77) without the
# tools.
#
# Usage: x11_accessibility.sh KESTROV
set -euo pipefail

program=$(realpath "$1")
here="$(dirname "${BASH_SOURCE[0]}")"

source "$here/../support/x11.sh"

skip() {
    echo "SKIP: $* (see scripts/packages-test.txt)"
    exit 77
}
fail() {
    echo "FAIL: $*"
    exit 1
}
for tool in Xvfb xdotool xwininfo dbus-run-session; do
    command -v "$tool" >/dev/null || skip "$tool is missing"
done
# The accessibility bus, as the session bus starts it.
launcher=$(sed -n 's/^Exec=//p' /usr/share/dbus-1/services/org.a11y.Bus.service 2>/dev/null || true)
[[ -n $launcher && -x ${launcher%% *} ]] || skip "at-spi-bus-launcher (at-spi2-core) is missing"
# The system's Python, which has the Debian package's pyatspi.
python=""
for candidate in /usr/bin/python3 python3; do
    if "$candidate" -c 'import pyatspi' 2>/dev/null; then
        python=$candidate
        break
    fi
done
[[ -n $python ]] || skip "no Python with pyatspi (python3-pyatspi)"

work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    rm -rf "$work"
}
trap cleanup EXIT

start_xvfb
export QT_QPA_PLATFORM=xcb
# Qt takes part in AT-SPI without a desktop that asks for it.
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
# Whatever the buses, the reader or the toolkit would keep goes with the run.
export XDG_RUNTIME_DIR="$work/runtime" HOME="$work/home" GSETTINGS_BACKEND=memory
mkdir -m 700 "$XDG_RUNTIME_DIR" "$HOME"
mkdir "$work/files"

# The buses' own chatter goes to the log, shown only when the test fails.
dbus-run-session -- "$python" "$here/read_accessibility.py" "$program" "$work/files" >"$work/log" 2>&1 ||
    fail "$(cat "$work/log")"
echo "PASS"
