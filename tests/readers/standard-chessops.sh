#!/usr/bin/env bash
# The standard format read by chessops from npm, a reader that knows
# Chess960: every game must be read with its Event and White tags, and every
# legal position set up as its expected FEN is (both as chessops holds them,
# so that a Chess960 game's castling rights must come back exactly); an
# illegal position is refused. Skipped when node or npm is missing or the
# registry cannot be reached.
#   standard-chessops.sh DRIVER SOURCE_DIR READERS_FOLDER
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/standard-sets.sh"
readers=$3
script="$(dirname "${BASH_SOURCE[0]}")/chessops-read.mjs"

command -v node >/dev/null || skip "node is not installed (Debian package nodejs)"
npm_reader "$readers" chessops

prepare_standard_sets "$1" "$2"

node "$script" "$readers/chessops" "$work/all.pgn" >"$work/games" ||
    fail "node exited with status $?"
games=$(wc -l <"$work/games")
((games == records)) || fail "chessops read $games games of $records records"

cut -d'|' -f3,5 "$work/expected" >"$work/fens"
node "$script" "$readers/chessops" --fens "$work/fens" >"$work/positions" ||
    fail "node exited with status $?"
paste -d'|' <(cut -d'|' -f1,2,4 "$work/expected") "$work/positions" |
    LC_ALL=C awk -F'|' '{ print $3 == "legal" ? $1 "|" $2 "|" $4 : "refused" }' >"$work/want"
sed 's/^refused: .*/refused/' "$work/games" | diff -u "$work/want" - | cut -c1-300 >"$work/diff" ||
    true
[[ ! -s $work/diff ]] || fail "chessops read other games than expected:
$(head -40 "$work/diff")"
chess960=$(awk -F'|' '$5 == "Chess960"' "$work/expected" | wc -l)
refused=$(grep -c '^refused' "$work/want" || true)
echo "chessops read all $records records, $chess960 of them Chess960, each legal one with its position; it refused the $refused illegal one(s)"
