#!/usr/bin/env bash
# Runs the batch cases of tests/batch/cases against one build of the program.
#
# Usage: run-cases.sh CASES SYSTEM RUN...
#   SYSTEM  posix or windows: which cases apply
#   RUN...  how to run the program: a command that gets the command-line text
#           as its last argument and runs the program with it in the current
#           folder, returning its exit status
#
# Each case gets a fresh folder in the scratch folder, removed afterwards.
set -uo pipefail

cases=$1
system=$2
shift 2
run=("$@")
source "$(dirname "${BASH_SOURCE[0]}")/../support/test-lib.sh"

example=$'[Event "Study 1"]\r\n[White "Mate in 2"]\r\n8/8/8/8/8/8/6k1/4K2R\r\n[Event "Study 2"]\r\n[Black "Draw"]\r\n8/8/8/8/8/8/5kq1/7K\r\n'
output=$'[Event "Study 1"]\r\n[White "White to move"]\r\n[FEN "8/8/8/8/8/8/6k1/4K2R w"]\r\n*\r\n[Event "Study 2"]\r\n[White "Black to move"]\r\n[FEN "8/8/8/8/8/8/5kq1/7K b"]\r\n*\r\n'
old=$'an older PGN\r\n'
nothing=$'\r\n[Site "x"]\r\n'

trim() {
    local text=$1
    text=${text#"${text%%[![:space:]]*}"}
    printf '%s' "${text%"${text##*[![:space:]]}"}"
}

content_of() { # key
    case $1 in
    example) printf '%s' "$example" ;;
    output) printf '%s' "$output" ;;
    old) printf '%s' "$old" ;;
    nothing) printf '%s' "$nothing" ;;
    *) return 1 ;;
    esac
}

# Splits a ";" list into trimmed, non-empty entries, one a line.
entries() {
    local entry
    IFS=';' read -r -a list <<<"$1"
    for entry in "${list[@]}"; do
        entry=$(trim "$entry")
        [[ -n $entry ]] && printf '%s\n' "$entry"
    done
}

passed=0
failed=0
failures=()
make_scratch

fail_case() { # name what
    failures+=("$1: $2")
}

while IFS= read -r line || [[ -n $line ]]; do
    [[ -z $(trim "$line") || $line == \#* ]] && continue
    IFS='|' read -r name systems before command_line status errors after <<<"$line"
    name=$(trim "$name")
    systems=$(trim "$systems")
    [[ $systems == all || $systems == "$system" ]] || continue
    command_line=$(trim "$command_line")
    status=$(trim "$status")
    errors=$(trim "$errors")
    after=$(trim "$after")

    folder=$(mktemp -d "$work/case.XXXXXX")
    failed_before=${#failures[@]}
    while IFS= read -r entry; do
        if [[ $entry == folder:* ]]; then
            mkdir "$folder/${entry#folder:}"
            continue
        fi
        readonly=false
        if [[ $entry == readonly:* ]]; then
            readonly=true
            entry=${entry#readonly:}
        fi
        content_of "${entry#*=}" >"$folder/${entry%%=*}" || fail_case "$name" "unknown content in $entry"
        $readonly && chmod a-w "$folder/${entry%%=*}"
    done < <(entries "$before")

    actual_status=0
    (cd "$folder" && "${run[@]}" "$command_line") >"$folder.stdout" 2>"$folder.stderr" || actual_status=$?
    actual_errors=$(tr -d '\r' <"$folder.stderr"; printf x)
    actual_errors=${actual_errors%x}
    expected_errors=$(printf '%b' "$errors"; printf x)
    expected_errors=${expected_errors%x}

    [[ $actual_status == "$status" ]] || fail_case "$name" "exit status $actual_status, expected $status"
    # The expected text is a pattern: unquoted on purpose.
    # shellcheck disable=SC2053
    [[ $actual_errors == $expected_errors ]] ||
        fail_case "$name" "standard error $(printf '%q' "$actual_errors"), expected $(printf '%q' "$expected_errors")"
    [[ ! -s $folder.stdout ]] || fail_case "$name" "standard output $(printf '%q' "$(cat "$folder.stdout")")"

    expected_names=$(entries "$after" | sed -e 's/=.*//' | LC_ALL=C sort)
    actual_names=$(cd "$folder" && for entry in * .[!.]*; do
        [[ -e $entry ]] || continue
        if [[ -d $entry ]]; then printf '%s/\n' "$entry"; else printf '%s\n' "$entry"; fi
    done | LC_ALL=C sort)
    [[ $actual_names == "$expected_names" ]] ||
        fail_case "$name" "folder holds [$(tr '\n' ' ' <<<"$actual_names")], expected [$(tr '\n' ' ' <<<"$expected_names")]"
    while IFS= read -r entry; do
        [[ $entry == */ ]] && continue
        file=$folder/${entry%%=*}
        [[ -f $file ]] || continue
        cmp -s "$file" <(content_of "${entry#*=}") ||
            fail_case "$name" "${entry%%=*} holds $(printf '%q' "$(cat "$file")"), expected ${entry#*=}"
    done < <(entries "$after")

    chmod -R u+w "$folder"
    rm -rf "$folder" "$folder.stdout" "$folder.stderr"
    if ((${#failures[@]} > failed_before)); then
        failed=$((failed + 1))
        echo "FAIL   : $name"
    else
        passed=$((passed + 1))
        echo "PASS   : $name"
    fi
done <"$cases"

for failure in "${failures[@]}"; do
    echo "  $failure"
done
echo "$passed passed, $failed failed, 0 skipped"
((failed == 0 && passed > 0))
