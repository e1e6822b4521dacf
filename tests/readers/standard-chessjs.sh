#!/usr/bin/env bash
# The standard format loaded by chess.js from npm, game by game in its strict
# mode: every game must load from its FEN, with its Event and White tags.
# chess.js (see npm-readers.sh) is skipped when node or npm is missing or the
# registry cannot be reached.
#   standard-chessjs.sh DRIVER SOURCE_DIR READERS_FOLDER
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/standard-sets.sh"
readers=$3

command -v node >/dev/null || skip "node is not installed (Debian package nodejs)"
npm_reader "$readers" chess.js

prepare_standard_sets "$1" "$2"

node "$(dirname "${BASH_SOURCE[0]}")/chessjs-read.cjs" "$readers/chess.js" "$work/all.pgn" \
    >"$work/games" || fail "node exited with status $?"
games=$(wc -l <"$work/games")
((games == records)) || fail "chess.js read $games games of $records records"

# chess.js takes a tag value as it stands between two double quotes, with no
# escapes: a value holding a double quote (written \" as PGN has it) ends
# early and the game is refused, and a backslash shows doubled. It knows no
# Chess960: castling rights given by file letters are refused. Every other
# game must load as written.
# Only the Event may hold a backslash.
sed 's/\\/\\\\/g' "$work/expected" |
    LC_ALL=C awk -F'|' '{
        split($3, field, " ")
        print ($1 ~ /"/ || field[3] ~ /[A-Ha-h]/) ? "refused" : $1 "|" $2 "|" $3
    }' >"$work/want"
sed 's/^refused: .*/refused/' "$work/games" | diff -u "$work/want" - | cut -c1-300 >"$work/diff" ||
    true
[[ ! -s $work/diff ]] || fail "chess.js loaded other games than expected:
$(head -40 "$work/diff")"
refused=$(grep -c '^refused' "$work/want" || true)
echo "chess.js loaded $((games - refused)) of $records games with their FEN; it refused the $refused whose Event holds a double quote or whose castling rights are Chess960's file letters"
