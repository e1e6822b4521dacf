#!/usr/bin/env bash
# The --help text read by a tool: help2man makes a manual page from it whose
# SYNOPSIS holds the three ways to call the program (the "Usage:" line and
# its "or:" lines), and whose REPORTING BUGS section says where to.
#
# Usage: help2man.sh PROGRAM
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../support/test-lib.sh"
command -v help2man >/dev/null || fail "help2man is missing (see scripts/packages-test.txt)"
make_scratch
help2man --no-info --no-discard-stderr "$1" >"$work/page" || fail "help2man failed"
synopsis=$(sed -n '/^\.SH SYNOPSIS/,/^\.SH/p' "$work/page")
forms=$(grep -c '^\.B kestrov$' <<<"$synopsis" || true)
[[ $forms == 3 ]] || fail "help2man's SYNOPSIS holds $forms ways to call the program, not 3:"$'\n'"$synopsis"
for form in 'batch' 'NOUI FILE\.fen'; do
    grep -q -- "$form" <<<"$synopsis" || fail "help2man's SYNOPSIS lacks the $form form:"$'\n'"$synopsis"
done
grep -q '^\.SH "REPORTING BUGS"' "$work/page" || fail "help2man's page has no REPORTING BUGS section"
echo "PASS"
