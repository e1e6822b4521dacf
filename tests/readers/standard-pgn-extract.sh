#!/usr/bin/env bash
# The standard format read back by pgn-extract: every record of the sets of
# standard-sets.sh, Chess960's included, must come back as a game with its
# Event, White and six-field FEN tags, whether its position is legal or not,
# and pgn-extract must report nothing but the notices below (it exits 0 even
# when it drops a game).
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
# pgn-extract takes a start position of Chess960 that is not standard
# chess's for a Chess960 game, and says so, even where its king and rooks
# stand on standard chess's squares and castle as there (17 of the 960, which
# the standard format writes as standard chess, KQkq, without a Variant).
# Those notices, and no other report, are expected.
LC_ALL=C awk -F'|' '$1 ~ /^Chess960 [0-9]+$/ && $1 != "Chess960 518" && $5 == "" { print $1 }' \
    "$work/expected" >"$work/want-notices"
LC_ALL=C awk '/^Missing Variant Tag for non-standard setup; adding \(null\)\.$/ { print game; next }
    / - \? Chess960 [0-9]+ \? / { game = $0; sub(/.* - \? /, "", game); sub(/ \?.*/, "", game); next }
    { print "other: " $0 }' "$work/errors" | diff -u "$work/want-notices" - >"$work/notices" ||
    fail "pgn-extract reported: $(head -20 "$work/notices")"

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
