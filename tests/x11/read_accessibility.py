"""Kestrov as a screen reader finds it through AT-SPI.

Run by x11_accessibility.sh inside a private D-Bus session, on a private X
display. Starts the program in WORK, reads its window, Exit button and
progress display, converts a file chosen from the keyboard while listening
for the progress display's changes, then presses Exit through AT-SPI and
sees the program end.

Usage: read_accessibility.py KESTROV WORK
"""

import os
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

WAIT_SECONDS = 20
INPUT = b'[Event "Study 1"]\r\n[White "Mate in 2"]\r\n8/8/8/8/8/8/6k1/4K2R\r\n'
OUTPUT = (b'[Event "Study 1"]\r\n[White "White to move"]\r\n'
          b'[FEN "8/8/8/8/8/8/6k1/4K2R w"]\r\n*\r\n')


def fail(message):
    print(f"FAIL: {message}", file=sys.stderr)
    sys.exit(1)


def wait_for(what, found):
    """Runs the main loop (so that events arrive) until found() gives a
    value, and returns it; fails after WAIT_SECONDS."""
    context = GLib.MainContext.default()
    wake = GLib.timeout_add(100, lambda: True)  # a look at found() now and then
    deadline = time.monotonic() + WAIT_SECONDS
    try:
        while time.monotonic() < deadline:
            value = found()
            if value:
                return value
            context.iteration(True)
    finally:
        GLib.source_remove(wake)
    fail(f"no {what} within {WAIT_SECONDS} s")


def application(pid):
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.get_process_id() == pid and app.childCount > 0:
            return app
    return None


def children(accessible):
    return [accessible.getChildAtIndex(i) for i in range(accessible.childCount)]


def actions(accessible):
    action = accessible.queryAction()
    return [action.getName(i) for i in range(action.nActions)]


def describe(accessible):
    return f"{accessible.getRoleName()} {accessible.name!r}"


def expect(condition, message):
    if not condition:
        fail(message)


def main():
    program, work = sys.argv[1], sys.argv[2]

    # Listening before the program starts: Qt asks for the listeners once it
    # has joined the bus, and tells only of events someone listens to.
    events = []
    pyatspi.Registry.registerEventListener(
        events.append,
        "object:property-change:accessible-name")

    kestrov = subprocess.Popen([program], cwd=work)
    try:
        check(kestrov, work, events)
    finally:
        if kestrov.poll() is None:
            kestrov.kill()
            kestrov.wait()


def check(kestrov, work, events):
    app = wait_for("accessible Kestrov application", lambda: application(kestrov.pid))
    expect(app.name == "Kestrov", f"the application is named {app.name!r}")

    # The window: a frame named "Kestrov" that says what to do with it.
    windows = children(app)
    expect(len(windows) == 1, f"windows: {[describe(w) for w in windows]}")
    window = windows[0]
    expect(window.getRole() == pyatspi.ROLE_FRAME and window.name == "Kestrov",
           f"the window is {describe(window)}")
    expect("FEN" in window.description and "Enter" in window.description,
           f"the window's description: {window.description!r}")

    # Exit, a push button that can be pressed; the progress display, a
    # progress bar named by its text.
    labels = children(window)
    expect(len(labels) == 2, f"in the window: {[describe(c) for c in labels]}")
    exit_button, progress = labels
    expect(exit_button.getRole() == pyatspi.ROLE_PUSH_BUTTON and exit_button.name == "Exit",
           f"Exit is {describe(exit_button)}")
    expect("Press" in actions(exit_button), f"Exit's actions: {actions(exit_button)}")
    expect(progress.getRole() == pyatspi.ROLE_PROGRESS_BAR and progress.name == "0%",
           f"the progress display is {describe(progress)}")
    # It offers no action: none that it could perform. (Qt gives any object
    # with a value Increase and Decrease, which report success and do nothing.)
    try:
        offered = actions(progress)
    except NotImplementedError:
        offered = []
    expect(offered == [], f"the progress display offers {offered}")

    # A file chosen from the keyboard: Enter opens the chooser (a dialog of
    # the same application), the typed name and Enter convert it. The
    # progress display tells of its new text.
    path = os.path.join(work, "set1.fen")
    with open(path, "wb") as file:
        file.write(INPUT)
    window_id = subprocess.run(
        ["xdotool", "search", "--onlyvisible", "--name", "^Kestrov$"],
        check=True, capture_output=True, text=True).stdout.split()[0]
    subprocess.run(["xdotool", "windowfocus", "--sync", window_id, "key", "Return"], check=True)
    chooser = wait_for("file chooser", lambda: next(
        (w for w in children(app) if w.getRole() == pyatspi.ROLE_DIALOG), None))
    expect(chooser.name == "Open", f"the chooser is {describe(chooser)}")
    subprocess.run(["xdotool", "type", "--delay", "10", path], check=True)
    subprocess.run(["xdotool", "key", "Return"], check=True)

    # Qt's events carry no new name: the reader asks for it.
    def told(kind):
        return any(e.type == kind and e.source == progress for e in events)

    wait_for("name change of the progress display",
             lambda: told("object:property-change:accessible-name"))
    wait_for("progress display reading \"100 %\"", lambda: progress.name == "100 %")
    # "100 %" is all read; the file is named once it is on the disk.
    output = os.path.join(work, "SET1.PGN")
    wait_for("SET1.PGN", lambda: os.path.exists(output))
    with open(output, "rb") as file:
        written = file.read()
    expect(written == OUTPUT, f"SET1.PGN holds {written!r}")
    expect(kestrov.poll() is None, "the program ended after the conversion")

    # Pressing Exit through AT-SPI ends the program, as a click does. The
    # program may end before its answer to the press reaches the reader.
    index = actions(exit_button).index("Press")
    try:
        expect(exit_button.queryAction().doAction(index), "Exit refused the press")
    except GLib.Error:
        pass  # no answer: the program has ended, or will be seen not to
    try:
        status = kestrov.wait(timeout=WAIT_SECONDS)
    except subprocess.TimeoutExpired:
        fail("pressing Exit through AT-SPI did not end the program")
    expect(status == 0, f"pressing Exit ended the program with status {status}")


if __name__ == "__main__":
    main()
    print("PASS")
