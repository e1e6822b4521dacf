#!/usr/bin/env python3
"""What the README quotes exists: the files and folders it names and links
to are in the tree, the options it shows are the program's (its --help
text), the commands of its code blocks that start a script run one of the
tree, and every message it quotes is a text of the program (its sources) or
of the system (strerror).

Usage: readme-check.py SOURCE_ROOT PROGRAM [README]
"""
import glob
import os
import re
import subprocess
import sys

root, program = sys.argv[1], sys.argv[2]
readme_path = sys.argv[3] if len(sys.argv) > 3 else os.path.join(root, "README.md")
with open(readme_path, encoding="utf-8") as file:
    readme = file.read()
help_text = subprocess.run([program, "--help"], check=True, capture_output=True,
                           text=True).stdout
faults = []

# The quoted texts: inline code, and the lines of code blocks.
blocks = re.findall(r"^ *```[a-z]*\n(.*?)^ *```", readme, flags=re.S | re.M)
block_lines = [line for block in blocks for line in block.splitlines()]
prose = re.sub(r"^ *```[a-z]*\n.*?^ *```", "", readme, flags=re.S | re.M)
# Inline code may run over a line end.
inline = [" ".join(t.split()) for t in re.findall(r"`([^`]+)`", prose)]

# Files and folders of the tree.
top = {name for name in os.listdir(root) if not name.startswith(".")} | {".ci"}
def tree_path(text):
    first = text.split("/")[0]
    return "/" in text and first in top and not first.startswith("build")
def exists(path):
    path = path.rstrip("/").split("#")[0]
    return bool(glob.glob(os.path.join(root, path))) or os.path.exists(os.path.join(root, path))
# A .PGN is what the program writes, not a file of the tree.
paths = [t for t in inline if tree_path(t) and " " not in t and not t.endswith(".PGN")]
# In the code blocks: every word that names a file of the tree (a command,
# or a file it reads), comments aside.
words = [w.strip("\"'()$<>") for line in block_lines
         for w in re.split(r"(?:^|\s)#", line)[0].split()]
paths += [w for w in words if tree_path(w) and not w.endswith(".PGN")]
links = [l for l in re.findall(r"\]\(([^)#]+)(?:#[^)]*)?\)", readme) if "://" not in l]
for path in paths + links:
    if not exists(path):
        faults.append(f"the README names {path}, which is not in the tree")

# Options: each long option shown with the program is one of --help's, or
# an abbreviation of one; each short letter too. Qt's own options (after a
# single dash, such as -style) are the toolkit's.
long_options = set(re.findall(r"(?<![\w-])(--[a-z][a-z-]*)", help_text))
short_options = set(re.findall(r"^\s+-([a-zA-Z]),", help_text, flags=re.M))
toolkit = {"style", "platform", "display", "reverse"}
commands = [t for t in inline + block_lines if re.match(r"\s*kestrov(\.exe|\.com)?\s", t)]
# A long option quoted on its own (`--quiet`, `--format=standard`) is one
# too (a short one alone may be another program's, as apt-get's `-y`).
commands += ["kestrov " + t for t in inline if re.fullmatch(r"--[a-z][a-z-]*(=\S*)?", t)]
for command in commands:
    command = re.split(r"(?:^|\s)#", command)[0].split(" -- ")[0]  # a comment; after --, files
    for option in re.findall(r"(?<![\w-])(--[a-z][a-z-]*)", command):
        if not any(known.startswith(option) for known in long_options):
            faults.append(f"the README shows {option}, which --help does not list: {command}")
    for letters in re.findall(r"(?<![\w-])-([a-zA-Z]+)\b", command):
        if letters in toolkit:
            continue
        for letter in letters:
            if letter not in short_options:
                faults.append(f"the README shows -{letter}, which --help does not list: {command}")

# Messages: the texts of the messages section, and each quoted line that
# names the program ("kestrov: ..."), split where a value stands.
sources = (glob.glob(os.path.join(root, "app", "**", "*.cpp"), recursive=True) +
           glob.glob(os.path.join(root, "rules", "*.cpp")) + glob.glob(os.path.join(root, "run", "*.cpp")) +
           glob.glob(os.path.join(root, "platform", "**", "*.cpp"), recursive=True))
literals = []
for path in sources:
    with open(path, encoding="utf-8") as file:
        code = file.read()
    for match in re.finditer(r'"(?:[^"\\\n]|\\.)*"(?:\s*"(?:[^"\\\n]|\\.)*")*', code):
        literals.append("".join(re.findall(r'"((?:[^"\\\n]|\\.)*)"', match.group(0))))
program_texts = "\n".join(literals).replace("\\n", "\n")
system_texts = "\n".join(os.strerror(code) for code in range(1, 134))
section = re.search(r"^## Messages and exit statuses\n(.*?)^## ", readme, flags=re.S | re.M)
if not section:
    faults.append("the README has no section \"Messages and exit statuses\"")
    messages = []
else:
    messages = [" ".join(t.split()) for t in re.findall(r"`([^`]+)`", section.group(1))]
messages += [t for t in inline if t.startswith("kestrov: ")]
checked = 0
for message in messages:
    text = re.sub(r"^kestrov: ", "", message)
    text = re.sub(r"^(FILE|[\w.'\\]+\.fen'?): ", "", text)
    # What stands between quotes, after "Error N", in <...> or as ... is a value.
    for piece in re.split(r"'[^']*'|<[^>]*>|\.\.\.|Error \d+|\bFILE\b|\d+ [KMG]iB", text):
        piece = piece.strip(" /:")
        if len(re.findall(r"[A-Za-z_]+", piece)) < 2:
            continue
        checked += 1
        if piece not in program_texts and piece not in system_texts:
            faults.append(f"the README quotes a message the program does not write: {piece!r} (in {message!r})")

if checked < 5 or len(paths) < 5 or len(commands) < 5:
    faults.append(f"too little found to check ({checked} messages, {len(paths)} paths, "
                  f"{len(commands)} commands): the README's layout changed, or this check is broken")
if faults:
    print("\n".join("FAIL: " + fault for fault in faults))
    sys.exit(1)
print(f"PASS: {len(paths) + len(links)} files, {len(commands)} commands, {checked} message texts")
