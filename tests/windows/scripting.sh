#!/usr/bin/env bash
# Batch runs of kestrov.exe as a cmd script starts them: `start /wait` waits
# for the program and hands its exit status to the script, whatever the run
# came to. Without a display, so that no message can wait for a click.
#
# Usage: scripting.sh WINE_RUN PREFIX PROGRAM.exe CONSOLE_PROGRAM.com
set -euo pipefail
wine_run=$1
prefix=$2
program=$3
console=$4

source "$(dirname "${BASH_SOURCE[0]}")/../support/test-lib.sh"
make_scratch

cp "$program" "$work/kestrov.exe"
cp "$console" "$work/kestrov.com"
printf '[Event "E"]\r\n1/1\r\n' >"$work/set1.fen"
for case in "set1.fen:0" "none.fen:1" "notes.txt:2"; do
    name=${case%:*}
    want=${case##*:}
    # cmd's own status is the last errorlevel; only the time limit is a failure.
    ended=0
    said=$(cd "$work" && timeout 120 "$wine_run" "$prefix" cmd /v:on /c \
        "start \"\" /wait kestrov.exe /NOUI $name 2>nul & echo status !errorlevel!") || ended=$?
    ((ended != 124)) || fail "start /wait kestrov.exe /NOUI $name did not end"
    [[ $said == *"status $want"* ]] || fail "start /wait kestrov.exe /NOUI $name: \"$said\", not status $want"
done
[[ -f $work/SET1.PGN ]] || fail "start /wait kestrov.exe /NOUI set1.fen wrote no SET1.PGN"
echo "PASS: start /wait gives cmd the exit status"

# --version and --help print to standard output when a script catches it.
(cd "$work" && timeout 120 "$wine_run" "$prefix" cmd /c "kestrov.exe --version >version.txt") ||
    fail "kestrov.exe --version ended with $?"
[[ $(tr -d '\r' <"$work/version.txt") == "kestrov "[0-9]* ]] ||
    fail "kestrov.exe --version printed \"$(cat "$work/version.txt")\""
(cd "$work" && timeout 120 "$wine_run" "$prefix" cmd /c "kestrov.exe --help >help.txt") ||
    fail "kestrov.exe --help ended with $?"
grep -q -- '--batch' "$work/help.txt" || fail "kestrov.exe --help printed \"$(cat "$work/help.txt")\""
# The help names only what this program takes, and the documentation beside it.
! grep -qiE -- '-style|-display|toolkit|man kestrov' "$work/help.txt" ||
    fail "kestrov.exe --help names what the Windows program does not take: $(cat "$work/help.txt")"
grep -q 'README.txt' "$work/help.txt" || fail "kestrov.exe --help does not name README.txt"
echo "PASS: --version and --help"

# Lines written to a file end in CR LF, as cmd and Windows' own tools write
# them: standard output and standard error, from both programs.
crlf_lines() { # file: every line ends in CR LF
    [[ -s $1 ]] && (($(grep -c $'\r$' "$1") == $(wc -l <"$1"))) && [[ $(tail -c 2 "$1" | od -An -c | tr -d ' ') == '\r\n' ]]
}
for name in kestrov.exe kestrov.com; do
    for command in "--version >lines.txt" "--help >lines.txt" "-b none.fen 2>lines.txt"; do
        rm -f "$work/lines.txt"
        (cd "$work" && timeout 120 "$wine_run" "$prefix" cmd /c "$name $command") || true
        crlf_lines "$work/lines.txt" || fail "$name $command: lines not in CR LF: $(od -c "$work/lines.txt" | head)"
    done
done
echo "PASS: lines in CR LF"

# Text that cannot be written (a full disk) is an error, as in every GNU
# program: a line on standard error and status 1, from both programs. The
# program gets the descriptors themselves, not the files wine-run keeps.
for name in kestrov.exe kestrov.com; do
    for option in --version --help; do
        status=0
        (cd "$work" && KESTROV_WINE_TERMINAL=1 timeout 120 "$wine_run" "$prefix" "$work/$name" "$option" \
            >/dev/full 2>"$work/err") || status=$?
        said=$(tr -d '\r' <"$work/err")
        [[ $status == 1 && $said == "kestrov: write error: "?* && $said != *$'\n'* ]] ||
            fail "$name $option >/dev/full ended with $status and said \"$said\""
    done
done
echo "PASS: --version and --help report a failed write"

# A batch run whose messages cannot be written to standard error (a full
# disk) ends with status 1 at least, from both programs, as on Linux: one
# with something to say ends with 1, one with nothing to say with its own.
for name in kestrov.exe kestrov.com; do
    for case in "-b set1.fen:1" "/NOUI gone.fen:1" "/NOUI notes.txt:2" "-b -q set1.fen:0" "/NOUI set1.fen:0"; do
        arguments=${case%:*}
        want=${case##*:}
        status=0
        # shellcheck disable=SC2086 # the arguments are split on purpose
        (cd "$work" && KESTROV_WINE_TERMINAL=1 timeout 120 "$wine_run" "$prefix" "$work/$name" $arguments \
            2>/dev/full) || status=$?
        [[ $status == "$want" ]] || fail "$name $arguments 2>/dev/full ended with $status, not $want"
    done
done
[[ -f $work/SET1.PGN && ! -e $work/NOTES.PGN ]] || fail "the runs with standard error full left: $(ls -A "$work")"
echo "PASS: a batch run whose message is lost ends with status 1 at least"
