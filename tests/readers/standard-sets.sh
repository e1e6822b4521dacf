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

    # A 3,000-byte Event, of which a tag line of 255 bytes holds 245, and
    # position lines of 20,000, 5,000 and 100,000 bytes, each with all its
    # operations: the clocks and the Event from "id" after a long comment.
    local event comment short long
    event=$(printf 'L%.0s' {1..3000})
    comment=$(printf 'xxxxxxxxx %.0s' {1..2000})
    short=$(printf 'yyyy %.0s' {1..1000})
    long=$(printf 'zzzzzzzzzzzzzzzzzzz %.0s' {1..5000})
    {
        printf '[Event "%s"]\r\n4k3/8/8/8/8/8/8/4K3 b - - c0 "%s";\r\n' "$event" "$comment"
        printf '[Event "Long lines"]\r\n[Ask ""]\r\n'
        printf '4k3/8/8/8/8/8/8/4K3 w - - c0 "%s"; id "Five thousand"; hmvc 3; fmvn 40;\r\n' "$short"
        printf '4k3/8/8/8/8/8/8/4K3 b - - c1 "%s"; id "A hundred thousand"; hmvc 7; fmvn 9\r\n' "$long"
    } >"$work/long.fen"
    {
        printf '%s|Black to move|4k3/8/8/8/8/8/8/4K3 b - - 0 1|legal||c0 "%s"\n' \
            "${event:0:245}" "$comment"
        printf 'Five thousand|White to move|4k3/8/8/8/8/8/8/4K3 w - - 3 40|legal||c0 "%s"\n' "$short"
        printf 'A hundred thousand|Black to move|4k3/8/8/8/8/8/8/4K3 b - - 7 9|legal||c1 "%s"\n' "$long"
    } >"$work/long.expected"
}

# The records a file of expected lines stands for, as the standard format
# writes them, without their CRs: the Seven Tag Roster, then the other tags
# in ASCII order, and the comment filled into lines of at most 79 bytes,
# broken at blanks, its last line ending in "} *".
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
        function filled(text,    words, n, i, line, out) {
            n = split(text, words, /[ ]/)
            line = "{" words[1]
            for (i = 2; i <= n; i++) {
                if (length(line) + 1 + length(words[i]) + (i == n ? 3 : 0) <= 79) {
                    line = line " " words[i]
                } else {
                    out = out line "\n"
                    line = words[i]
                }
            }
            return out line "} *"
        }
        /^#/ { next }
        {
            delete roster
            roster["Site"] = "?"; roster["Date"] = "????.??.??"; roster["Round"] = "?"
            roster["Black"] = "?"
            n = 0
            name[++n] = "FEN"; value[n] = $3
            name[++n] = "SetUp"; value[n] = "1"
            if ($5 != "") { name[++n] = "Variant"; value[n] = $5 }
            for (f = 7; f <= NF; f++) {
                tag = substr($f, 1, index($f, "=") - 1)
                if (tag in roster) { roster[tag] = substr($f, index($f, "=") + 1); continue }
                name[++n] = tag; value[n] = substr($f, index($f, "=") + 1)
            }
            for (i = 2; i <= n; i++)
                for (j = i; j > 1 && name[j - 1] > name[j]; j--) {
                    t = name[j]; name[j] = name[j - 1]; name[j - 1] = t
                    t = value[j]; value[j] = value[j - 1]; value[j - 1] = t
                }
            print "[Event \"" escaped($1) "\"]"
            print "[Site \"" escaped(roster["Site"]) "\"]"
            print "[Date \"" escaped(roster["Date"]) "\"]"
            print "[Round \"" escaped(roster["Round"]) "\"]"
            print "[White \"" escaped($2) "\"]"
            print "[Black \"" escaped(roster["Black"]) "\"]"
            print "[Result \"*\"]"
            for (i = 1; i <= n; i++)
                print "[" name[i] " \"" escaped(value[i]) "\"]"
            print ""
            print ($6 == "" ? "*" : filled($6))
            print ""
        }
    ' "$@"
}

prepare_standard_sets() {
    local generator=$1 source=$2
    local problems=2000
    local sets=(plain epd sides left-out droppable chess960 bom bom-board headers escaped
        windows-1252)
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
    # Only left-out.fen has lines without a board, which its message names;
    # illegal positions and cut values are named too, and such a run ends
    # with status 5.
    local status=0
    (cd "$work" && "$KESTROV_PROGRAM" --format=standard --batch --quiet \
        "${files[@]/%/.fen}") 2>"$work/converted" || status=$?
    ((status == 5)) || fail "the conversion ended with status $status: $(cat "$work/converted")"
    local message="kestrov: left-out.fen: 3 positions were left out: their lines hold no valid board (line 4: not eight ranks; line 7: a rank not of eight squares; line 5: a character that is no piece)."
    grep -q -x -F "$message" "$work/converted" ||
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
