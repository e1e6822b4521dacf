#!/usr/bin/env bash
# Opening a .fen file as a Linux desktop does it, with the entries and the
# file type of a real install (install-prefix.sh's private prefix, whose
# entries name the program installed there): nothing is rewritten.
# - The prefix's data folder is made known as the README says (its type
#   database and menu cache made with update-mime-database and
#   update-desktop-database, the folder in XDG_DATA_DIRS).
# - The window's entry is the default for a .fen file, for GLib (gio, as GNOME
#   and other GTK file managers use it) and for xdg-mime alike.
# - `gio open` on a file in a folder with blanks in its name starts the
#   installed program, whose window (on a private Xvfb) converts the file.
# - "Convert to PGN" is offered for the type, and `gio launch` of it writes
#   the .PGN without a display.
#   open-with.sh PREFIX
set -euo pipefail
prefix=$1
here=$(dirname "${BASH_SOURCE[0]}")
source "$here/../support/test-lib.sh"
source "$here/../support/x11.sh"

if ! command -v gio >/dev/null; then
    echo "skipped: gio is not installed (Debian package libglib2.0-bin, in scripts/packages-test.txt)"
    exit 77
fi
for tool in update-mime-database update-desktop-database xdg-mime Xvfb xdotool; do
    command -v "$tool" >/dev/null || fail "$tool is missing (see scripts/packages-test.txt)"
done

make_scratch
data=$prefix/share
export XDG_DATA_HOME=$work/data XDG_DATA_DIRS=$data:/usr/share XDG_CONFIG_HOME=$work/config \
    XDG_CONFIG_DIRS=$work/config XDG_RUNTIME_DIR=$work/runtime HOME=$work/home
update-mime-database "$data/mime"
update-desktop-database "$data/applications"
mkdir -p "$work/Chess problems" "$XDG_DATA_HOME" "$HOME" && mkdir -m 700 "$XDG_RUNTIME_DIR"

study='[Event "Study 1"]\r\n[White "Mate in 2"]\r\n8/8/8/8/8/8/6k1/4K2R\r\n'
expected=$(printf '[Event "Study 1"]\r\n[White "White to move"]\r\n[FEN "8/8/8/8/8/8/6k1/4K2R w"]\r\n*\r\n' | od -An -c)

# Both entries are offered for the file's type; the window's is the default.
handlers=$(gio mime application/x-fen)
grep -qF kestrov_convert.desktop <<<"$handlers" || fail "gio does not offer kestrov_convert.desktop for application/x-fen: $handlers"
# The quotes around the type are the locale's own (“” or ?): matched as any.
[[ $handlers == *"Default application for "*"application/x-fen"*": kestrov.desktop"* ]] ||
    fail "gio's default for application/x-fen is not kestrov.desktop: $handlers"
default=$(xdg-mime query default application/x-fen)
[[ $default == kestrov.desktop ]] || fail "xdg-mime's default for application/x-fen is $default"
file="$work/Chess problems/Set 2 ü.fen"
printf "$study" >"$file"
type=$(gio info -a standard::content-type "$file" | sed -n 's/^ *standard::content-type: //p')
[[ $type == application/x-fen ]] || fail "GLib takes the file for $type"

# Opening the file starts the installed program's window, which converts it.
start_xvfb
gio open "$file"
output="$work/Chess problems/SET 2 Ü.PGN"
window_converted() {
    [[ -f $output ]] && xdotool search --onlyvisible --name '^Kestrov$' >"$work/window"
}
eventually window_converted || fail "opening the file showed no window converting it: $(ls "$work/Chess problems")"
pid=$(xdotool getwindowpid "$(head -1 "$work/window")")
pids+=("$pid")
[[ $(readlink "/proc/$pid/exe") == "$prefix/bin/kestrov" ]] ||
    fail "the window is $(readlink "/proc/$pid/exe")'s, not the installed program's"
[[ $(od -An -c "$output") == "$expected" ]] || fail "unexpected output of the window: $(cat -A "$output")"
kill "$pid"
echo "gio open \"Set 2 ü.fen\": the installed program's window wrote \"SET 2 Ü.PGN\""

# "Convert to PGN", without a display.
rm "$output"
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM gio launch "$data/applications/kestrov_convert.desktop" "$file"
converted() { [[ -f $output ]]; }
eventually converted || fail "Convert to PGN wrote no \"SET 2 Ü.PGN\" beside the file: $(ls "$work/Chess problems")"
[[ $(od -An -c "$output") == "$expected" ]] || fail "unexpected output of Convert to PGN: $(cat -A "$output")"
echo "Convert to PGN: \"Set 2 ü.fen\" -> \"SET 2 Ü.PGN\""
