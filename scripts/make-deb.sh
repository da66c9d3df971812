#!/usr/bin/env bash
# Builds the programs, their help and templates and makes the Debian package
# <build folder>/corvimend_<version>_<arch>.deb; the build folder is the first argument
# (build/ when none is given). Install the package with: apt install ./build/corvimend_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
./scripts/deps.sh
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)" --target Corvimend Basemover2 help_collection report_templates
cd "$build"
cpack -G DEB
