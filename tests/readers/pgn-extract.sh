#!/usr/bin/env bash
# Converts a small position file with full FEN lines with the built program
# (batch mode, no display) and reads the .PGN back with pgn-extract, a real
# PGN reader: every record must come back as a game with its Event, White and
# FEN tags, in order, and the reader must report no error (it exits 0 even
# when it drops a game).
#   pgn-extract.sh KESTROV
set -euo pipefail
program=$1
source "$(dirname "${BASH_SOURCE[0]}")/../support/test-lib.sh"

# Debian installs pgn-extract into /usr/games, which not every PATH holds.
PATH="$PATH:/usr/games"
if ! command -v pgn-extract >/dev/null; then
    echo "skipped: pgn-extract is not installed (Debian package pgn-extract, in scripts/packages-test.txt)"
    exit 77
fi

make_scratch

# Four records with each kind of line end (CR LF, LF, lone CR, none at the
# end), text beyond ASCII in a tag, lines the converter ignores and a second
# position after one Event, which is not written.
{
    printf '[Event "Opening 1"]\r\n'
    printf 'rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1\r\n'
    printf '\n[Event "Study 2"]\n[Site "Riga"]\n'
    printf '8/8/8/8/8/8/6k1/4K2R w K - 0 1\n'
    printf '[Event "Étude 3"]\r'
    printf '8/8/8/8/8/5k2/6p1/6K1 b - - 0 1\r'
    printf '[Event "Mate 4"]\r\n'
    printf 'kbK5/pp6/1P6/8/8/8/8/R7 w - - 0 1\r\n'
    printf '6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1'
} >"$work/set.fen"
cat >"$work/expected" <<'END'
Opening 1|Black to move|rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1
Study 2|White to move|8/8/8/8/8/8/6k1/4K2R w K - 0 1
Étude 3|Black to move|8/8/8/8/8/5k2/6p1/6K1 b - - 0 1
Mate 4|White to move|kbK5/pp6/1P6/8/8/8/8/R7 w - - 0 1
END

env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program" /NOUI "$work/set.fen" ||
    fail "kestrov /NOUI exited with status $?"
[[ -f $work/SET.PGN ]] || fail "kestrov /NOUI wrote no SET.PGN"

# pgn-extract reads lines ended by CR LF, LF or CR alike, and even a file
# without line ends, so it cannot notice a change there: the line ends that
# readers which go by lines rely on are checked here. Every line ends in
# CR LF, and nothing follows the last record's "*".
if LC_ALL=C grep -q -v $'\r$' "$work/SET.PGN" || LC_ALL=C grep -q $'\r.' "$work/SET.PGN" ||
    [[ $(tail -c 3 "$work/SET.PGN" | od -An -c | tr -d ' ') != '*\r\n' ]]; then
    fail "the lines of SET.PGN do not all end in CR LF, or something follows the last *: $(cat -A "$work/SET.PGN")"
fi

# -s and --quiet leave only problems on standard error.
pgn-extract -s --quiet -o "$work/read.pgn" "$work/SET.PGN" 2>"$work/errors" ||
    fail "pgn-extract exited with status $?: $(cat "$work/errors")"
[[ ! -s $work/errors ]] || fail "pgn-extract reported: $(cat "$work/errors")"

# One line per game read back: Event|White|FEN.
awk '
    function value(line) { sub(/^\[[A-Za-z]+ "/, "", line); sub(/"\]\r?$/, "", line); return line }
    /^\[Event "/ { event = value($0) }
    /^\[White "/ { white = value($0) }
    /^\[FEN "/   { fen = value($0) }
    /^\*$/ || /^(1-0|0-1|1\/2-1\/2)$/ { print event "|" white "|" fen; event = white = fen = "" }
' "$work/read.pgn" >"$work/games"
diff -u "$work/expected" "$work/games" >"$work/diff" ||
    fail "pgn-extract read other games than expected:
$(cat "$work/diff")
The converted file:
$(cat -A "$work/SET.PGN")"
echo "pgn-extract read all $(wc -l <"$work/games") games back"
