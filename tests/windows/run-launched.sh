#!/usr/bin/env bash
# Runs a Windows program under Wine with an exact command line, through the
# launcher (Wine would re-quote separate arguments), and returns its status.
#
# Usage: run-launched.sh WINE_RUN PREFIX LAUNCHER PROGRAM COMMAND_LINE
# Without a display unless KESTROV_KEEP_DISPLAY is set.
set -euo pipefail
wine_run=$1
prefix=$2
launcher=$3
export KESTROV_LAUNCH_PROGRAM=$4
export KESTROV_LAUNCH_COMMAND_LINE=$5
if [[ -z ${KESTROV_KEEP_DISPLAY:-} ]]; then
    unset DISPLAY WAYLAND_DISPLAY
fi
exec "$wine_run" "$prefix" "$launcher"
