#!/usr/bin/env bash
# Checks the file type of position files (*.fen) that kestrov installs:
# well-formed XML, accepted without a word by update-mime-database (which
# reports mistakes but still exits 0) in a private folder, and a type that
# file names such as "Set 1.FEN" resolve to. Debian's own shared-mime-info
# must still have no type of its own for *.fen, or ours would be a second one.
#   mime-type.sh MIME_XML
set -euo pipefail
xml=$1
type=application/x-fen
source "$(dirname "${BASH_SOURCE[0]}")/../support/test-lib.sh"

for tool in xmllint update-mime-database; do
    command -v "$tool" >/dev/null || fail "$tool is missing (see scripts/packages-test.txt)"
done

system_types=/usr/share/mime/packages/freedesktop.org.xml
if [[ -f $system_types ]] && grep -qi 'pattern="\*\.fen"' "$system_types"; then
    fail "$system_types now has a type for *.fen; kestrov's own type is no longer needed"
fi

xmllint --noout "$xml"

make_scratch
mkdir -p "$work/mime/packages"
cp "$xml" "$work/mime/packages/"
# Pointing XDG_DATA_HOME at the folder keeps the tool from remarking that
# nobody searches it.
XDG_DATA_HOME=$work update-mime-database "$work/mime" >"$work/log" 2>&1 ||
    fail "update-mime-database failed: $(cat "$work/log")"
[[ ! -s $work/log ]] || fail "update-mime-database reported: $(cat "$work/log")"
grep -qE "^[0-9]+:$type:\\*\\.fen$" "$work/mime/globs2" ||
    fail "no *.fen pattern for $type in the database: $(cat "$work/mime/globs2")"
grep -qxF "$type text/plain" "$work/mime/subclasses" || fail "$type is not a kind of text/plain"

# Beside the system's types, as a file manager sees them (GLib), if gio is here.
if command -v gio >/dev/null; then
    for name in "Set 1.FEN" "studies.fen"; do
        printf '8/8/8/8/8/8/6k1/4K2R\n' >"$work/$name"
        found=$(XDG_DATA_HOME=$work XDG_DATA_DIRS=/usr/share gio info -a standard::content-type "$work/$name" |
            sed -n 's/^ *standard::content-type: //p')
        [[ $found == "$type" ]] || fail "\"$name\" is of type $found, not $type"
    done
fi
echo "$type: *.fen"
