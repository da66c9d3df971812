#!/usr/bin/env bash
# Several workstations storing at once, without pauses (not run by ctest at this length):
#
#   bench/load.sh DATABASE WORKERS SECONDS
#
# DATABASE is a local file (made with the demo workshop when absent, served by a private
# Firebird server on the loopback interface for the run) or "host/port:path" of a running
# server (the password as the programs take it, CORVIMEND_DB_PASSWORD first). Prints the
# documents stored, numbers stored twice, conflicts tried again and told to the operator,
# orders without their write-off and whether the period counters agree; the database stays
# for inspection. The build directory is $CORV_BUILD_DIR (default build); with
# $CORV_BENCH_BIN set, bench_load is taken from that folder and nothing is built.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/.." && pwd)"
build="${CORV_BUILD_DIR:-$root/build}"
if [ $# -ne 3 ]; then
    echo "usage: bench/load.sh DATABASE WORKERS SECONDS" >&2
    exit 2
fi
if [ -n "${CORV_BENCH_BIN:-}" ]; then
    bin="$CORV_BENCH_BIN"
else
    if [ ! -e "$build/CMakeCache.txt" ]; then
        flock /tmp/corv-build.lock cmake -S "$root" -B "$build" \
            -DCMAKE_BUILD_TYPE=RelWithDebInfo >&2
    fi
    flock /tmp/corv-build.lock cmake --build "$build" -j2 --target bench_load >&2
    bin="$build/bin"
fi
export FIREBIRD_LOCK="${FIREBIRD_LOCK:-$build/fblock}"
mkdir -p "$FIREBIRD_LOCK"
exec "$bin/bench_load" "$1" "$2" "$3"
