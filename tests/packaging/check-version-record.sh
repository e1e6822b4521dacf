#!/usr/bin/env bash
# Compiles the Windows resource script with the MinGW resource compiler, reads
# the compiled resources back as text and checks the version record and icon.
#   check-version-record.sh RC_FILE VERSION_TEXT
# VERSION_TEXT is the shown version, such as 2.03.0016; the numeric version
# must be the same numbers (2,3,0,16).

rc_file=$1
version_text=$2
windres=x86_64-w64-mingw32-windres
source "$(dirname "${BASH_SOURCE[0]}")/../support/test-lib.sh"

command -v "$windres" >/dev/null 2>&1 ||
    fail "$windres is not installed; scripts/packages-test.txt lists the package that has it"

# windres preprocesses the script with the MinGW C compiler unless told
# otherwise; the host preprocessor does the same job for this plain script.
preprocessor=
if ! command -v x86_64-w64-mingw32-gcc >/dev/null 2>&1; then
    preprocessor=--preprocessor=cpp
fi

make_scratch

"$windres" $preprocessor -i "$rc_file" -O res -o "$work/kestrov.res" || fail "$windres could not compile $rc_file"
"$windres" -i "$work/kestrov.res" -O rc -o "$work/decompiled.rc" || fail "$windres could not read the compiled resources back"

# 2.03.0016 -> "2, 3, 0, 16": major, minor, a zero, build.
numbers=$(echo "$version_text" | awk -F. 'NF == 3 { printf "%d, %d, 0, %d", $1, $2, $3 }')
[[ -n $numbers ]] || fail "the version text $version_text is not of the form major.minor.build"

failed=false
expect() {
    if ! grep -qF -- "$1" "$work/decompiled.rc"; then
        echo "missing from the compiled resources: $1"
        failed=true
    fi
}
expect "FILEVERSION $numbers"
expect "PRODUCTVERSION $numbers"
expect 'BLOCK "040904B0"'
expect "VALUE \"FileVersion\", \"$version_text\""
expect "VALUE \"ProductVersion\", \"$version_text\""
expect 'VALUE "ProductName", "Kestrov"'
expect 'VALUE "InternalName", "Kestrov"'
expect 'VALUE "FileDescription", "Kestrov FEN to PGN converter"'
expect 'VALUE "CompanyName", "The Kestrov developers"'
expect 'VALUE "OriginalFilename", "kestrov.exe"'
expect 'MIT License"'
expect 'VALUE "Translation", 0x409, 1200'
expect 'LANGUAGE 9, 1'
expect 'RT_GROUP_ICON'

if $failed; then
    echo "compiled resources, without the icon data:"
    grep -v '^ *0x' "$work/decompiled.rc"
    exit 1
fi
echo "version record $version_text ($numbers) and icon compiled"
