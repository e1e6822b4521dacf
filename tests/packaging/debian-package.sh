#!/usr/bin/env bash
# The Debian source package, built and installed as a Debian developer and a
# user meet it, in throwaway Debian 12 roots (mmdebstrap) inside a scratch
# folder; nothing is installed on this machine.
#
# 1. Build root: a fresh root with only what mk-build-deps makes of
#    debian/control's Build-Depends; `dpkg-buildpackage -us -uc` there, from
#    a copy of the source at one path, then again from a copy at another.
#    The two builds must give the same bytes (.deb, the program and its
#    window module).
# 2. lintian --pedantic on the first build: no error and no warning.
# 3. The binaries carry the hardening: stack protector and fortified calls
#    (their symbols), a read-only relocation table bound at start-up, PIE.
# 4. Runtime root: a fresh root with a desktop's file-type tools; the .deb
#    installed with apt-get as a user would. As an ordinary user there,
#    xdg-mime and gio name the window's entry as the .fen default, and
#    `gio open` on a .fen starts the installed program, whose window (on
#    this machine's Xvfb) converts the file. Then apt-get remove and purge
#    leave no file, no folder the package made, and no state.
#
# Downloads: the roots start from the packages already in this machine's
# apt cache (hard links), so only what is missing there is fetched.
#
# Prints "PASS: name" or "FAIL: name" per part, with figures. The roots are
# made and entered with root rights (mmdebstrap --mode=root, chroot): an
# ordinary user whom sudo lets in without a password (sudo -n) runs it
# through sudo, and gets the kept packages as files of their own; without
# root rights it says why and exits 77.
# KESTROV_KEEP_DEBS=FOLDER keeps the built packages there; KESTROV_DEB=FILE
# skips parts 1 to 3 and installs that package instead.
#   debian-package.sh SOURCE_ROOT
set -euo pipefail
source_root=$(cd "$1" && pwd)
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/../support/test-lib.sh"
source "$here/../support/x11.sh"

if [[ $(id -u) -ne 0 ]]; then
    if command -v sudo >/dev/null && sudo -n true 2>/dev/null; then
        echo "not root: running through sudo (the throwaway roots are made and entered as root)"
        exec sudo -n env "PATH=$PATH" ${TMPDIR:+"TMPDIR=$TMPDIR"} ${KESTROV_DEB:+"KESTROV_DEB=$KESTROV_DEB"} \
            ${KESTROV_KEEP_DEBS:+"KESTROV_KEEP_DEBS=$KESTROV_KEEP_DEBS"} "$0" "$@"
    fi
    reason="sudo does not let this user in without a password (sudo -n)"
    command -v sudo >/dev/null || reason="sudo is not installed"
    echo "skipped: making and entering the throwaway roots needs root rights, and $reason; run it as root, or as a user whom sudo lets in"
    exit 77
fi
for tool in mmdebstrap mk-build-deps lintian dpkg-parsechangelog Xvfb xdotool readelf nm; do
    command -v "$tool" >/dev/null || fail "$tool is missing (scripts/packages-test.txt lists its package)"
done

failures=0
pass() { echo "PASS: $*"; }
part_failed() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# The scratch folder sits beside the source, on the file system of the apt
# cache (hard links need that); roots are unmounted before it goes.
make_scratch "${TMPDIR:-/tmp}"
unmount_roots() {
    local mount
    findmnt -rn -o TARGET | awk -v work="$work/" 'index($0, work) == 1' | sort -r |
        while read -r mount; do umount -l "$mount" || true; done
    rm -rf --one-file-system "$work/roots"
}
at_exit unmount_roots
mkdir -p "$work/roots"

version=$(dpkg-parsechangelog -l "$source_root/debian/changelog" -S Version)
package_version=$(sed -n 's/^set(KESTROV_VERSION_TEXT "\(.*\)")$/\1/p' "$source_root/CMakeLists.txt")
[[ $version == "$package_version" ]] ||
    fail "debian/changelog says $version, CMakeLists.txt $package_version"

