#!/usr/bin/env bash
# The README's Install section, run as written, in its order, in a throwaway
# Debian 12 root (mmdebstrap) as an ordinary user whom sudo lets in: each
# way's commands one after another (the Debian package, then from source
# for everybody and for yourself), each way's uninstall after it, as the
# README asks before the next. Every command block must succeed; after each
# uninstall the prefix may hold only what the README says stays (the shared
# folders, empty, and the file-type and menu caches), and no file of
# Kestrov's. Nothing is installed on this machine.
#
# Prints "PASS: what" or "FAIL: what" per step; exits 77 without root
# rights (run through sudo as debian-package.sh is) or mmdebstrap.
#   readme-install.sh SOURCE_ROOT
set -euo pipefail
source_root=$(cd "$1" && pwd)
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/../support/test-lib.sh"

if [[ $(id -u) -ne 0 ]]; then
    if command -v sudo >/dev/null && sudo -n true 2>/dev/null; then
        exec sudo -n env "PATH=$PATH" ${TMPDIR:+"TMPDIR=$TMPDIR"} "$0" "$@"
    fi
    skip "the throwaway root needs root rights, and sudo does not let this user in without a password"
fi
command -v mmdebstrap >/dev/null || skip "mmdebstrap is missing (see scripts/packages-test.txt)"

make_scratch "${TMPDIR:-/tmp}"
unmount_root() {
    findmnt -rn -o TARGET | awk -v work="$work/" 'index($0, work) == 1' | sort -r |
        while read -r mount; do umount -l "$mount" || true; done
    rm -rf --one-file-system "$work/root"
}
at_exit unmount_root

# The Install section's shell blocks, in order, each in a file of its own
# named by its number and the heading it stands under.
mkdir "$work/blocks"
sed -n '/^## Install$/,/^## [^I]/p' "$source_root/README.md" | awk -v out="$work/blocks" '
    /^#+ / { heading = $0; sub(/^#+ /, "", heading); gsub(/[^A-Za-z0-9]+/, "-", heading) }
    /^ *```sh$/ { n++; file = sprintf("%s/%02d-%s.sh", out, n, heading); inside = 1; next }
    /^ *```$/ { inside = 0; next }
    inside { sub(/^   /, ""); print >file }'
# The files the README says dpkg-buildpackage writes beside the clone.
sed -n '/^### As a Debian package$/,/^### /p' "$source_root/README.md" | tr '\n' ' ' |
    grep -o '`kestrov[^` ]*\.\(deb\|buildinfo\|changes\)`' | tr -d '`' >"$work/blocks/debian-outputs.txt" || true
[[ -s $work/blocks/debian-outputs.txt ]] || fail "the README names no file that dpkg-buildpackage writes"
count=$(find "$work/blocks" -name '*.sh' | wc -l)
((count >= 7)) || fail "only $count shell blocks in the README's Install section"

