#!/usr/bin/env python3
"""Types command lines into Windows' cmd under Wine on a terminal (a pty), as
a person types them into a console, and prints what the console showed for
each and the status cmd read back (%ERRORLEVEL%).

Usage: typed_console.py WINE_RUN PREFIX FOLDER LINE...

Each LINE is typed as it stands; a LINE starting with "^C once FILE|" types
the rest, waits until FILE exists (made by whatever the test watches the
program with), then presses Ctrl+C. Wine's cmd ends on a Ctrl+C that comes
while a program runs (Windows' own carries on): such a line is the last one,
and "=== cmd ended" follows it when cmd did. The console's output
is printed per line as

    === LINE
    <what showed after it, terminal sequences removed>
    === status N

A line counts as done when cmd has printed the status after it: waits are
on the console's output, bounded only by a limit for a stuck program.
"""

import os
import pty
import re
import select
import sys
import termios
import time

LIMIT = int(os.environ.get("TYPED_LIMIT", "240"))  # seconds, for a line that never ends
SEQUENCE = re.compile(rb"\x1b\[[0-9;?]*[A-Za-z]|\x1b\][^\x07]*\x07")


def main():
    wine_run, prefix, folder, *lines = sys.argv[1:]
    os.chdir(folder)
    os.environ["KESTROV_WINE_TERMINAL"] = "1"
    pid, terminal = pty.fork()
    if pid == 0:
        os.execvp(wine_run, [wine_run, prefix, "cmd"])
    seen = b""

    def wait_for(pattern, since, ended=None):
        nonlocal seen
        deadline = time.monotonic() + LIMIT
        while True:
            found = pattern.search(seen, since)
            if found:
                return found
            left = deadline - time.monotonic()
            if left <= 0:
                sys.stdout.write(SEQUENCE.sub(b"", seen[since:]).decode(errors="replace"))
                sys.exit(f"typed_console: no {pattern.pattern!r} within {LIMIT} s")
            ready, _, _ = select.select([terminal], [], [], left)
            if ready:
                try:
                    seen += os.read(terminal, 65536)
                except OSError:
                    if ended:
                        ended(since)
                    sys.exit("typed_console: cmd ended")

    # cmd's prompt, "Z:\\folder>", once the console reads the terminal key by
    # key: before that the terminal itself would take the typed line.
    def wait_for_prompt(since):
        found = wait_for(prompt, since)
        deadline = time.monotonic() + LIMIT
        while termios.tcgetattr(terminal)[3] & termios.ICANON:
            if time.monotonic() > deadline:
                sys.exit("typed_console: the console never read the terminal key by key")
            time.sleep(0.05)
        return found.end()

    prompt = re.compile(rb"[A-Z]:\\[^\r\n>]*>")
    since = wait_for_prompt(0)
    def cmd_ended(since):
        print(f"=== {line}")
        print(SEQUENCE.sub(b"", seen[since:]).replace(b"\r", b"").decode(errors="replace"))
        print("=== cmd ended", flush=True)
        sys.exit(0)

    for number, line in enumerate(lines):
        interrupt_once = None
        if line.startswith("^C once "):
            interrupt_once, line = line[len("^C once "):].split("|", 1)
        os.write(terminal, line.encode() + b"\r")
        if interrupt_once is not None:
            deadline = time.monotonic() + LIMIT
            while not os.path.exists(interrupt_once):
                if time.monotonic() > deadline:
                    sys.exit(f"typed_console: no {interrupt_once} within {LIMIT} s")
                time.sleep(0.05)
            os.write(terminal, b"\x03")
            ended = cmd_ended
        else:
            ended = None
        # The typed line echoes the percent signs; only cmd's answer has digits.
        marker = f"echo @@{number}@@%ERRORLEVEL%@@"
        os.write(terminal, marker.encode() + b"\r")
        found = wait_for(re.compile(rb"@@%d@@(-?[0-9]+)@@" % number), since, ended)
        shown = SEQUENCE.sub(b"", seen[since:found.start()]).replace(b"\r", b"")
        shown = shown.replace(marker.encode(), b"")
        print(f"=== {line}")
        print(shown.decode(errors="replace").strip("\n"))
        print(f"=== status {int(found.group(1))}", flush=True)
        since = wait_for_prompt(found.end())
    os.write(terminal, b"exit\r")
    os.waitpid(pid, 0)


main()
