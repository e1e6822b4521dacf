#!/usr/bin/env bash
# kestrov.com typed at a console: cmd under Wine on a terminal (a pty), as a
# person types in it. Each command line's text shows in that console, the
# prompt waits for it, and %ERRORLEVEL% is its status; redirected text is in
# the console's code page, byte for byte as cmd's own `dir /b` writes the
# same names. A shortcut given for a file converts its target when that is a
# position file (made by the system's own shell link object); one whose
# target is gone gets the message that names both, as the window's box does
# (windows.drag_x11).
#
# Usage: console.sh WINE_RUN PREFIX PROGRAM.exe CONSOLE_PROGRAM.com MAKE_SHORTCUT.exe
set -euo pipefail
wine_run=$1
prefix=$2
program=$3
console=$4
make_shortcut=$5

here=$(dirname "${BASH_SOURCE[0]}")
source "$here/../support/test-lib.sh"
command -v python3 >/dev/null || skip "python3 is missing"
make_scratch

cp "$program" "$work/kestrov.exe"
cp "$console" "$work/kestrov.com"
printf '[Event "E"]\r\n1/1\r\n' >"$work/set1.fen"
printf 'no positions\r\n' >"$work/notes.fen"
touch "$work/ñandú.txt" "$work/łódź.txt" "$work/棋.txt"
mkdir "$work/Études"
printf '[Event "Linked"]\r\n1/1\r\n' >"$work/Études/linked.fen"
printf 'no positions\r\n' >"$work/Études/notes.text"
for link in "linked.fen:to set.lnk" "notes.text:to notes.lnk"; do
    (cd "$work" && "$wine_run" "$prefix" "$make_shortcut" "${link#*:}" "Études\\${link%%:*}") ||
        fail "could not make the shortcut ${link#*:}"
done
printf 'not a shortcut' >"$work/broken.lnk"
printf '1/1\r\n' >"$work/Études/gone.fen"
(cd "$work" && "$wine_run" "$prefix" "$make_shortcut" gone.lnk 'Études\gone.fen') ||
    fail "could not make the shortcut gone.lnk"
rm "$work/Études/gone.fen"
# `*.fen` reaches the program as it stands; it matches by long names only
# (d.fenced has the short name DFENCE~1.FEN), ignoring case.
mkdir "$work/many"
for name in a.fen b.FEN d.fenced; do
    printf '[Event "%s"]\r\n1/1\r\n' "$name" >"$work/many/$name"
done
printf 'text\r\n' >"$work/many/c.txt"

# Types the lines; `typed` holds what the console showed.
type_lines() {
    typed=$(timeout 600 python3 "$here/typed_console.py" "$wine_run" "$prefix" "$work" "$@") ||
        fail "typing into cmd failed: $typed"
}
# The console's text for LINE, and its status.
# (The line goes through the environment: awk -v would read its backslashes.)
shown_for() {
    line="=== $1" awk '$0 == ENVIRON["line"] { on = 1; next } on && /^=== / { exit } on' <<<"$typed"
}
status_for() {
    line="=== $1" awk '$0 == ENVIRON["line"] { on = 1; next } on && /^=== status / { print $3; exit }' <<<"$typed"
}
expect() {
    local line=$1 status=$2 text=$3
    [[ $(status_for "$line") == "$status" ]] ||
        fail "\"$line\" typed in cmd: status $(status_for "$line"), not $status; console: $(shown_for "$line")"
    [[ $(shown_for "$line") == *"$text"* ]] ||
        fail "\"$line\" typed in cmd showed \"$(shown_for "$line")\", not \"$text\""
}

