# Sourced by the reader tests of the standard format. Converts, with the
# program (KESTROV_PROGRAM) as a user would, `kestrov --format=standard
# --batch`, the examples, a realistic generated set of legal problems, the
# small sets in sets/ (a plain list of boards, raw EPD, boards without side,
# left-out lines, castling rights and en-passant squares that must be
# dropped, Chess960), two made here (control bytes, a long line) and the 960
# start positions of Chess960 in X-FEN and in Shredder-FEN (make_chess960.py), and
# leaves in $work:
#   all.pgn     the outputs one after the other (each ends with a blank line)
#   expected    one line per record, in order:
#               Event|White|FEN|legality|variant|comment
#   records     the number of records
# Before any reader sees them, the outputs are checked against the expected
# records byte for byte: every line ends in CR LF, and each record is the
# Seven Tag Roster in its order with its values, a Variant tag for Chess960,
# SetUp and FEN, a blank line, the comment and "*", and a blank line.
#   prepare_standard_sets GENERATOR SOURCE_DIR

source "$(dirname "${BASH_SOURCE[0]}")/../support/test-lib.sh"

skip() {
    echo "skipped: $*"
    exit 77
}

make_scratch

# The packages of npm that read PGN, each installed into a folder of its own
# under READERS (never globally, npm's cache there too), unless it is there
# already in its version: set-up installs them, and a test installs what is
# missing. Skips the test when npm is missing or the registry cannot be
# reached.
#   npm_reader READERS PACKAGE
npm_reader() {
    local readers=$1 package=$2
    "$(dirname "${BASH_SOURCE[0]}")/npm-readers.sh" --check "$readers" "$package" && return 0
    command -v npm >/dev/null || skip "npm is not installed, so $package cannot be fetched (scripts/setup --test installs Debian's npm)"
    "$(dirname "${BASH_SOURCE[0]}")/npm-readers.sh" "$readers" "$package" >"$work/npm.log" 2>&1 ||
        skip "$package could not be installed from the npm registry: $(grep -m1 -E '^npm (error|ERR)' "$work/npm.log" || tail -1 "$work/npm.log")"
}

# The sets made here: control bytes in an Event and in EPD operations, and a
# long line, with their expected records.
make_hostile_sets() {
    {
        printf '[Event "Tab\tbell\a quote " and backslash \\ end"]\r\n'
        printf '4k3/8/8/8/8/8/8/4K3 w - - c0 "brace } and\ttab"; c1 "nul\000 del\177";\r\n'
    } >"$work/control.fen"
    printf '%s\n' 'Tab bell  quote " and backslash \ end|White to move|4k3/8/8/8/8/8/8/4K3 w - - 0 1|legal||c0 "brace   and tab"; c1 "nul  del "' \
        >"$work/control.expected"

    # A 3,000-byte Event, of which PGN holds 255 bytes, and a position line
    # of 20,000 bytes, of which the rules read the first 4,096: its comment
    # is cut there.
    local event comment
    event=$(printf 'L%.0s' {1..3000})
    comment=$(printf 'xxxxxxxxx %.0s' {1..2000})
    printf '[Event "%s"]\r\n4k3/8/8/8/8/8/8/4K3 b - - c0 "%s";\r\n' "$event" "$comment" \
        >"$work/long.fen"
    printf '%s|Black to move|4k3/8/8/8/8/8/8/4K3 b - - 0 1|legal||c0 "%s\n' \
        "${event:0:255}" "${comment:0:4066}" >"$work/long.expected"
}

# The records a file of expected lines stands for, as the standard format
# writes them, without their CRs.
expected_pgn() {
    LC_ALL=C awk -F'|' '
        function escaped(value,    out, i, c) {
            out = ""
            for (i = 1; i <= length(value); i++) {
                c = substr(value, i, 1)
                out = out (c == "\\" || c == "\"" ? "\\" : "") c
            }
            return out
        }
        /^#/ { next }
        {
            print "[Event \"" escaped($1) "\"]"
            print "[Site \"?\"]"
            print "[Date \"????.??.??\"]"
            print "[Round \"?\"]"
            print "[White \"" $2 "\"]"
            print "[Black \"?\"]"
            print "[Result \"*\"]"
            if ($5 != "") print "[Variant \"" $5 "\"]"
            print "[SetUp \"1\"]"
            print "[FEN \"" $3 "\"]"
            print ""
            print ($6 == "" ? "" : "{" $6 "} ") "*"
            print ""
        }
    ' "$@"
}

prepare_standard_sets() {
    local generator=$1 source=$2
    local problems=2000
    local sets=(plain epd sides left-out droppable chess960)
    cp "$source/examples/studies.fen" "$source/examples/training.fen" "$work/"
    local set
    for set in "${sets[@]}"; do
        cp "$source/tests/readers/sets/$set.fen" "$work/"
    done
    make_hostile_sets
    python3 "$source/tests/readers/make_chess960.py" "$work" ||
        fail "the Chess960 start positions could not be written"
    "$generator" "$work/problems.fen" "$work/problems.expected" "$problems" ||
        fail "the generator could not write the problem set"
    local files=(studies training problems "${sets[@]}" control long chess960-xfen
        chess960-shredder)
    # Only left-out.fen has lines without a board: one message, naming them.
    (cd "$work" && "$KESTROV_PROGRAM" --format=standard --batch --quiet \
        "${files[@]/%/.fen}") 2>"$work/converted" ||
        fail "the conversion failed: $(cat "$work/converted")"
    local message="kestrov: left-out.fen: 3 positions were left out: their lines hold no valid board (line 4: not eight ranks; line 7: a rank not of eight squares; line 5: a character that is no piece)."
    [[ $(cat "$work/converted") == "$message" ]] ||
        fail "the conversion said: $(cat "$work/converted")
instead of: $message"
    local file
    for file in "${files[@]}"; do
        cat "$work/${file^^}.PGN"
    done >"$work/all.pgn"
    {
        grep -v '^#' "$source/tests/readers/examples.expected"
        cat "$work/problems.expected"
        grep -v '^#' "$source/tests/readers/sets.expected"
        cat "$work/control.expected" "$work/long.expected" "$work/chess960.expected"
    } >"$work/expected"
    records=$(wc -l <"$work/expected")

    if LC_ALL=C grep -q -v $'\r$' "$work/all.pgn" || LC_ALL=C grep -q $'\r.' "$work/all.pgn"; then
        fail "not every line ends in CR LF"
    fi
    expected_pgn "$work/expected" >"$work/expected.pgn"
    LC_ALL=C tr -d '\r' <"$work/all.pgn" | diff -u "$work/expected.pgn" - | cut -c1-300 \
        >"$work/layout" || true
    [[ ! -s $work/layout ]] ||
        fail "the records are not written as expected:
$(head -40 "$work/layout")"
}
