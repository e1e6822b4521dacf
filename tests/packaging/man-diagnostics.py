#!/usr/bin/env python3
"""Every message the program writes is in the manual page's DIAGNOSTICS.

Collects the texts of the messages from the sources of the program (its
string literals that hold prose, in the files that make messages, without
the --help and --version texts and the PGN it writes), splits them where a
value is put in, and looks each piece up in the DIAGNOSTICS section of the
manual page as mandoc formats it.

Usage: man-diagnostics.py SOURCE_ROOT MANUAL_PAGE
"""
import glob
import os
import re
import subprocess
import sys

root, page = sys.argv[1], sys.argv[2]

# The files that make the program's messages (the Windows ones have their
# own README.txt).
sources = sorted(glob.glob(os.path.join(root, "app", "*.cpp")) +
                 glob.glob(os.path.join(root, "run", "*.cpp")) +
                 glob.glob(os.path.join(root, "platform", "posix", "*.cpp")))
# Texts in those files that are no message: a menu item, an exception's
# name that is never shown.
not_messages = {"Standard PGN for other programs", "output text"}

literal = re.compile(r'"((?:[^"\\\n]|\\.)*)"')


def texts(path):
    with open(path, encoding="utf-8") as file:
        code = file.read()
    code = re.sub(r"//[^\n]*", "", code)
    code = re.sub(r"/\*.*?\*/", "", code, flags=re.S)
    code = re.sub(r"#include[^\n]*", "", code)
    # The --help and --version texts are checked against the manual by man
    # itself: they are the OPTIONS section.
    code = re.sub(r"std::string (UsageText|VersionText)\(\) \{.*?\n\}\n", "", code, flags=re.S)
    for match in re.finditer(r'"(?:[^"\\\n]|\\.)*"(?:\s*"(?:[^"\\\n]|\\.)*")*', code):
        yield "".join(literal.findall(match.group(0)))


def pieces(text):
    if "\\r\\n" in text:  # a PGN record, not a message
        return
    for piece in re.split(r"%s|\\n|\\t", text):
        piece = piece.replace('\\"', '"').replace("\\\\", "\\").strip(" '(:")
        if re.search(r"[A-Za-z]{2,} [A-Za-z]{2,}", piece) and piece not in not_messages:
            yield " ".join(piece.split())


manual = subprocess.run(["mandoc", "-Tascii", page], check=True, capture_output=True,
                        text=True).stdout
manual = re.sub(r".\x08", "", manual)  # bold and underlining
section = re.search(r"^DIAGNOSTICS\n(.*?)^\S", manual, flags=re.S | re.M)
if not section:
    sys.exit("FAIL: the manual page has no DIAGNOSTICS section")
diagnostics = " ".join(section.group(1).split())

missing = []
count = 0
for path in sources:
    for text in texts(path):
        for piece in pieces(text):
            count += 1
            if piece not in diagnostics:
                missing.append(f"{os.path.relpath(path, root)}: {piece}")
if count < 20:
    sys.exit(f"FAIL: only {count} message texts found in the sources; the collection is broken")
if missing:
    sys.exit("FAIL: messages the manual page's DIAGNOSTICS does not hold:\n" + "\n".join(missing))
print(f"PASS: {count} message texts, each in DIAGNOSTICS")