type_lines "kestrov --version" "kestrov --help" "kestrov -b missing.fen" "kestrov /NOUI notes.txt" \
    "kestrov -b notes.fen" "kestrov -b --bogus" "kestrov -b set1.fen" 'kestrov /NOUI "set1.fen. "' \
    "kestrov -b ñandú.fen" 'kestrov -b "to set.lnk"' 'kestrov /NOUI to notes.lnk' \
    "kestrov -b broken.lnk" "kestrov -b gone.lnk set1.fen" "kestrov /NOUI gone.lnk" \
    'kestrov -b many\*.fen' 'kestrov -b many\none*.fen' \
    "dir /b *.txt >names.txt" "kestrov -b ñandú.txt łódź.txt 棋.txt 2>errors.txt" \
    "chcp 65001" "dir /b *.txt >names-utf8.txt" "kestrov -b ñandú.txt łódź.txt 棋.txt 2>errors-utf8.txt"
expect "kestrov --version" 0 "kestrov 2."
expect "kestrov --help" 0 "--batch"
expect "kestrov -b missing.fen" 1 "kestrov: missing.fen: Error 2 "
expect "kestrov /NOUI notes.txt" 2 "kestrov: notes.txt: Please enter a FEN file!"
expect "kestrov -b notes.fen" 3 "kestrov: notes.fen: Conversion failed due to invalid FEN file!"
expect "kestrov -b --bogus" 64 "--help"
expect "kestrov -b set1.fen" 0 "kestrov: set1.fen: written as SET1.PGN"
expect 'kestrov /NOUI "set1.fen. "' 0 ""
expect "kestrov -b ñandú.fen" 1 "kestrov: ñandú.fen: Error 2 "
expect 'kestrov -b "to set.lnk"' 0 "Études\\LINKED.PGN"
expect 'kestrov /NOUI to notes.lnk' 2 "notes.text: Please enter a FEN file!"
expect "kestrov -b broken.lnk" 2 "kestrov: broken.lnk: Please enter a FEN file!"
gone="Error 2 File not found. (the shortcut gone.lnk points to "
for line in "kestrov -b gone.lnk set1.fen" "kestrov /NOUI gone.lnk"; do
    expect "$line" 1 "kestrov: gone.lnk: $gone"
    expect "$line" 1 '\Études\gone.fen)'
done
expect "kestrov -b gone.lnk set1.fen" 1 "kestrov: set1.fen: written as SET1.PGN"
expect 'kestrov -b many\*.fen' 0 'kestrov: many\a.fen: written as many\A.PGN'
expect 'kestrov -b many\*.fen' 0 'kestrov: many\b.FEN: written as many\B.PGN'
[[ $(shown_for 'kestrov -b many\*.fen') != *fenced* ]] || fail "*.fen matched d.fenced"
expect 'kestrov -b many\none*.fen' 1 'kestrov: many\none*.fen: Error '
[[ -f $work/SET1.PGN ]] || fail "kestrov -b set1.fen wrote no SET1.PGN"
grep -q 'Linked' "$work/Études/LINKED.PGN" || fail "the shortcut's target was not converted"
echo "PASS: typed in cmd, kestrov prints in the console and sets %ERRORLEVEL%"

# Redirected, each name is written as cmd's own dir /b writes it: in the
# console's code page (a stand-in for a character it lacks), then in UTF-8.
for pair in names.txt:errors.txt names-utf8.txt:errors-utf8.txt; do
    names=$work/${pair%:*}
    errors=$work/${pair#*:}
    mapfile -t listed < <(tr -d '\r' <"$names" | grep -av -e '^names' -e '^errors')
    ((${#listed[@]} == 3)) || fail "dir /b listed ${#listed[@]} names: $(cat -A "$names")"
    for name in "${listed[@]}"; do
        grep -aqF "kestrov: $name: Please enter a FEN file!" "$errors" ||
            fail "${errors##*/} lacks \"$name\" as dir /b writes it: $(cat -A "$errors")"
    done
done
grep -aqF 'kestrov: ñandú.txt: ' "$work/errors-utf8.txt" || fail "errors-utf8.txt is not UTF-8"
! grep -aqF 'kestrov: ñandú.txt: ' "$work/errors.txt" || fail "errors.txt is UTF-8, not the console's code page"
echo "PASS: redirected text in the console's code page, as cmd writes it"