# What a commit would hold: the tracked files and the new ones git does not
# ignore, without any build folder (the clone may be another user's, who ran
# this through sudo).
copy_source() { # destination
    mkdir -p "$1"
    (cd "$source_root" && git -c safe.directory="$source_root" ls-files -z -c -o --exclude-standard |
        while IFS= read -r -d '' file; do [[ -e $file || -L $file ]] && printf '%s\0' "$file"; done |
        tar --null -T - -cf -) | tar -xf - -C "$1"
}

# The Debian mirror of this machine, and its apt cache to start from.
sources=(/etc/apt/sources.list.d/*.sources /etc/apt/sources.list)
mirrors=()
for file in "${sources[@]}"; do
    [[ -f $file ]] && mirrors+=("$file")
done
((${#mirrors[@]})) || fail "no apt sources on this machine"
reuse_cache='mkdir -p "$1/var/cache/apt/archives" && { cp -al /var/cache/apt/archives/*.deb "$1/var/cache/apt/archives/" 2>/dev/null || true; }'

make_root() { # name mmdebstrap-arguments...
    local name=$1 started=$SECONDS
    shift
    if ! mmdebstrap --variant=apt --mode=root --format=directory --setup-hook="$reuse_cache" \
        "$@" bookworm "$work/roots/$name" "${mirrors[@]}" >"$work/$name.log" 2>&1; then
        tail -40 "$work/$name.log"
        [[ ! -f $work/session.trace ]] || tail -40 "$work/session.trace"
        fail "mmdebstrap could not make the $name root"
    fi
    echo "the $name root: $((SECONDS - started)) s"
}

if [[ -z ${KESTROV_DEB:-} ]]; then
    # --- 1. Build root, two builds --------------------------------------------
    mkdir "$work/deps"
    # equivs puts the package in TMPDIR when that is set, else here.
    (cd "$work/deps" && env -u TMPDIR mk-build-deps "$source_root/debian/control" >"$work/deps.log" 2>&1) ||
        fail "mk-build-deps failed: $(cat "$work/deps.log")"
    build_deps=$(echo "$work"/deps/kestrov-build-deps_*_all.deb)
    [[ -f $build_deps ]] || fail "mk-build-deps made no package: $(ls "$work/deps")"

    first=build/one/kestrov-$version
    second=build/two/a/longer/path/kestrov-$version
    copy_source "$work/copy"
    cat >"$work/build-in-root.sh" <<'END'
#!/bin/sh
# Runs inside the build root: the build-dependencies as mk-build-deps made
# them, then the two builds, as an ordinary user.
set -e
apt-get install -y --no-install-recommends /srv/kestrov-test/build-deps.deb
useradd --create-home builder
for folder in "$@"; do
    chown -R builder: "/home/builder/$(dirname "$folder")"
    su builder -c "cd /home/builder/$folder && dpkg-buildpackage -us -uc" || exit 1
done
END
    chmod +x "$work/build-in-root.sh"
    started=$SECONDS
    customize=(
        --customize-hook="mkdir -p \"\$1/srv/kestrov-test\" && cp '$build_deps' \"\$1/srv/kestrov-test/build-deps.deb\" && cp '$work/build-in-root.sh' \"\$1/srv/kestrov-test/\""
        --customize-hook="mkdir -p \"\$1/home/builder/$first\" \"\$1/home/builder/$second\" && cp -a '$work/copy/.' \"\$1/home/builder/$first/\" && cp -a '$work/copy/.' \"\$1/home/builder/$second/\""
        --customize-hook="chroot \"\$1\" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin DEBIAN_FRONTEND=noninteractive /srv/kestrov-test/build-in-root.sh '$first' '$second'"
    )
    make_root build "${customize[@]}"
    echo "build root, build-dependencies and two builds: $((SECONDS - started)) s"
    home=$work/roots/build/home/builder
    one=$(dirname "$home/$first")
    two=$(dirname "$home/$second")
    arch=$(dpkg --print-architecture)
    deb=$one/kestrov_${version}_$arch.deb
    [[ -f $deb ]] || fail "the build made no kestrov_${version}_$arch.deb: $(ls "$one")"
    pass "source package built in a fresh root: $(ls "$one" | tr '\n' ' ')"

    same=true
    for file in "kestrov_${version}_$arch.deb" "kestrov-dbgsym_${version}_$arch.deb"; do
        if cmp -s "$one/$file" "$two/$file"; then
            echo "same bytes: $file $(sha256sum <"$one/$file" | cut -c1-64)"
        else
            same=false
            echo "different: $file: $(sha256sum "$one/$file" "$two/$file" 2>&1)"
        fi
    done
    dpkg-deb -x "$one/kestrov_${version}_$arch.deb" "$work/unpacked-one"
    dpkg-deb -x "$two/kestrov_${version}_$arch.deb" "$work/unpacked-two"
    program=$work/unpacked-one/usr/bin/kestrov
    module=$(echo "$work"/unpacked-one/usr/lib/*/kestrov/kestrov-window.so)
    for file in "$program" "$module"; do
        other=$work/unpacked-two/${file#"$work"/unpacked-one/}
        echo "${file#"$work"/unpacked-one}: $(sha256sum <"$file" | cut -c1-64) and $(sha256sum <"$other" | cut -c1-64)"
        cmp -s "$file" "$other" || same=false
    done
    if $same; then
        pass "two builds at different paths give the same bytes"
    else
        part_failed "two builds at different paths differ"
    fi

    # --- 2. lintian -----------------------------------------------------------
    changes=$one/kestrov_${version}_$arch.changes
    # lintian leaves a database file (mldbm-elf-*) in its TMPDIR: the scratch
    # folder, which goes at the end, holds it.
    TMPDIR=$work lintian --pedantic --display-info --allow-root "$changes" >"$work/lintian.log" 2>&1 || true
    echo "lintian --pedantic: $(grep -c . "$work/lintian.log" || true) tags"
    sed 's/^/  /' "$work/lintian.log"
    if grep -qE '^[EW]: ' "$work/lintian.log"; then
        part_failed "lintian reports errors or warnings"
    else
        pass "lintian --pedantic reports no error and no warning"
    fi
    # Every override says why.
    for overrides in "$source_root"/debian/*lintian-overrides "$source_root"/debian/source/lintian-overrides; do
        [[ -f $overrides ]] || continue
        if awk '/^[^#[:space:]]/ && previous !~ /^#/ { bad = 1 } { previous = $0 } END { exit !bad }' "$overrides"; then
            part_failed "${overrides#"$source_root"/}: an override without a comment above it"
        fi
    done

    # --- 3. Hardening ---------------------------------------------------------
    if "$here/hardening.sh" "$program" "$module"; then
        pass "the packaged program and module are hardened"
    else
        part_failed "the packaged program and module lack hardening"
    fi
    if [[ -n ${KESTROV_KEEP_DEBS:-} ]]; then
        cp "$one"/*.deb "$KESTROV_KEEP_DEBS/"
        # Run through sudo, the user who asked gets files of their own.
        [[ -z ${SUDO_UID:-} ]] || (cd "$one" && for deb in *.deb; do chown "$SUDO_UID:$SUDO_GID" "$KESTROV_KEEP_DEBS/$deb"; done)
    fi
else
    deb=$KESTROV_DEB
fi

# --- 4. Runtime root ------------------------------------------------------
start_xvfb
cp "$deb" "$work/kestrov.deb"
mkdir -p "$work/setup/scripts"
cp "$source_root"/scripts/{setup,packages-run.txt,packages-test.txt} "$work/setup/scripts/"
printf '[Event "Study 1"]\r\n[White "Mate in 2"]\r\n8/8/8/8/8/8/6k1/4K2R\r\n' >"$work/study.fen"
printf '[Event "Study 1"]\r\n[White "White to move"]\r\n[FEN "8/8/8/8/8/8/6k1/4K2R w"]\r\n*\r\n' >"$work/expected"
cat >"$work/in-root.sh" <<'END'
#!/bin/bash
# Runs inside the runtime root as root: installs the package as a user
# would, and makes the user.
set -euo pipefail
trap 'echo "in-root.sh failed at line $LINENO"' ERR
apt-get install -y --no-install-recommends /srv/kestrov-test/kestrov.deb >/srv/kestrov-test/install.log 2>&1 ||
    { cat /srv/kestrov-test/install.log; exit 1; }
useradd --create-home --shell /bin/bash user
mkdir -p "/home/user/Chess problems" /run/user/1000
cp /srv/kestrov-test/study.fen "/home/user/Chess problems/Set 2 ü.fen"
chown -R user: /home/user /run/user/1000
chmod 700 /run/user/1000
END
cat >"$work/as-user.sh" <<'END'
#!/bin/bash
# Runs inside the runtime root as the user: what the desktop makes of a .fen.
set -euo pipefail
trap 'echo "as-user.sh failed at line $LINENO"' ERR
file="$HOME/Chess problems/Set 2 ü.fen"
gio info -a standard::content-type "$file" | grep content-type
echo "xdg-mime default: $(xdg-mime query default application/x-fen)"
gio mime application/x-fen | sed 's/^/gio: /'
grep -h '^Exec=' /usr/share/applications/kestrov*.desktop
desktop-file-validate /usr/share/applications/kestrov.desktop /usr/share/applications/kestrov_convert.desktop ||
    echo "desktop-file-validate failed"
gio open "$file" || echo "gio open failed with status $?"
END
chmod +x "$work/in-root.sh" "$work/as-user.sh"
cat >"$work/user-session.sh" <<'END'
#!/bin/bash
# Runs on this machine as mmdebstrap's customize hook: the user's session in
# the root, and the window it opens, looked at from outside on Xvfb.
#   user-session.sh ROOT WORK
set -euo pipefail
root=$1
work=$2
# Its steps, shown when it fails.
exec 2>"$work/session.trace"
set -x
chroot "$root" /srv/kestrov-test/in-root.sh
user=$(chroot "$root" id -u user):$(chroot "$root" id -g user)
chroot --userspec="$user" "$root" env -i PATH=/usr/bin:/bin HOME=/home/user USER=user LC_ALL=C.UTF-8 \
    DISPLAY="$DISPLAY" XDG_RUNTIME_DIR=/run/user/1000 /srv/kestrov-test/as-user.sh >"$work/session.log" 2>&1 ||
    { cat "$work/session.log"; exit 1; }
# The window and the .PGN: waited for, up to a minute.
output="$root/home/user/Chess problems/SET 2 Ü.PGN"
for ((try = 0; try < 600; try++)); do
    [[ -f $output ]] && xdotool search --onlyvisible --name '^Kestrov$' >"$work/window" && break
    sleep 0.1
done
cp "$output" "$work/converted" 2>/dev/null || true
window=$(head -1 "$work/window" 2>/dev/null || true)
if [[ -n $window ]]; then
    pid=$(xdotool getwindowpid "$window")
    program=$(readlink "/proc/$pid/exe")
    echo "window $window of ${program#"$root"}, opened by gio open" >>"$work/session.log"
    import -window root "$work/screen.png" 2>/dev/null || true
    kill "$pid"
    while kill -0 "$pid" 2>/dev/null; do sleep 0.1; done
fi
# Removal as a user does it, then purge; dpkg's record of the package after each.
status() { chroot "$root" dpkg-query -W -f='${db:Status-Abbrev}' kestrov 2>/dev/null || echo "not known"; }
chroot "$root" apt-get remove -y kestrov >"$work/remove.log" 2>&1 || { cat "$work/remove.log"; exit 1; }
echo "after remove: $(status)" >>"$work/session.log"
if [[ $(status) != "not known" ]]; then
    chroot "$root" apt-get purge -y kestrov >"$work/purge.log" 2>&1 || { cat "$work/purge.log"; exit 1; }
    echo "after purge: $(status)" >>"$work/session.log"
fi
# Set-up as users who may not install packages, with real sudo: one outside
# sudo's rules at a terminal, one in the sudo group who mistypes the password
# three times, and one without a terminal. Nothing gets installed.
chroot "$root" sh -c 'useradd --create-home outsider && useradd --create-home --groups sudo admin &&
    echo admin:the-right-one | chpasswd'
for case in outsider:terminal admin:terminal outsider:none; do
    user=${case%%:*}
    echo "== $case" >>"$work/sudo.log"
    if [[ ${case#*:} == terminal ]]; then
        printf 'wrong\nwrong\nwrong\n' | chroot "$root" su "$user" -c \
            "script -qec /srv/kestrov-test/kestrov/scripts/setup /dev/null" >>"$work/sudo.log" 2>&1 || true
    else
        chroot "$root" su "$user" -c /srv/kestrov-test/kestrov/scripts/setup </dev/null >>"$work/sudo.log" 2>&1 || true
    fi
done
chroot "$root" sh -c 'ls -d /usr/bin/kestrov /usr/lib/*/kestrov /usr/share/doc/kestrov \
    /usr/share/applications/kestrov*.desktop /usr/share/metainfo/org.kestrov.Kestrov.metainfo.xml 2>/dev/null' \
    >"$work/left" || true
END
chmod +x "$work/user-session.sh"
started=$SECONDS
make_root runtime --include=passwd,sudo,xdg-utils,libglib2.0-bin,shared-mime-info,desktop-file-utils,ca-certificates \
    --customize-hook="mkdir -p \"\$1/srv/kestrov-test\" && cp '$work/kestrov.deb' '$work/study.fen' '$work/in-root.sh' '$work/as-user.sh' \"\$1/srv/kestrov-test/\" && cp -r '$work/setup' \"\$1/srv/kestrov-test/kestrov\"" \
    --customize-hook="'$work/user-session.sh' \"\$1\" '$work'"
echo "runtime root, install, session and removal: $((SECONDS - started)) s"
sed 's/^/  /' "$work/session.log"
session=$(cat "$work/session.log")
if [[ $session == *"xdg-mime default: kestrov.desktop"* &&
    $session == *"Default application for "*"application/x-fen"*": kestrov.desktop"* &&
    $session == *"Exec=/usr/bin/kestrov %f"* && $session == *"content-type: application/x-fen"* && $session == *"window "*" of /usr/bin/kestrov, "* ]] &&
    cmp -s "$work/converted" "$work/expected"; then
    pass "installed .deb: gio open on a .fen starts /usr/bin/kestrov, whose window converts it"
else
    part_failed "installed .deb: opening a .fen did not convert it in the installed program's window"
fi
if [[ $session == *"after remove: not known"* && ! -s $work/left ]]; then
    pass "apt-get remove leaves no file, no folder of Kestrov's and no state"
else
    part_failed "apt-get remove or purge left something: $(grep after "$work/session.log") $(cat "$work/left")"
fi

tr -d '\r' <"$work/sudo.log" | sed 's/^/  /'
sudo_case() { # case: its lines in sudo.log
    tr -d '\r' <"$work/sudo.log" | sed -n "/^== $1\$/,/^==/p"
}
outsider=$(sudo_case outsider:terminal)
admin=$(sudo_case admin:terminal)
no_terminal=$(sudo_case outsider:none)
if [[ $outsider != *"asks for your password"* && $outsider == *"sudo refused (it said why above"* &&
    $admin == *"incorrect password"* && $admin == *"after a mistyped password, run this again"* &&
    $no_terminal == *"there is no terminal to type one at"* ]]; then
    pass "set-up says what sudo did: outside its rules, a mistyped password, no terminal"
else
    part_failed "set-up's messages about sudo are not what happened"
fi

((failures == 0))
