#!/usr/bin/env bash
# `cmake --install` into a prefix other than the one the build was configured
# with, as the README's "For yourself" install does: a private folder inside
# the build folder. Checks the files against the
# README's table "What it installs" (each row there is installed, and nothing
# else is), the desktop entries' Exec lines (the installed program, quoted as
# desktop files want it), the worked example converted by the
# installed program, and its window module found in the installed library
# folder. The install stays for the tests that need it (fixture
# kestrov_installed); uninstall-prefix.sh removes it.
# First, an install into a scratch prefix with blanks and a $ in its name:
# the entries quote the program's path, and GLib, reading them as a desktop
# does, starts the program there ("Convert to PGN" without a display).
#   install-prefix.sh BUILD_DIR PREFIX README
set -euo pipefail
build_dir=$1
prefix=$2
readme=$3
source "$(dirname "${BASH_SOURCE[0]}")/../support/test-lib.sh"

make_scratch
printf '[Event "Study 1"]\r\n[White "Mate in 2"]\r\n8/8/8/8/8/8/6k1/4K2R\r\n' >"$work/study.fen"
printf '[Event "Study 1"]\r\n[White "White to move"]\r\n[FEN "8/8/8/8/8/8/6k1/4K2R w"]\r\n*\r\n' >"$work/expected"

odd_prefix="$work/my \$programs"
cmake --install "$build_dir" --prefix "$odd_prefix" >"$work/install.log" 2>&1 ||
    fail "cmake --install into \"$odd_prefix\" failed: $(cat "$work/install.log")"
line=$(sed -n 's/^Exec=//p' "$odd_prefix/share/applications/kestrov_convert.desktop")
[[ $line == "\"$work/my \\\\\$programs/bin/kestrov\" /NOUI %f" ]] || fail "an odd prefix's Exec line: $line"
desktop-file-validate "$odd_prefix"/share/applications/*.desktop || fail "the odd prefix's entries are not valid"
if command -v gio >/dev/null; then
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM HOME="$work" XDG_RUNTIME_DIR="$work" \
        gio launch "$odd_prefix/share/applications/kestrov_convert.desktop" "$work/study.fen"
    converted() { [[ -f $work/STUDY.PGN ]]; }
    eventually converted || fail "the odd prefix's Convert to PGN entry wrote nothing"
    cmp -s "$work/STUDY.PGN" "$work/expected" || fail "unexpected STUDY.PGN: $(cat -A "$work/STUDY.PGN")"
    echo "Exec=$line: started by gio"
fi

rm -rf "$prefix"
mkdir -p "$prefix"
cmake --install "$build_dir" --prefix "$prefix" >"$prefix.log" 2>&1 || fail "cmake --install failed: $(cat "$prefix.log")"
rm -f "$prefix.log"

# The README's table, its brace lists spelt out, against what is there.
sed -n '/^#### What it installs/,/^###/p' "$readme" | sed -n 's/^| `\([^`]*\)` |.*/\1/p' >"$work/table"
[[ -s $work/table ]] || fail "no table \"What it installs\" in the README"
while read -r row; do
    eval "printf '%s\n' $row"
done <"$work/table" | sort >"$work/documented"
(cd "$prefix" && find . -type f -printf '%P\n' | sed 's|^lib/[^/]*-linux-gnu/|lib/|' | sort) >"$work/installed"
diff -u "$work/documented" "$work/installed" >"$work/diff" ||
    fail "the README's table and the install differ (- README, + installed): $(cat "$work/diff")"
echo "installed what the README lists: $(wc -l <"$work/installed") files"

# Each entry starts the program this install put there.
exec_program=$prefix/bin/kestrov
for entry in kestrov.desktop kestrov_convert.desktop; do
    line=$(sed -n 's/^Exec=//p' "$prefix/share/applications/$entry")
    case $entry in
    kestrov.desktop) expected="$exec_program %f" ;;
    *) expected="$exec_program /NOUI %f" ;;
    esac
    [[ $line == "$expected" ]] || fail "$entry: Exec=$line, not Exec=$expected"
done
[[ -x $prefix/bin/kestrov ]] || fail "$prefix/bin/kestrov is not an executable"
echo "Exec=$exec_program %f"

mkdir "$work/studies"
cp "$work/study.fen" "$work/studies/study.fen"
status=0
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$prefix/bin/kestrov" /NOUI "$work/studies/study.fen" || status=$?
[[ $status -eq 0 ]] || fail "the installed kestrov /NOUI exited with status $status"
cmp -s "$work/studies/STUDY.PGN" "$work/expected" || fail "unexpected STUDY.PGN: $(cat -A "$work/studies/STUDY.PGN")"
echo "the installed program converted studies/study.fen"

# Without the switch the program loads its window module from the installed
# library folder; with no display it says so and ends.
status=0
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$prefix/bin/kestrov" 2>"$work/window.err" || status=$?
[[ $status -eq 4 ]] || fail "the installed kestrov without a display exited with $status: $(cat "$work/window.err")"
grep -q 'no display to open the window on' "$work/window.err" ||
    fail "the installed kestrov without a display said: $(cat "$work/window.err")"
echo "the window module loads from the installed library folder"
