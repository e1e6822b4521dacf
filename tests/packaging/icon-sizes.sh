#!/usr/bin/env bash
# The Windows icon holds the sizes Windows asks for: 16 (small icons, the
# title bar), 32, 48, 64 and 256 pixels (Explorer's views). Read from the
# .ico's own directory: a count at byte 4, then 16 bytes per image whose
# first two are its width and height (0 meaning 256).
#   icon-sizes.sh ICO
set -euo pipefail
ico=$1
count=$(od -An -tu2 -j4 -N2 "$ico" | tr -d ' ')
sizes=()
for ((i = 0; i < count; i++)); do
    read -r width height < <(od -An -tu1 -j$((6 + 16 * i)) -N2 "$ico")
    ((width == 0)) && width=256
    ((height == 0)) && height=256
    [[ $width == "$height" ]] || { echo "FAIL: a ${width}x$height image"; exit 1; }
    sizes+=("$width")
done
actual=$(printf '%s\n' "${sizes[@]}" | sort -n | tr '\n' ' ')
if [[ $actual != "16 32 48 64 256 " ]]; then
    echo "FAIL: the icon holds $actual, not 16 32 48 64 256"
    exit 1
fi
echo "PASS: $actual"
