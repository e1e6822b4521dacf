# Sourced by the reader tests of the standard format. Converts the examples
# and a realistic generated set of legal problems with the program
# (KESTROV_PROGRAM) as a user would, `kestrov --format=standard --batch`, and
# leaves in $work:
#   all.pgn     the three outputs one after the other (each ends with a blank line)
#   expected    one line per record, in order: Event|White|FEN|legality
#   records     the number of records
# Before any reader sees them, the outputs are checked for what readers that
# go by lines rely on: every line ends in CR LF, and each record is nine tag
# lines, a blank line, "*" and a blank line.
#   prepare_standard_sets GENERATOR SOURCE_DIR

source "$(dirname "${BASH_SOURCE[0]}")/../support/test-lib.sh"

skip() {
    echo "skipped: $*"
    exit 77
}

make_scratch

prepare_standard_sets() {
    local generator=$1 source=$2
    local problems=2000
    cp "$source/examples/studies.fen" "$source/examples/training.fen" "$work/"
    "$generator" "$work/problems.fen" "$work/problems.expected" "$problems" ||
        fail "the generator could not write the problem set"
    # Nothing is left out, every position line of these files holds a board:
    # no message at all.
    (cd "$work" && "$KESTROV_PROGRAM" --format=standard --batch --quiet \
        studies.fen training.fen problems.fen) 2>"$work/converted" ||
        fail "the conversion failed: $(cat "$work/converted")"
    [[ ! -s $work/converted ]] || fail "the conversion said: $(cat "$work/converted")"
    cat "$work/STUDIES.PGN" "$work/TRAINING.PGN" "$work/PROBLEMS.PGN" >"$work/all.pgn"
    { grep -v '^#' "$source/tests/readers/examples.expected"; sed 's/$/|legal/' "$work/problems.expected"; } \
        >"$work/expected"
    records=$(wc -l <"$work/expected")

    if LC_ALL=C grep -q -v $'\r$' "$work/all.pgn" || LC_ALL=C grep -q $'\r.' "$work/all.pgn"; then
        fail "not every line ends in CR LF"
    fi
    LC_ALL=C awk -v records="$records" '
        { sub(/\r$/, "") }
        {
            at = (NR - 1) % 12
            if (at < 9 && $0 !~ /^\[[A-Za-z]+ ".*"\]$/) bad = "a tag line expected"
            if ((at == 9 || at == 11) && $0 != "") bad = "a blank line expected"
            if (at == 10 && $0 != "*") bad = "the movetext * expected"
            if (bad) { print "line " NR ": " bad ": " $0; exit 1 }
        }
        END { if (!bad && NR != records * 12) { print NR " lines for " records " records"; exit 1 } }
    ' "$work/all.pgn" >"$work/layout" || fail "the records are not laid out as expected: $(cat "$work/layout")"
}
