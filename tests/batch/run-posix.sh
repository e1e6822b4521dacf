#!/usr/bin/env bash
# Runs the POSIX program with a command line split as a shell splits it, and
# without a display, so that messages go to standard error. Nor has it a
# runtime folder (XDG_RUNTIME_DIR), and its temporary folder is the case's
# folder, so that anything it leaves behind there fails the case.
#
# Usage: run-posix.sh PROGRAM COMMAND_LINE
program=$1
eval "set -- $2"
exec env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u XDG_RUNTIME_DIR TMPDIR="$PWD" "$program" "$@"
