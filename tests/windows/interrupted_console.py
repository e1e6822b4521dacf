#!/usr/bin/env python3
"""Types a command line at a prompt on a terminal (a pty), as a person does,
and presses Ctrl+C while the run it starts reads a FIFO that this script
feeds.

Usage: interrupted_console.py [--committed TARGET] FOLDER FIFO INPUT PROMPT LINE -- COMMAND...

COMMAND (a shell, or cmd under Wine) runs on the terminal in FOLDER;
PROMPT is a regular expression for its prompt. Once the prompt shows and
the terminal is read key by key, LINE is typed, and INPUT's bytes go into
FIFO. Prints what the terminal showed after Ctrl+C, terminal sequences
removed, then "=== prompt" when the prompt came back, or "=== ended" when
every program on the terminal ended first (Wine's cmd ends on a Ctrl+C that
comes while a program runs; Windows' own carries on).

Without --committed, Ctrl+C comes while the run writes: FIFO stays open, so
the run cannot end by itself, and the key is pressed once its temporary
file has appeared in FOLDER.

With --committed, Ctrl+C comes once the run has put its output in place of
TARGET (a path in FOLDER), and before it has returned. Once the run has
opened FIFO, strace attaches to the terminal's foreground program (the
run's process), and holds the first flush of TARGET, the one the program
makes right after its rename, on its way back; FIFO is then fed and closed,
so the run ends its input and commits. Ctrl+C is pressed once strace shows
that flush held, and strace lets it go once the program has answered the
key: its console-control thread has ended (or the program has). strace's
output is printed too, after "=== strace".

Waits are on the terminal's output, the FIFO's opening and strace's lines
(and, without --committed, on the temporary); a limit only ends a run that
never gets there.
"""

import glob
import os
import pty
import queue
import re
import select
import subprocess
import sys
import termios
import threading
import time

LIMIT = 120  # seconds, for a run that never gets where it is waited for
SEQUENCE = re.compile(rb"\x1b\[[0-9;?]*[A-Za-z]|\x1b\][^\x07]*\x07")


def fail(message, seen=b""):
    text = SEQUENCE.sub(b"", seen).replace(b"\r", b"").decode(errors="replace")
    sys.exit(f"interrupted_console: {message}; the terminal showed:\n{text}")


def in_thread(work):
    """Runs `work` on a thread of its own, which the program does not wait
    for at its end (a FIFO's opening that never returns, say)."""
    thread = threading.Thread(target=work, daemon=True)
    thread.start()
    return thread


class Strace:
    """strace attached to a running process and its threads, holding the
    first flush of `target` on its way back; its lines come through a
    queue as it prints them."""

    def __init__(self, pid, target):
        self.lines = queue.Queue()
        self.shown = []
        self.process = subprocess.Popen(
            ["strace", "-f", "-y", "-p", str(pid), "-P", target, "-e", "trace=fsync",
             "-e", f"inject=fsync:delay_exit={LIMIT * 1000000}:when=1"],
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)

        def read():
            for line in self.process.stderr:
                self.lines.put(line.decode(errors="replace").rstrip("\n"))
            self.lines.put(None)

        in_thread(read)

    def wait_for(self, found, what):
        """Reads strace's lines until `found` takes one; fails at its end."""
        deadline = time.monotonic() + LIMIT
        while True:
            try:
                line = self.lines.get(timeout=max(0, deadline - time.monotonic()))
            except queue.Empty:
                self.fail(f"strace showed no {what} within {LIMIT} s")
            if line is None:
                self.fail(f"strace ended before it showed {what}")
            self.shown.append(line)
            result = found(line)
            if result:
                return result

    def fail(self, message):
        self.end()
        sys.exit(f"interrupted_console: {message}; strace showed:\n" + "\n".join(self.shown))

    def end(self):
        """Lets the program go on at once: strace is killed, and the system
        detaches it. (Asked to end, strace would wait for a program that is
        ending while strace holds one of its threads.)"""
        if self.process.poll() is None:
            self.process.kill()
        self.process.wait()
        while (line := self.lines.get()) is not None:
            self.shown.append(line)


