# Sourced by the reader tests of the standard format. Converts the examples
# and a realistic generated set of legal problems with the test driver, and
# leaves in $work:
#   all.pgn     the three outputs one after the other (each ends with a blank line)
#   expected    one line per record, in order: Event|White|FEN|legality
#   records     the number of records
# Before any reader sees them, the outputs are checked for what readers that
# go by lines rely on: every line ends in CR LF, and each record is nine tag
# lines, a blank line, "*" and a blank line.
#   prepare_standard_sets DRIVER SOURCE_DIR

fail() {
    echo "FAIL: $*"
    exit 1
}

skip() {
    echo "skipped: $*"
    exit 77
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

prepare_standard_sets() {
    local driver=$1 source=$2
    local problems=2000
    cp "$source/examples/studies.fen" "$source/examples/training.fen" "$work/"
    "$driver" generate "$work/problems.fen" "$work/problems.expected" "$problems" ||
        fail "the generator could not write the problem set"
    "$driver" convert "$work/studies.fen" "$work/training.fen" "$work/problems.fen" >"$work/converted" ||
        fail "the conversion failed: $(cat "$work/converted")"
    # Nothing is left out: every position line of these files holds a board.
    if grep -v ': 0 left out$' "$work/converted"; then
        fail "positions were left out"
    fi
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
