#!/usr/bin/env bash
# Opening a .fen file as a Linux desktop does it. Both entries and the file
# type are put into a private data folder, as an install puts them.
# - The window's entry is the default for a .fen file, for GLib (gio, as GNOME
#   and other GTK file managers use it) and for xdg-mime alike: opening a file
#   starts the window with the file, never the silent conversion.
# - "Convert to PGN" is listed for the type, and `gio launch` expands its Exec
#   line (%f) for a file in a folder with blanks in its name and starts it;
#   the .PGN must appear beside the file.
# The entries name the program by its installed path; here that path is
# replaced by a small stand-in that notes the arguments it was given and runs
# the built program with them (the convert entry), or only notes them (the
# window's entry, whose conversion the window test covers).
#   open-with.sh KESTROV WINDOW_ENTRY CONVERT_ENTRY MIME_XML
set -euo pipefail
program=$1
window_entry=$2
entry=$3
xml=$4
source "$(dirname "${BASH_SOURCE[0]}")/../support/test-lib.sh"

if ! command -v gio >/dev/null; then
    echo "skipped: gio is not installed (Debian package libglib2.0-bin, in scripts/packages-test.txt)"
    exit 77
fi
for tool in update-mime-database update-desktop-database; do
    command -v "$tool" >/dev/null || fail "$tool is missing (see scripts/packages-test.txt)"
done

# GLib adds the file to an Exec line that asks for none, other desktops do
# not: each line must ask for one file, as its own argument, and name the
# program by an absolute path.
for desktop_entry in "$window_entry" "$entry"; do
    exec_line=$(sed -n 's/^Exec=//p' "$desktop_entry")
    [[ " $exec_line " == *" %f "* ]] || fail "${desktop_entry##*/}: Exec does not pass the file as %f: $exec_line"
    [[ $exec_line == /*/kestrov\ * ]] || fail "${desktop_entry##*/}: Exec does not name the program by its path: $exec_line"
done

make_scratch
# A stand-in still waiting to report (when this test gave up on it) finds a
# reader and ends, instead of waiting on for ever.
release_stand_in() {
    if [[ -p $work/done ]]; then
        exec {unblock}<>"$work/done"
        exec {unblock}<&-
    fi
}
at_exit release_stand_in
data=$work/data
mkdir -p "$data/applications" "$data/mime/packages" "$work/bin" "$work/Chess problems"
entry_name=${entry##*/}
window_entry_name=${window_entry##*/}
sed "s|^Exec=[^ ]*|Exec=$work/bin/kestrov|" "$entry" >"$data/applications/$entry_name"
sed "s|^Exec=[^ ]*|Exec=$work/bin/kestrov-window|" "$window_entry" >"$data/applications/$window_entry_name"
cp "$xml" "$data/mime/packages/"
# What the Debian package's triggers do for the system's folders: the type
# database, and the cache of which entries open which types, which GLib reads.
XDG_DATA_HOME=$data update-mime-database "$data/mime"
update-desktop-database "$data/applications"
export XDG_DATA_HOME=$data XDG_DATA_DIRS=/usr/share XDG_CONFIG_HOME=$work/config XDG_CONFIG_DIRS=$work/config

file="$work/Chess problems/Set 2 ü.fen"
printf '[Event "Study 1"]\r\n[White "Mate in 2"]\r\n8/8/8/8/8/8/6k1/4K2R\r\n' >"$file"
expected=$(printf '[Event "Study 1"]\r\n[White "White to move"]\r\n[FEN "8/8/8/8/8/8/6k1/4K2R w"]\r\n*\r\n' | od -An -c)

# The stand-in reports the program's exit status through a named pipe, so the
# test waits for the conversion to end, not for a time.
mkfifo "$work/done"
cat >"$work/bin/kestrov" <<END
#!/usr/bin/env bash
printf '%s\n' "\$@" >"$work/arguments"
status=0
"$program" "\$@" 2>"$work/stderr" || status=\$?
echo "\$status" >"$work/done"
END
cat >"$work/bin/kestrov-window" <<END
#!/usr/bin/env bash
printf '%s\n' "\$@" >"$work/window-arguments"
echo 0 >"$work/done"
END
chmod +x "$work/bin/kestrov" "$work/bin/kestrov-window"

# Both entries are offered for the file's type; the window's is the default.
handlers=$(gio mime application/x-fen)
grep -qF "$entry_name" <<<"$handlers" || fail "gio does not offer $entry_name for application/x-fen: $handlers"
# The quotes around the type are the locale's own (“” or ?): matched as any.
[[ $handlers == *"Default application for "*"application/x-fen"*": $window_entry_name"* ]] ||
    fail "gio's default for application/x-fen is not $window_entry_name: $handlers"
default=$(xdg-mime query default application/x-fen)
[[ $default == "$window_entry_name" ]] || fail "xdg-mime's default for application/x-fen is $default"

# Opening the file starts the window's program with the file.
env -u DISPLAY -u WAYLAND_DISPLAY gio open "$file"
read -r -t 120 status <"$work/done" || fail "opening the file started nothing"
[[ $(cat "$work/window-arguments") == "$file" ]] ||
    fail "opening the file started the window with $(cat "$work/window-arguments")"

env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM gio launch "$data/applications/$entry_name" "$file"
# A guard against a launch that never started, not a wait.
read -r -t 120 status <"$work/done" || fail "the entry's command did not run"

printf '%s\n' /NOUI "$file" >"$work/arguments-expected"
diff -u "$work/arguments-expected" "$work/arguments" >/dev/null ||
    fail "the entry's command got the arguments $(cat "$work/arguments")"
[[ $status -eq 0 ]] || fail "kestrov /NOUI exited with status $status: $(cat "$work/stderr")"
output="$work/Chess problems/SET 2 Ü.PGN"
[[ -f $output ]] || fail "no \"SET 2 Ü.PGN\" beside the file: $(ls "$work/Chess problems")"
[[ $(od -An -c "$output") == "$expected" ]] || fail "unexpected output: $(cat -A "$output")"
echo "Convert to PGN: \"Set 2 ü.fen\" -> \"SET 2 Ü.PGN\""