def main():
    arguments = sys.argv[1:]
    target = None
    if arguments[0] == "--committed":
        target = os.path.realpath(arguments[1])
        arguments = arguments[2:]
    separator = arguments.index("--")
    folder, fifo, input_path, prompt_text, line = arguments[:separator]
    command = arguments[separator + 1:]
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

    def feed(feeding, close):
        with open(input_path, "rb") as source:
            data = memoryview(source.read())
        while data:
            data = data[os.write(feeding, data):]
        if close:
            os.close(feeding)

    # The terminal's output is read on this thread alone; while another
    # waits, it keeps being read, so that the program never waits to write.
    def reading_terminal(until):
        while not until.is_set():
            read(0.05)

    wait_for_prompt(0)
    strace = None
    if target is None:
        # Opened for reading and writing, so that neither side waits for
        # the other to open it; held open until the end.
        feeding = os.open(fifo, os.O_RDWR)
        in_thread(lambda: feed(feeding, close=False))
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
    else:
        typed = len(seen)
        os.write(terminal, line.encode() + b"\r")
        # Opened for writing alone, the FIFO's opening returns once the run
        # has opened its input: the run's process is the terminal's
        # foreground program then.
        opened = []
        stop_reading = threading.Event()
        reader = in_thread(lambda: reading_terminal(stop_reading))
        in_thread(lambda: opened.append(os.open(fifo, os.O_WRONLY))).join(LIMIT)
        stop_reading.set()
        reader.join()
        if not opened:
            fail(f"the run did not open its input within {LIMIT} s", seen)
        program = os.tcgetpgrp(terminal)
        strace = Strace(program, target)
        stop_reading = threading.Event()
        reader = in_thread(lambda: reading_terminal(stop_reading))
        attachment = strace.wait_for(lambda text: text.startswith("strace: ") and text,
                                     "its attachment")
        if "attached" not in attachment:
            strace.end()
            # Where the system lets no program trace another that is not
            # its child (Yama's ptrace_scope), the moment cannot be held.
            print(f"SKIP: strace cannot attach to the program: {attachment}", flush=True)
            sys.exit(77)
        in_thread(lambda: feed(opened[0], close=True))
        held = re.compile(r"^(?:\[pid +(\d+)\] )?fsync\(\d+<" + re.escape(target) + r">\)")
        held_thread = strace.wait_for(held.match, "the flush after the rename").group(1)
        stop_reading.set()
        reader.join()
    since = len(seen)
    os.write(terminal, b"\x03")
    if strace is not None:
        # The program answers Ctrl+C on a thread of its own (Wine makes one
        # for it, as Windows does); once that thread has ended, or the
        # program has, the flush may return.
        interrupted = re.compile(r"^(?:\[pid +\d+\] )?--- SIGINT ")
        attached = re.compile(r"^strace: Process (\d+) attached$")
        exited = re.compile(r"^(?:\[pid +(\d+)\] )?\+\+\+ (?:exited with|killed by) ")
        answering = {held_thread or str(program)}
        signalled = []

        def answered(text):
            if interrupted.match(text):
                signalled.append(text)
            if signalled and (found := attached.match(text)):
                answering.add(found.group(1))
            found = exited.match(text)
            return found and (found.group(1) is None or found.group(1) in answering)

        stop_reading = threading.Event()
        reader = in_thread(lambda: reading_terminal(stop_reading))
        strace.wait_for(answered, "the program's answer to Ctrl+C")
        stop_reading.set()
        reader.join()
        strace.end()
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
    if strace is not None:
        print("=== strace\n" + "\n".join(strace.shown), flush=True)
    if not ended:
        try:
            os.write(terminal, b"exit\r")
        except OSError:
            pass  # cmd ended after its prompt came back
    os.close(terminal)
    os.waitpid(pid, 0)
    if target is None:
        os.close(feeding)


main()
