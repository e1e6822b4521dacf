#!/usr/bin/env bash
# The standard format loaded by chess.js from npm, game by game in its strict
# mode: every game must load from its FEN, with its Event and White tags.
# chess.js is installed into the build folder (never globally), with npm's
# cache there too; the test is skipped when node or npm is missing or the
# registry cannot be reached.
#   standard-chessjs.sh DRIVER SOURCE_DIR READERS_FOLDER
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/standard-sets.sh"
readers=$3
version=1.4.0

command -v node >/dev/null || skip "node is not installed (Debian package nodejs)"
if [[ ! -f $readers/node_modules/chess.js/package.json ]] ||
    ! grep -q "\"version\": \"$version\"" "$readers/node_modules/chess.js/package.json"; then
    command -v npm >/dev/null || skip "npm is not installed, so chess.js cannot be fetched"
    mkdir -p "$readers"
    timeout 300 npm install --prefix "$readers" --cache "$readers/npm-cache" --no-audit --no-fund \
        --no-save "chess.js@$version" >"$work/npm.log" 2>&1 ||
        skip "chess.js could not be installed from the npm registry: $(grep -m1 -E '^npm (error|ERR)' "$work/npm.log" || tail -1 "$work/npm.log")"
fi

prepare_standard_sets "$1" "$2"

node "$(dirname "${BASH_SOURCE[0]}")/chessjs-read.cjs" "$readers" "$work/all.pgn" >"$work/games" ||
    fail "node exited with status $?"
games=$(wc -l <"$work/games")
((games == records)) || fail "chess.js read $games games of $records records"

# chess.js takes a tag value as it stands between two double quotes, with no
# escapes: a value holding a double quote (written \" as PGN has it) ends
# early and the game is refused, and a backslash shows doubled. Every other
# game must load as written.
# Only the Event may hold a backslash.
sed 's/\\/\\\\/g' "$work/expected" |
    LC_ALL=C awk -F'|' '{ print $1 ~ /"/ ? "refused" : $1 "|" $2 "|" $3 }' >"$work/want"
sed 's/^refused: .*/refused/' "$work/games" | diff -u "$work/want" - >"$work/diff" ||
    fail "chess.js loaded other games than expected:
$(head -40 "$work/diff")"
refused=$(grep -c '^refused' "$work/want" || true)
echo "chess.js loaded $((games - refused)) of $records games with their FEN; it refused the $refused whose Event holds a double quote"
