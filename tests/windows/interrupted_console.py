#!/usr/bin/env python3
"""Types a command line at a prompt on a terminal (a pty), as a person does,
and presses Ctrl+C while the run it starts is writing its output: the run
reads a FIFO that this script feeds and holds open, so it cannot end by
itself, and Ctrl+C comes once its temporary file has appeared in FOLDER.

Usage: interrupted_console.py FOLDER FIFO INPUT PROMPT LINE -- COMMAND...

COMMAND (a shell, or cmd under Wine) runs on the terminal in FOLDER;
PROMPT is a regular expression for its prompt. Once the prompt shows and
the terminal is read key by key, LINE is typed; INPUT's bytes go into FIFO,
which stays open. Prints what the terminal showed after Ctrl+C, terminal
sequences removed, then "=== prompt" when the prompt came back, or
"=== ended" when every program on the terminal ended first (Wine's cmd ends
on a Ctrl+C that comes while a program runs; Windows' own carries on).
Waits are on the terminal's output and on the temporary; a limit only ends
a run that never gets there.
"""

import glob
import os
import pty
import re
import select
import sys
import termios
import threading
import time

LIMIT = 120  # seconds, for a run that never gets where it is waited for
SEQUENCE = re.compile(rb"\x1b\[[0-9;?]*[A-Za-z]|\x1b\][^\x07]*\x07")


def fail(message, seen=b""):
    text = SEQUENCE.sub(b"", seen).replace(b"\r", b"").decode(errors="replace")
    sys.exit(f"interrupted_console: {message}; the terminal showed:\n{text}")


def main():
    separator = sys.argv.index("--")
    folder, fifo, input_path, prompt_text, line = sys.argv[1:separator]
    command = sys.argv[separator + 1:]
    prompt = re.compile(prompt_text.encode())
    os.chdir(folder)
    pid, terminal = pty.fork()
    if pid == 0:
        os.execvp(command[0], command)
    seen = b""

    def read(timeout):
        """Reads what the terminal shows; False once every program left it."""
        nonlocal seen
        ready, _, _ = select.select([terminal], [], [], timeout)
        if ready:
            try:
                seen += os.read(terminal, 65536)
            except OSError:
                return False
        return True

    def wait_for_prompt(since):
        deadline = time.monotonic() + LIMIT
        while not prompt.search(seen, since):
            if time.monotonic() > deadline:
                fail(f"no prompt within {LIMIT} s", seen)
            if not read(deadline - time.monotonic()):
                fail("the terminal closed before the prompt showed", seen)
        # Typed before the prompt reads key by key, the line would go to
        # the terminal's own line editing.
        while termios.tcgetattr(terminal)[3] & termios.ICANON:
            if time.monotonic() > deadline:
                fail("the prompt never read the terminal key by key", seen)
            read(0.05)

    wait_for_prompt(0)
    # Opened for reading and writing, so that neither side waits for the
    # other to open it; held open until the end.
    feeding = os.open(fifo, os.O_RDWR)

    def feed():
        with open(input_path, "rb") as source:
            data = memoryview(source.read())
        while data:
            data = data[os.write(feeding, data):]

    threading.Thread(target=feed, daemon=True).start()
    typed = len(seen)
    os.write(terminal, line.encode() + b"\r")
    deadline = time.monotonic() + LIMIT
    while not glob.glob(os.path.join(glob.escape(folder), ".kestrov-*.tmp")):
        if time.monotonic() > deadline:
            fail(f"the run wrote no temporary within {LIMIT} s", seen)
        if not read(0.05):
            fail("the terminal closed before the run wrote", seen)
        if prompt.search(seen, typed):
            fail("the prompt came back before the run wrote", seen)
    since = len(seen)
    os.write(terminal, b"\x03")
    deadline = time.monotonic() + LIMIT
    ended = False
    while not prompt.search(seen, since):
        if time.monotonic() > deadline:
            fail(f"the run went on for {LIMIT} s after Ctrl+C", seen[since:])
        if not read(deadline - time.monotonic()):
            ended = True
            break
    shown = SEQUENCE.sub(b"", seen[since:]).replace(b"\r", b"")
    print(shown.decode(errors="replace"))
    print("=== ended" if ended else "=== prompt", flush=True)
    if not ended:
        try:
            os.write(terminal, b"exit\r")
        except OSError:
            pass  # cmd ended after its prompt came back
    os.close(terminal)
    os.waitpid(pid, 0)
    os.close(feeding)


main()
