#!/usr/bin/env bash
# The standard format read by PyChess (Debian package pychess), through its
# own PGN reader without its window: every record must come back as a game
# with its Event, White and Black tags and the position of its FEN.
#   standard-pychess.sh DRIVER SOURCE_DIR
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/standard-sets.sh"

# Debian's own Python, where Debian installs PyChess's modules.
python=/usr/bin/python3
[[ -x $python ]] && HOME=$work "$python" -c 'import pychess.Savers.pgn' 2>/dev/null ||
    skip "PyChess is not installed (Debian package pychess, in scripts/packages-test.txt)"

prepare_standard_sets "$1" "$2"

# PyChess keeps settings of its own in its home: the test's.
HOME=$work "$python" "$(dirname "${BASH_SOURCE[0]}")/pychess-read.py" "$work/all.pgn" \
    "$work/games" >"$work/pychess.log" 2>&1 || fail "PyChess failed: $(tail -5 "$work/pychess.log")"
games=$(wc -l <"$work/games")
((games == records)) || fail "PyChess read $games games of $records records"

# Event|White|Black|FEN as expected; Black is "?" unless a Black tag is given.
LC_ALL=C awk -F'|' -v OFS='|' '{
    black = "?"
    for (f = 7; f <= NF; f++)
        if ($f ~ /^Black=/) black = substr($f, 7)
    print $1, $2, black, $3
}' "$work/expected" >"$work/want"
diff -u "$work/want" "$work/games" | cut -c1-300 >"$work/diff" || true
[[ ! -s $work/diff ]] || fail "PyChess read other games than expected:
$(head -40 "$work/diff")"
echo "PyChess read all $records records with their Event, White, Black and FEN"
