#!/usr/bin/env bash
# The standard format parsed by @mliebelt/pgn-parser from npm, a parser that
# checks no position: every record must come back as one game, with its
# Event (unescaped), White, FEN and Variant tags and its comment exactly as
# expected, whether the position is legal or not. Skipped when node or npm is
# missing or the registry cannot be reached.
#   standard-pgnparser.sh DRIVER SOURCE_DIR READERS_FOLDER
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/standard-sets.sh"
readers=$3

command -v node >/dev/null || skip "node is not installed (Debian package nodejs)"
npm_reader "$readers" @mliebelt/pgn-parser

prepare_standard_sets "$1" "$2"

node "$(dirname "${BASH_SOURCE[0]}")/pgnparser-read.cjs" "$readers/@mliebelt/pgn-parser" \
    "$work/all.pgn" >"$work/games" || fail "node exited with status $?"
games=$(wc -l <"$work/games")
((games == records)) || fail "pgn-parser read $games games of $records records"

LC_ALL=C awk -F'|' -v OFS='|' '{
    print $1, $2, $3, $5, $6
}' "$work/expected" >"$work/want"
diff -u "$work/want" "$work/games" | cut -c1-300 >"$work/diff" || true
[[ ! -s $work/diff ]] || fail "pgn-parser read other games than expected:
$(head -40 "$work/diff")"
echo "pgn-parser read all $records records with their Event, White, FEN, Variant and comment"
