#!/usr/bin/env bash
# Runs a Windows program under Wine with an exact command line, through the
# launcher (Wine would re-quote separate arguments), and returns its status.
#
# Usage: run-launched.sh WINE_RUN PREFIX LAUNCHER PROGRAM COMMAND_LINE
# Without a display (see wine-run).
set -euo pipefail
wine_run=$1
prefix=$2
launcher=$3
export KESTROV_LAUNCH_PROGRAM=$4
export KESTROV_LAUNCH_COMMAND_LINE=$5
exec "$wine_run" "$prefix" "$launcher"
