#!/usr/bin/env bash
# Builds the programs, their help and templates in build/ and makes the Debian package
# build/corvimend_<version>_<arch>.deb. Install it with: apt install ./build/corvimend_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target Corvimend Basemover2 help_collection report_templates
cd build
cpack -G DEB
