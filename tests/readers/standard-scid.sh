#!/usr/bin/env bash
# The standard format imported into Scid, through its scripting shell
# tkscid (no display needed): every record must become a game, each legal
# position with its Event, White and FEN as written. Scid refuses an illegal
# position (here, the side not to move in check) with a warning naming the
# game, and starts that game from the initial position: exactly the records
# marked illegal must be warned about, and so must the game whose Event is
# longer than the 235 bytes Scid reads of a tag value (PGN allows 255). Scid
# knows no Chess960: it ignores the games with a Chess960 Variant tag, and
# says how many.
#   standard-scid.sh DRIVER SOURCE_DIR
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/standard-sets.sh"

tkscid=$(PATH="$PATH:/usr/games" command -v tkscid) ||
    skip "Scid is not installed (Debian package scid, in scripts/packages-test.txt)"

prepare_standard_sets "$1" "$2"

# Scid keeps nothing of its own for a script, but its home is the test's.
HOME=$work env -u DISPLAY "$tkscid" "$(dirname "${BASH_SOURCE[0]}")/scid-read.tcl" \
    "$work/base" "$work/all.pgn" >"$work/games" 2>"$work/warnings" ||
    fail "tkscid exited with status $?: $(head -20 "$work/warnings")"

# The games Scid warned about, numbered in the file's order, and the records
# that are not legal or hold an Event too long for Scid.
sed -n 's/^(game \([0-9]*\),.*/\1/p' "$work/warnings" | sort -n -u >"$work/warned"
LC_ALL=C awk -F'|' '$4 != "legal" || length($1) > 235 { print NR }' "$work/expected" \
    >"$work/illegal"
diff -u "$work/illegal" "$work/warned" >"$work/diff" ||
    fail "Scid warned about other games than the illegal ones:
$(cat "$work/diff")
$(head -20 "$work/warnings")"

# What Scid imports: the records that are not Chess960.
chess960=$(awk -F'|' '$5 == "Chess960"' "$work/expected" | wc -l)
awk -F'|' '$5 != "Chess960"' "$work/expected" >"$work/expected-scid"
mv "$work/expected-scid" "$work/expected"
records=$((records - chess960))
grep -q "Ignored $chess960 chess960 game(s)" "$work/warnings" ||
    fail "Scid did not say it ignored the $chess960 Chess960 games: $(head -5 "$work/warnings")"
games=$(wc -l <"$work/games")
((games == records)) || fail "Scid imported $games games of $records records"

# Every legal record as written.
paste -d'\n' <(cut -d'|' -f1-4 "$work/expected") "$work/games" |
    LC_ALL=C awk -F'|' 'NR % 2 { want = $1 "|" $2 "|" $3; legal = $4 == "legal" && length($1) <= 235; next }
               legal && $0 != want { print "record " NR / 2 ": want " want ", Scid has " $0 }' \
        >"$work/diff"
[[ ! -s $work/diff ]] || fail "Scid imported legal positions otherwise:
$(head -20 "$work/diff")"
echo "Scid imported all $games records that are not Chess960 as games (and ignored the $chess960 that are), $((games - $(wc -l <"$work/illegal"))) legal ones with their FEN, $(wc -l <"$work/illegal") illegal or overlong one(s) refused with a warning"
