#!/bin/sh
# Builds the Debian package, checks its fields and file list, installs it on
# this machine, converts a small position file with the installed program in
# batch mode without a display, and removes the package again.
#   deb-install.sh BUILD_DIR VERSION_TEXT
# Needs root for dpkg; skipped (status 77) otherwise.

build_dir=$1
version=$2

if [ "$(id -u)" -ne 0 ]; then
    echo "skipped: installing the package with dpkg needs root"
    exit 77
fi
for tool in cpack dpkg dpkg-deb file flock; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "$tool is not installed; scripts/packages.txt lists the package that has it"
        exit 1
    fi
done

work=$(mktemp -d)
installed=false
cleanup() {
    if $installed && ! dpkg -r kestrov >/dev/null; then
        echo "could not remove the kestrov package"
    fi
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

fail() {
    echo "$*"
    exit 1
}

# dpkg admits one installer at a time; wait for other runs of this test.
exec 9>/tmp/kestrov-deb-install.lock
flock 9

cpack --config "$build_dir/CPackConfig.cmake" -G DEB -B "$work/package" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log"; fail "cpack failed"; }
set -- "$work"/package/kestrov_*.deb
[ $# -eq 1 ] && [ -f "$1" ] || fail "expected one kestrov .deb, found: $*"
deb=$1
echo "package: ${deb##*/}"

# Fields.
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = kestrov ] || fail "package name is $(field Package)"
[ "$(field Version)" = "$version" ] || fail "package version is $(field Version), not $version"
depends=$(field Depends)
echo "depends: $depends"
for needed in libqt6widgets6 qt6-qpa-plugins fonts-dejavu-core; do
    echo "$depends" | grep -qw -- "$needed" || fail "Depends lacks $needed"
done

# File list.
echo "files:"
dpkg-deb -c "$deb" | tee "$work/contents"
for path in \
    ./usr/bin/kestrov \
    ./usr/share/applications/kestrov.desktop \
    ./usr/share/icons/hicolor/32x32/apps/kestrov.png \
    ./usr/share/icons/hicolor/48x48/apps/kestrov.png \
    ./usr/share/icons/hicolor/128x128/apps/kestrov.png \
    ./usr/share/icons/hicolor/256x256/apps/kestrov.png \
    ./usr/share/metainfo/org.kestrov.Kestrov.metainfo.xml \
    ./usr/share/man/man1/kestrov.1; do
    awk '{ print $6 }' "$work/contents" | grep -qxF -- "$path" || fail "the package lacks $path"
done

if dpkg-query -W -f='${Status}' kestrov 2>/dev/null | grep -q 'ok installed'; then
    echo "note: replacing the kestrov package already installed; it is removed at the end"
fi
dpkg -i "$deb" >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log"; installed=true; fail "dpkg -i failed"; }
installed=true

# Convert the worked example in batch mode, with no display to be had.
mkdir "$work/studies"
printf '[Event "Study 1"]\r\n[White "Mate in 2"]\r\n8/8/8/8/8/8/6k1/4K2R\r\n' >"$work/studies/study.fen"
printf '[Event "Study 1"]\r\n[White "White to move"]\r\n[FEN "8/8/8/8/8/8/6k1/4K2R w"]\r\n*\r\n' >"$work/expected"
cp "$work/expected" "$work/expected-crlf"
printf '\r\n' >>"$work/expected-crlf"

(cd "$work" && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM \
    /usr/bin/kestrov /NOUI "$work/studies/study.fen")
status=$?
[ "$status" -eq 0 ] || fail "kestrov /NOUI exited with status $status"
output="$work/studies/STUDY.PGN"
[ -f "$output" ] || fail "kestrov /NOUI wrote no $output"
# Whether one more CR LF ends the file is the program's choice.
cmp -s "$output" "$work/expected" || cmp -s "$output" "$work/expected-crlf" ||
    { od -c "$output"; fail "unexpected content in STUDY.PGN"; }
echo "converted: studies/study.fen -> studies/STUDY.PGN"

dpkg -r kestrov >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log"; fail "dpkg -r failed"; }
installed=false
[ ! -e /usr/bin/kestrov ] || fail "/usr/bin/kestrov is still there after dpkg -r"
echo "installed, converted and removed"