# What the user does in the root, block by block; the Debian package's
# remove and purge are the README's words outside its blocks.
cat >"$work/as-user.sh" <<'END'
#!/bin/bash
cd ~/k
# A clone as git has it, to see what the build leaves in it.
git init -q && git add -A && git -c user.name=test -c user.email=test@localhost commit -qm clone
scratch=$(mktemp -d)
snapshot() { find /usr/local "$HOME/.local" 2>/dev/null | LC_ALL=C sort >"$1"; }
# After an uninstall: nothing of Kestrov's, and nothing new but the shared
# folders the README names and the caches.
check_left() { # what
    local new bad
    new=$(LC_ALL=C comm -13 "$scratch/before.txt" <(snapshot /dev/stdout))
    bad=$(grep -i kestrov <<<"$new" || true)
    bad+=$(grep -v -E '/(bin|lib|share|share/doc|share/applications|share/applications/mimeinfo\.cache|share/mime(/.*)?|share/icons|share/icons/hicolor(/[0-9x]+(/apps)?)?|share/metainfo|share/man|share/man/man1|share/bash-completion(/completions)?|\.local)$' <<<"$new" || true)
    if [[ -z $bad ]]; then echo "PASS: $1 leaves only what the README says stays"
    else echo "FAIL: $1 leaves what the README does not list:"; echo "$bad"; fi
}
snapshot "$scratch/before.txt"
for block in /srv/blocks/*.sh; do
    name=$(basename "$block" .sh)
    # What the prefixes hold just before an install: the packages of the
    # steps before it make folders there of their own (Python's
    # dist-packages, fonts).
    ! grep -q 'cmake --install' "$block" || snapshot "$scratch/before.txt"
    if bash -e "$block" >"$scratch/$name.log" 2>&1; then
        echo "PASS: $name"
    else
        echo "FAIL: $name:"; tail -20 "$scratch/$name.log"
    fi
    case $name in
    *As-a-Debian-package)
        while read -r output; do
            [[ -f ../$output ]] && echo "PASS: dpkg-buildpackage wrote $output" || echo "FAIL: no $output beside the clone: $(ls ..)"
        done </srv/blocks/debian-outputs.txt
        untracked=$(git status --porcelain 2>/dev/null)
        [[ -z $untracked ]] && echo "PASS: the build leaves the clone as git has it" || echo "FAIL: the build leaves in the clone: $untracked"
        sudo apt-get remove -y kestrov >"$scratch/remove.log" 2>&1 && echo "PASS: apt-get remove kestrov" || echo "FAIL: apt-get remove kestrov"
        dpkg-query -W kestrov >/dev/null 2>&1 && echo "FAIL: dpkg still knows kestrov after remove" || echo "PASS: nothing of the package is left for purge"
        [[ ! -e /usr/share/doc/kestrov && ! -e /usr/bin/kestrov ]] && echo "PASS: remove leaves no file of the package" || echo "FAIL: remove left files"
        ;;
    esac
    grep -q 'xargs' "$block" && check_left "$name"
done
rm -rf "$scratch"
exit 0
END
chmod +x "$work/as-user.sh"

mirrors=()
for file in /etc/apt/sources.list.d/*.sources /etc/apt/sources.list; do
    [[ -f $file ]] && mirrors+=("$file")
done
reuse_cache='mkdir -p "$1/var/cache/apt/archives" && { cp -al /var/cache/apt/archives/*.deb "$1/var/cache/apt/archives/" 2>/dev/null || true; }'
started=$SECONDS
if ! mmdebstrap --variant=apt --mode=root --format=directory --include=sudo,ca-certificates,git \
    --setup-hook="$reuse_cache" \
    --customize-hook="chroot \"\$1\" useradd --create-home --shell /bin/bash user" \
    --customize-hook="echo 'user ALL=(ALL) NOPASSWD: ALL' >\"\$1/etc/sudoers.d/user\"" \
    --customize-hook="mkdir -p \"\$1/home/user/k\" && (cd '$source_root' && git -c safe.directory='$source_root' ls-files -z | tar --null -T - -cf -) | tar -xf - -C \"\$1/home/user/k\" && cp -a '$work/blocks' \"\$1/srv/blocks\" && cp '$work/as-user.sh' \"\$1/srv/\" && chroot \"\$1\" chown -R user: /home/user/k" \
    --customize-hook="chroot \"\$1\" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/home/user USER=user LC_ALL=C.UTF-8 runuser -u user -- /srv/as-user.sh >'$work/steps.log' 2>&1" \
    bookworm "$work/root" "${mirrors[@]}" >"$work/mmdebstrap.log" 2>&1; then
    tail -30 "$work/mmdebstrap.log"
    fail "mmdebstrap could not make the root"
fi
echo "the root and the Install section's commands: $((SECONDS - started)) s"
cat "$work/steps.log"
! grep -q '^FAIL' "$work/steps.log"
