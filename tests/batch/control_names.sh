#!/usr/bin/env bash
# File names holding a line end: every message the program writes about
# them stays one line, the name quoted as GNU tools quote one.
#
# Usage: control_names.sh KESTROV
set -euo pipefail
program=$1
source "$(dirname "${BASH_SOURCE[0]}")/../support/test-lib.sh"

make_scratch
cp "$(dirname "${BASH_SOURCE[0]}")/../../examples/studies.fen" "$work"/$'a\nb.fen'
cd "$work"
run() {
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program" "$@" 2>&1 || true
}
said=$(run -b $'a\nb.fen' $'gone\n.fen')
want="kestrov: 'a\\nb.fen': written as 'A\\nB.PGN'
kestrov: 'gone\\n.fen': Error 2 No such file or directory"
[[ $said == "$want" ]] || fail "-b printed:
$said
not:
$want"
said=$(run /NOUI $'x\ty.txt')
[[ $said == "kestrov: 'x\\ty.txt': Please enter a FEN file!" ]] || fail "/NOUI printed: $said"
[[ -f $'A\nB.PGN' ]] || fail "nothing written: $(ls -A)"
echo "PASS"
