#!/usr/bin/env bash
# Backup and restore against the engine's own tool, in interleaved rounds (median of 7 unless
# ROUNDS says otherwise): `Corvimend --backup` against `gbak -b`, `Corvimend --restore` against
# `gbak -c`, both on the same local database through the embedded engine. Prints one line per
# figure: name, program median (ms), reference median (ms), ratio. Not run by ctest.
#
#   bench/backup.sh [DATABASE]
#
# Without DATABASE the big workshop database of bench/run.sh is used (made once by
# bench/gen_bigdb.sh). The copies go to a scratch folder beside it and are removed.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/.." && pwd)"
build="${CORV_BUILD_DIR:-$root/build}"
dir="${CORV_BENCH_DIR:-$build/bench/big}"
rounds="${ROUNDS:-7}"
mkdir -p "$dir"
say() { echo "bench: $*" >&2; }

if [ -n "${CORV_BENCH_BIN:-}" ]; then
    bin="$CORV_BENCH_BIN"
else
    say "building Corvimend"
    if [ ! -e "$build/CMakeCache.txt" ]; then
        flock /tmp/corv-build.lock cmake -S "$root" -B "$build" \
            -DCMAKE_BUILD_TYPE=RelWithDebInfo >&2
    fi
    flock /tmp/corv-build.lock cmake --build "$build" -j2 --target Corvimend >&2
    bin="$build/bin"
fi
if [ -z "${FIREBIRD_LOCK:-}" ]; then
    export FIREBIRD_LOCK="$build/fblock"
    mkdir -p "$FIREBIRD_LOCK"
fi
export QT_QPA_PLATFORM=offscreen
password="${CORVIMEND_DB_PASSWORD:-masterkey}"

db="${1:-}"
if [ -z "$db" ]; then
    db="$dir/corvimend-big.fdb"
    "$here/gen_bigdb.sh" "$bin/Corvimend" "$db" >&2
fi
scratch="$(mktemp -d "$dir/backup.XXXXXX")"
trap 'rm -rf "$scratch"' EXIT

median() { printf '%s\n' "$@" | sort -g | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }
nowNs() { date +%s%N; }
row() { # name program reference
    printf '%-44s%12s%12s%8s\n' "$1" "$2" "$3" "$(awk -v a="$2" -v b="$3" 'BEGIN {
        if (b > 0) printf "%.2f", a / b; else print "-" }')"
}
timed() { # command...: milliseconds
    local t0 t1
    t0=$(nowNs)
    "$@" >/dev/null 2>&1 || { say "failed: $*"; exit 1; }
    t1=$(nowNs)
    echo $(((t1 - t0) / 1000000))
}

say "database $db ($(du -h "$db" | cut -f1)), $rounds interleaved rounds"
prog_b=() ref_b=() prog_r=() ref_r=()
for ((i = 1; i <= rounds; i++)); do
    rm -f "$scratch"/*
    prog_b+=("$(timed "$bin/Corvimend" --backup "$db" "$scratch/prog.fbk")")
    ref_b+=("$(timed gbak -b -user SYSDBA -password "$password" "$db" "$scratch/ref.fbk")")
    prog_r+=("$(timed "$bin/Corvimend" --restore "$scratch/ref.fbk" "$scratch/prog.fdb")")
    ref_r+=("$(timed gbak -c -user SYSDBA -password "$password" "$scratch/ref.fbk" \
        "$scratch/ref.fdb")")
    say "round $i: backup ${prog_b[-1]}/${ref_b[-1]} ms, restore ${prog_r[-1]}/${ref_r[-1]} ms"
done
row "Corvimend --backup vs gbak -b (ms)" "$(median "${prog_b[@]}")" "$(median "${ref_b[@]}")"
row "Corvimend --restore vs gbak -c (ms)" "$(median "${prog_r[@]}")" "$(median "${ref_r[@]}")"
