#!/usr/bin/env bash
# Reads the hardening back from built binaries.
# Linux (ELF): the stack protector's and _FORTIFY_SOURCE's checked calls
# among the imported symbols (__stack_chk_fail, __*_chk), a read-only
# relocation table (GNU_RELRO) bound at start-up (BIND_NOW), and for a
# program a position-independent executable (PIE).
# Windows (PE, statically linked): address-space randomisation with a high-
# entropy, relocatable image and a non-executable stack and heap (the
# DllCharacteristics flags), and libssp's own checks linked in (its messages
# on a smashed stack and an overflowing fortified call).
#   hardening.sh BINARY...
set -euo pipefail
failed=0
complain() {
    echo "$1: $2"
    failed=1
}
for binary in "$@"; do
    [[ -f $binary ]] || { complain "$binary" "no such file"; continue; }
    case $(head -c 4 "$binary" | od -An -c | tr -d ' ') in
    177ELF)
        symbols=$(nm -D --undefined-only "$binary")
        grep -qw '__stack_chk_fail' <<<"$symbols" || complain "$binary" "no stack protector (__stack_chk_fail)"
        grep -qE ' __[a-z_]+_chk(@|$)' <<<"$symbols" || complain "$binary" "no fortified call (__*_chk)"
        readelf -lW "$binary" | grep -q GNU_RELRO || complain "$binary" "no read-only relocations (GNU_RELRO)"
        dynamic=$(readelf -dW "$binary")
        grep -qE '\(FLAGS\).*BIND_NOW|\(FLAGS_1\).*NOW' <<<"$dynamic" || complain "$binary" "not bound at start-up (BIND_NOW)"
        if readelf -hW "$binary" | grep -q 'Type:.*DYN' && ! grep -q '(SONAME)' <<<"$dynamic" &&
            readelf -lW "$binary" | grep -q INTERP; then
            grep -qE '\(FLAGS_1\).*PIE' <<<"$dynamic" || complain "$binary" "not a position-independent executable"
        elif readelf -lW "$binary" | grep -q INTERP; then
            complain "$binary" "not a position-independent executable"
        fi
        ;;
    MZ*)
        characteristics=$(x86_64-w64-mingw32-objdump -p "$binary" | sed -n '/^DllCharacteristics/,/^SizeOfStackReserve/p')
        for flag in HIGH_ENTROPY_VA DYNAMIC_BASE NX_COMPAT; do
            grep -qw "$flag" <<<"$characteristics" || complain "$binary" "DllCharacteristics lack $flag"
        done
        grep -qaF 'stack smashing detected' "$binary" || complain "$binary" "no stack protector (libssp)"
        grep -qaF 'buffer overflow detected' "$binary" || complain "$binary" "no fortified call (libssp)"
        ;;
    *) complain "$binary" "neither ELF nor PE" ;;
    esac
    [[ $failed -ne 0 ]] || echo "hardened: ${binary##*/}"
done
exit "$failed"
