#!/usr/bin/env bash
# Runs the POSIX program with a command line split as a shell splits it, and
# without a display, so that messages go to standard error.
#
# Usage: run-posix.sh PROGRAM COMMAND_LINE
program=$1
eval "set -- $2"
exec env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program" "$@"
