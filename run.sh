#!/usr/bin/env bash
# Installs what is missing (as root), builds Corvimend in build/, creates the demo database on
# the first run and starts the program on it. Arguments go to the program.
set -euo pipefail
cd "$(dirname "$0")"
root="$PWD"
./scripts/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target Corvimend

# The embedded engine keeps its lock files here; /tmp/firebird may belong to another user.
lock="$root/build/fblock"
mkdir -p "$lock" 2>/dev/null || true
if [ ! -w "$lock" ]; then
    lock="${TMPDIR:-/tmp}/corvimend-fblock-$(id -u)"
    mkdir -p "$lock"
fi
export FIREBIRD_LOCK="$lock"

bin="$root/build/bin"
db="$bin/demo.fdb"
if [ ! -e "$db" ]; then
    # Built under another name first: an interrupted run leaves no half-made demo.fdb behind.
    part="$bin/demo-part.fdb"
    rm -f "$part"
    "$bin/Corvimend" --create-database "$part" --organisation "ООО «Мастерская Каблучок»" --demo-data
    mv "$part" "$db"
fi

# Never overwrite the user's own settings.
ini="$bin/Corvimend.ini"
if [ ! -e "$ini" ]; then
    # The settings file is Windows-1251 text.
    printf '[Database]\r\nDB_ConnectKind=1\r\nDB_LocalDBName=%s\r\n' "$db" \
        | iconv -f UTF-8 -t CP1251 > "$ini.part"
    mv "$ini.part" "$ini"
fi

exec "$bin/Corvimend" "$@"
