#!/usr/bin/env bash
# Builds the Debian package and checks it without installing it: the package
# is unpacked into a private folder in the build tree (dpkg-deb -x), never
# given to dpkg, so the machine's package database stays untouched and any
# user can run this. Checks the control fields, the file list (the listing
# and the unpacked tree), that every library the program links is found in a
# package its Depends names, and converts the worked example with the
# unpacked program in batch mode without a display.
#   deb-install.sh BUILD_DIR VERSION_TEXT
set -euo pipefail
build_dir=$(cd "$1" && pwd)
version=$2
source "$(dirname "${BASH_SOURCE[0]}")/../support/test-lib.sh"

for tool in cpack dpkg dpkg-deb file objdump ldd; do
    command -v "$tool" >/dev/null || fail "$tool is not installed; scripts/packages-test.txt lists the package that has it"
done

make_scratch "$build_dir"

cpack --config "$build_dir/CPackConfig.cmake" -G DEB -B "$work/package" >"$work/cpack.log" 2>&1 ||
    fail "cpack failed: $(cat "$work/cpack.log")"
shopt -s nullglob
debs=("$work"/package/kestrov_*.deb)
shopt -u nullglob
[[ ${#debs[@]} -eq 1 ]] || fail "expected one kestrov .deb, found: ${debs[*]}"
deb=${debs[0]}
echo "package: ${deb##*/}"

# Control fields.
field() { dpkg-deb --field "$deb" "$1"; }
[[ $(field Package) == kestrov ]] || fail "package name is $(field Package)"
[[ $(field Version) == "$version" ]] || fail "package version is $(field Version), not $version"
[[ $(field Architecture) == "$(dpkg --print-architecture)" ]] || fail "architecture is $(field Architecture)"
depends=$(field Depends)
echo "depends: $depends"
# The package names in Depends, alternatives included, without versions.
depends_names=$(tr ',|' '\n\n' <<<"$depends" | sed -e 's/(.*)//' -e 's/:any//' -e 's/[[:space:]]//g' | grep . | sort -u)
for needed in libqt6widgets6 qt6-qpa-plugins fonts-dejavu-core; do
    grep -qxF -- "$needed" <<<"$depends_names" || fail "Depends lacks $needed"
done

# File list, as listed and as unpacked.
dpkg-deb --contents "$deb" | awk '{ print $6 }' >"$work/contents"
dpkg-deb -x "$deb" "$work/root"
for path in \
    ./usr/bin/kestrov \
    ./usr/share/applications/kestrov.desktop \
    ./usr/share/applications/kestrov_convert.desktop \
    ./usr/share/mime/packages/org.kestrov.Kestrov.xml \
    ./usr/share/icons/hicolor/32x32/apps/kestrov.png \
    ./usr/share/icons/hicolor/48x48/apps/kestrov.png \
    ./usr/share/icons/hicolor/128x128/apps/kestrov.png \
    ./usr/share/icons/hicolor/256x256/apps/kestrov.png \
    ./usr/share/metainfo/org.kestrov.Kestrov.metainfo.xml \
    ./usr/share/man/man1/kestrov.1 \
    ./usr/share/doc/kestrov/copyright \
    ./usr/share/bash-completion/completions/kestrov; do
    grep -qxF -- "$path" "$work/contents" || fail "the package lacks $path"
    [[ -f $work/root/$path ]] || fail "$path is listed but not unpacked"
done
# Nothing outside /usr.
if grep -v -e '^\./$' -e '^\./usr/' "$work/contents" >"$work/outside"; then
    fail "the package has files outside /usr: $(cat "$work/outside")"
fi
program=$work/root/usr/bin/kestrov
[[ -x $program ]] || fail "/usr/bin/kestrov is not executable"
# The window module, in the library folder (with its multiarch part on Debian).
mapfile -t modules < <(grep -E '^\./usr/lib/(.*/)?kestrov/kestrov-window\.so$' "$work/contents")
[[ ${#modules[@]} -eq 1 ]] || fail "the package lacks the window module kestrov/kestrov-window.so"
module=$work/root/${modules[0]}

# Every library the program and its module name (NEEDED) must be found on this
# system, in a package that Depends names.
for elf in "$program" "$module"; do
    mapfile -t needed_libraries < <(objdump -p "$elf" | awk '$1 == "NEEDED" { print $2 }')
    ((${#needed_libraries[@]})) || fail "objdump found no NEEDED libraries in $elf"
    ldd "$elf" >"$work/ldd" 2>&1 || fail "ldd failed: $(cat "$work/ldd")"
    for library in "${needed_libraries[@]}"; do
        path=$(awk -v name="$library" '$1 == name && $2 == "=>" { print $3 }' "$work/ldd")
        [[ -n $path && $path != not ]] || fail "$library is not found: $(cat "$work/ldd")"
        # dpkg knows a file under the name its package ships, which with merged
        # /usr may be the /lib or the /usr/lib one.
        owner=""
        for candidate in "$path" "$(readlink -f "$path")" "${path#/usr}" "/usr$path"; do
            owner=$(dpkg -S "$candidate" 2>/dev/null | head -1 | sed 's/:.*//') && [[ -n $owner ]] && break
        done
        [[ -n $owner ]] || fail "no package owns $path ($library)"
        # An architecture qualifier (libc6:amd64) is not part of the name in Depends.
        owner_names=$(tr ',' '\n' <<<"$owner" | sed -e 's/:[a-z0-9-]*$//' -e 's/[[:space:]]//g')
        grep -qxF -f <(echo "$owner_names") <<<"$depends_names" ||
            fail "$library comes from $owner, which Depends does not name"
        echo "$(basename "$elf") links $library from $owner"
    done
done

# The worked example, converted by the unpacked program with no display to be had.
mkdir "$work/studies"
printf '[Event "Study 1"]\r\n[White "Mate in 2"]\r\n8/8/8/8/8/8/6k1/4K2R\r\n' >"$work/studies/study.fen"
printf '[Event "Study 1"]\r\n[White "White to move"]\r\n[FEN "8/8/8/8/8/8/6k1/4K2R w"]\r\n*\r\n' >"$work/expected"
status=0
(cd "$work" && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM \
    "$program" /NOUI "$work/studies/study.fen") || status=$?
[[ $status -eq 0 ]] || fail "kestrov /NOUI exited with status $status"
output=$work/studies/STUDY.PGN
[[ -f $output ]] || fail "kestrov /NOUI wrote no $output"
cmp -s "$output" "$work/expected" || fail "unexpected content in STUDY.PGN: $(cat -A "$output")"
echo "unpacked, checked and converted: studies/study.fen -> studies/STUDY.PGN"

# Without the switch the program loads its window module from the library
# folder; with no display it says so and ends.
status=0
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program" 2>"$work/window.err" || status=$?
[[ $status -eq 4 ]] || fail "kestrov without a display exited with $status: $(cat "$work/window.err")"
grep -q 'no display to open the window on' "$work/window.err" ||
    fail "kestrov without a display said: $(cat "$work/window.err")"
echo "the window module loads from the library folder"
