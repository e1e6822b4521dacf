#!/usr/bin/env bash
# The standard format read back by pgn-extract: every record of the sets of
# standard-sets.sh, Chess960's included, must come back as a game with its
# Event, White and six-field FEN tags, whether its position is legal or not,
# and pgn-extract must report nothing (it exits 0 even when it drops a game).
#   standard-pgn-extract.sh DRIVER SOURCE_DIR
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/standard-sets.sh"

# Debian installs pgn-extract into /usr/games, which not every PATH holds.
PATH="$PATH:/usr/games"
command -v pgn-extract >/dev/null ||
    skip "pgn-extract is not installed (Debian package pgn-extract, in scripts/packages-test.txt)"

prepare_standard_sets "$1" "$2"

# -s and --quiet leave only problems on standard error.
pgn-extract -s --quiet -o "$work/read.pgn" "$work/all.pgn" 2>"$work/errors" ||
    fail "pgn-extract exited with status $?: $(cat "$work/errors")"
[[ ! -s $work/errors ]] || fail "pgn-extract reported: $(head -20 "$work/errors")"

# One line per game read back, tag values unescaped: Event|White|FEN. A game
# without SetUp "1" would not start from its FEN in a reader that follows
# the standard.
LC_ALL=C awk '
    function value(line) {
        sub(/^\[[A-Za-z]+ "/, "", line); sub(/"\]\r?$/, "", line)
        gsub(/\\\\/, "\001", line); gsub(/\\"/, "\"", line); gsub(/\001/, "\\", line)
        return line
    }
    /^\[Event "/ { event = value($0) }
    /^\[White "/ { white = value($0) }
    /^\[SetUp "1"\]/ { setUp = 1 }
    /^\[FEN "/   { fen = value($0) }
    /^\*\r?$/ { print event "|" white "|" fen (setUp ? "" : " (no SetUp)"); event = white = fen = ""; setUp = 0 }
' "$work/read.pgn" >"$work/games"
cut -d'|' -f1-3 "$work/expected" | diff -u - "$work/games" >"$work/diff" ||
    fail "pgn-extract read other games than expected:
$(head -40 "$work/diff")"
echo "pgn-extract kept all $(wc -l <"$work/games") of $records records, each with its FEN"
