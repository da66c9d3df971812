#!/usr/bin/env bash
# Installs what is missing (as root), builds in build/ and runs the whole test suite.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)"
export FIREBIRD_LOCK="$PWD/build/fblock"
mkdir -p "$FIREBIRD_LOCK"
cd build
ctest --output-on-failure -j"$(nproc)" "$@"
