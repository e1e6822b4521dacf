#!/usr/bin/env bash
# Reproducible Windows packages: a second cross-build, from a copy of the
# source at another path, of the programs, the zip and the installer, with the
# SOURCE_DATE_EPOCH the first build used, must give the same bytes as
# build-windows/. Only the three targets are built; the tests are not.
# Prints "PASS: ..." or "FAIL: ..." and the hashes.
#   reproducible.sh SOURCE_ROOT BUILD_WINDOWS
set -euo pipefail
source_root=$(cd "$1" && pwd)
first=$(cd "$2" && pwd)
source "$(dirname "${BASH_SOURCE[0]}")/../support/test-lib.sh"

epoch=$(sed -n 's/^KESTROV_SOURCE_DATE_EPOCH:INTERNAL=//p' "$first/CMakeCache.txt")
[[ -n $epoch ]] || fail "$first was built without a SOURCE_DATE_EPOCH"
make_scratch "$first"
copy=$work/another/path/kestrov
mkdir -p "$copy"
# What a commit would hold: the tracked files and the new ones git does not ignore.
(cd "$source_root" && git ls-files -z -c -o --exclude-standard |
    while IFS= read -r -d '' file; do [[ -e $file || -L $file ]] && printf '%s\0' "$file"; done |
    tar --null -T - -cf -) | tar -xf - -C "$copy"

# The build's temporaries go with the scratch folder.
status=0
export TMPDIR=$work/tmp
mkdir "$TMPDIR"
started=$SECONDS
SOURCE_DATE_EPOCH=$epoch cmake -S "$copy" -B "$work/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$copy/cmake/mingw-w64-x86_64.cmake" -DBUILD_TESTING=OFF >"$work/build.log" 2>&1 ||
    fail "configure failed: $(cat "$work/build.log")"
targets=(kestrov kestrov_zip)
grep -q '^kestrov_console:' <(ninja -C "$work/build" -t targets all 2>/dev/null) && targets+=(kestrov_console)
grep -q '^KESTROV_MAKENSIS:FILEPATH=/' "$work/build/CMakeCache.txt" && targets+=(kestrov_installer)
cmake --build "$work/build" --target "${targets[@]}" >>"$work/build.log" 2>&1 ||
    fail "build failed: $(cat "$work/build.log")"
echo "second Windows build: $((SECONDS - started)) s"
# A build leaves nothing in the temporary folder (in /tmp, without this one).
left=$(find "$TMPDIR" -mindepth 1 -printf '%P ')
if [[ -z $left ]]; then
    echo "PASS: the Windows build left nothing in its temporary folder"
else
    echo "FAIL: the Windows build left this in its temporary folder (TMPDIR): $left"
    status=1
fi

differ=0
files=(kestrov.exe)
[[ ! -f $first/kestrov.com ]] || files+=(kestrov.com)
for file in "${files[@]}" "$(cd "$first" && ls kestrov-*-windows-x64.zip)" "$(cd "$first" && ls kestrov-*-setup.exe)"; do
    if cmp -s "$first/$file" "$work/build/$file"; then
        echo "same bytes: $file $(sha256sum <"$first/$file" | cut -c1-64)"
    else
        echo "different: $file: $(sha256sum "$first/$file" "$work/build/$file" 2>&1)"
        differ=1
    fi
done
if ((differ == 0)); then
    echo "PASS: the Windows program, zip and installer are the same from a copy at another path"
else
    echo "FAIL: the Windows packages differ between two builds of one source"
    status=1
fi
exit "$status"
