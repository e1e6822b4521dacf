#!/usr/bin/env bash
# What the options print on standard output, which the batch cases keep
# empty: --help and --version, with or without a display, and no window.
#
# Usage: options.sh PROGRAM
set -euo pipefail
program=$1
source "$(dirname "${BASH_SOURCE[0]}")/../support/test-lib.sh"

for display in "" ":0"; do
    version=$(DISPLAY=$display "$program" --version) || fail "--version ended with $?"
    [[ $version =~ ^kestrov\ [0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "--version printed \"$version\""
    help=$(DISPLAY=$display "$program" --help) || fail "--help ended with $?"
    [[ $help == Usage:* && $help == *--batch* && $help == *"/NOUI FILE"* ]] ||
        fail "--help printed \"$help\""
done
echo "PASS"
