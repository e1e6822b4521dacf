#!/usr/bin/env bash
# Undoes install-prefix.sh's install as the README's uninstall does: every
# file the install listed, then Kestrov's own folders. What may stay are the
# shared folders of the desktop's layout (the README names them), empty; no
# file stays.
#   uninstall-prefix.sh BUILD_DIR PREFIX
set -euo pipefail
build_dir=$1
prefix=$2
source "$(dirname "${BASH_SOURCE[0]}")/../support/test-lib.sh"

[[ -f $build_dir/install_manifest.txt ]] || fail "no install_manifest.txt in $build_dir"
xargs -d '\n' rm -f <"$build_dir/install_manifest.txt"
rmdir "$prefix"/lib/kestrov "$prefix"/share/doc/kestrov
# The file-type and menu caches that open-with.sh made, as the README's lines do.
update-mime-database "$prefix/share/mime" 2>/dev/null || true
update-desktop-database "$prefix/share/applications" 2>/dev/null || true
left=$(cd "$prefix" && find . -mindepth 1 -type f ! -path './share/mime/*' ! -name mimeinfo.cache -printf '%P\n')
[[ -z $left ]] || fail "files left after the uninstall: $left"
shared=$(cd "$prefix" && find . -mindepth 1 -type d -empty -printf '%P\n' | sort)
echo "empty shared folders left: $(tr '\n' ' ' <<<"$shared")"
while read -r folder; do
    [[ -z $folder ]] && continue
    case $folder in
    bin | lib | share/applications | share/doc | share/mime/* | share/icons/hicolor/*/apps | \
        share/metainfo | share/man/man1 | share/bash-completion/completions) ;;
    *) fail "an empty folder of Kestrov's own is left: $folder" ;;
    esac
done <<<"$shared"
rm -rf "$prefix"
