#!/usr/bin/env bash
# Checks that every C++ source is formatted as .clang-format says. The formatter's version is
# pinned: another version formats some constructs differently. With --fix it formats in place.
set -euo pipefail
cd "$(dirname "$0")/.."
formatter=clang-format-14
mapfile -t files < <(git ls-files '*.cpp' '*.h')
if [ "${1:-}" = "--fix" ]; then
    "$formatter" -i "${files[@]}"
    exit 0
fi
log=$(mktemp)
if ! "$formatter" --dry-run --Werror "${files[@]}" 2>"$log"; then
    head -40 "$log" >&2
    rm -f "$log"
    echo "Formatting differs from .clang-format: run scripts/check-format.sh --fix" >&2
    exit 1
fi
rm -f "$log"
echo "Formatting: ${#files[@]} files as .clang-format says."
