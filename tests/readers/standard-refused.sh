#!/usr/bin/env bash
# Positions that PGN readers refuse, one of each fault (sets/refused.fen):
# the standard format writes every one of them, the run names each by its
# fault and line number and ends with status 5, and chess.js and chessops
# (from npm) load or refuse each record as sets/refused.expected says.
# Skipped when node or npm is missing or the registry cannot be reached.
#   standard-refused.sh DRIVER SOURCE_DIR READERS_FOLDER
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/standard-sets.sh"
source_dir=$2 readers=$3
here="$(dirname "${BASH_SOURCE[0]}")"

command -v node >/dev/null || skip "node is not installed (Debian package nodejs)"
npm_reader "$readers" chess.js
npm_reader "$readers" chessops

grep -v '^#' "$source_dir/tests/readers/sets/refused.expected" >"$work/expected"
cp "$source_dir/tests/readers/sets/refused.fen" "$work/"
status=0
(cd "$work" && "$KESTROV_PROGRAM" --format=standard --batch --quiet refused.fen) \
    2>"$work/converted" || status=$?
((status == 5)) || fail "the conversion ended with status $status: $(cat "$work/converted")"

# The message: the positions with a fault, by fault in the order of the
# table, each with its line numbers.
LC_ALL=C awk -F'|' '
    $2 == "" { next }
    { positions++; if (!($2 in lines)) order[++faults] = $2; lines[$2] = lines[$2] " " $1 }
    END {
        text = "kestrov: refused.fen: " positions " positions were written that PGN readers may refuse ("
        for (i = 1; i <= faults; i++) {
            n = split(substr(lines[order[i]], 2), numbers, " ")
            named = n == 1 ? "line " numbers[1] : "lines " numbers[1]
            for (j = 2; j <= n; j++) named = named (j == n ? " and " : ", ") numbers[j]
            text = text (i > 1 ? "; " : "") named ": " order[i]
        }
        print text ")."
    }' "$work/expected" >"$work/message"
diff -u "$work/message" "$work/converted" >"$work/diff" ||
    fail "the run named other faults than expected:
$(cat "$work/diff")"

node "$here/chessjs-read.cjs" "$readers/chess.js" "$work/REFUSED.PGN" >"$work/chessjs" ||
    fail "node exited with status $?"
node "$here/chessops-read.mjs" "$readers/chessops" "$work/REFUSED.PGN" >"$work/chessops" ||
    fail "node exited with status $?"
games=$(wc -l <"$work/expected")
for reader in chessjs chessops; do
    (($(wc -l <"$work/$reader") == games)) ||
        fail "$reader read $(wc -l <"$work/$reader") games of $games records"
done
paste -d'|' <(cut -d'|' -f1,3,4 "$work/expected") \
    <(sed 's/^refused.*/refuses/; /^refuses$/!s/.*/loads/' "$work/chessjs") \
    <(sed 's/^refused.*/refuses/; /^refuses$/!s/.*/loads/' "$work/chessops") |
    LC_ALL=C awk -F'|' '$2 != $4 || $3 != $5 {
        print "line " $1 ": chess.js " $4 " (expected: " $2 "), chessops " $5 " (expected: " $3 ")"
    }' >"$work/diff"
[[ ! -s $work/diff ]] || fail "the readers did otherwise than expected:
$(cat "$work/diff")"
echo "all $games records written; the run named the $(grep -c '|.*[a-z].*|.*|' "$work/expected") with a fault; chess.js refused $(grep -c '^refused' "$work/chessjs"), chessops $(grep -c '^refused' "$work/chessops"), as expected"
