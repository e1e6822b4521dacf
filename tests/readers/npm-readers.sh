#!/usr/bin/env bash
# Installs the PGN readers from npm that the reader tests use, each in its
# pinned version into a folder of its own under READERS (npm's cache there
# too; nothing global): scripts/setup --test runs it for the build folder,
# and a test runs it for a reader that is missing.
#   npm-readers.sh READERS [PACKAGE...]          installs (all when none named)
#   npm-readers.sh --check READERS PACKAGE       true when it is installed
set -euo pipefail

declare -A versions=([chess.js]=1.4.0 [chessops]=0.15.1 [@mliebelt/pgn-parser]=1.4.19)

installed() {
    local manifest="$1/$2/node_modules/$2/package.json"
    [[ -f $manifest ]] && grep -q "\"version\": \"${versions[$2]}\"" "$manifest"
}

if [[ $1 == --check ]]; then
    installed "$2" "$3"
    exit
fi
readers=$1
shift
packages=("$@")
((${#packages[@]})) || packages=("${!versions[@]}")
for package in "${packages[@]}"; do
    installed "$readers" "$package" && continue
    folder="$readers/$package"
    mkdir -p "$folder"
    timeout 300 npm install --prefix "$folder" --cache "$readers/npm-cache" --no-audit --no-fund \
        --no-save "$package@${versions[$package]}"
done
