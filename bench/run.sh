#!/usr/bin/env bash
# Builds the benchmarks, makes (or keeps) the big workshop database and runs every benchmark on
# it, printing one line per figure: name, program median, reference median, ratio (medians of 7
# runs unless the name says otherwise). Progress goes to standard error, the table to standard
# output. Not run by ctest: it takes minutes.
#
#   bench/run.sh
#
# The database and the scratch files live in $CORV_BENCH_DIR (default build/bench/big); the
# build directory is $CORV_BUILD_DIR (default build). Builds go through the shared build lock;
# with $CORV_BENCH_BIN set, the programs are taken from that folder and nothing is built.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/.." && pwd)"
build="${CORV_BUILD_DIR:-$root/build}"
dir="${CORV_BENCH_DIR:-$build/bench/big}"
runs=7
mkdir -p "$dir"

say() { echo "bench: $*" >&2; }

# ---- build ---------------------------------------------------------------------------------
targets=(Corvimend bench_bigdb bench_orderstore bench_import)
report=""
if grep -q 'bench_reportnalich' "$here/CMakeLists.txt"; then
    report=bench_reportnalich
    targets+=("$report")
fi
if [ -n "${CORV_BENCH_BIN:-}" ]; then
    # Programs built elsewhere: nothing is built.
    bin="$CORV_BENCH_BIN"
    [ -x "$bin/bench_reportnalich" ] || report=""
else
    say "building ${targets[*]}"
    if [ ! -e "$build/CMakeCache.txt" ]; then
        flock /tmp/corv-build.lock cmake -S "$root" -B "$build" \
            -DCMAKE_BUILD_TYPE=RelWithDebInfo >&2
    fi
    flock /tmp/corv-build.lock cmake --build "$build" -j2 --target "${targets[@]}" >&2
    bin="$build/bin"
fi

# The embedded engine keeps its lock files here (as the program's own run.sh does).
if [ -z "${FIREBIRD_LOCK:-}" ]; then
    export FIREBIRD_LOCK="$build/fblock"
    mkdir -p "$FIREBIRD_LOCK"
fi
export QT_QPA_PLATFORM=offscreen

# ---- the database --------------------------------------------------------------------------
db="$dir/corvimend-big.fdb"
"$here/gen_bigdb.sh" "$bin/Corvimend" "$db" >&2

# ---- helpers -------------------------------------------------------------------------------
median() { printf '%s\n' "$@" | sort -g | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }
nowNs() { date +%s%N; }
row() { # name program reference
    printf '%-44s%12s%12s%8s\n' "$1" "$2" "$3" "$(awk -v a="$2" -v b="$3" 'BEGIN {
        if (b > 0) printf "%.2f", a / b; else print "-" }')"
}
# Milliseconds of one run of the command, its output thrown away.
timeMs() {
    local t0 t1
    t0=$(nowNs)
    "$@" >/dev/null 2>&1
    t1=$(nowNs)
    awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.1f", (b - a) / 1e6 }'
}
isqlScript() { # file, then the statements
    local f="$1"
    shift
    { echo "SET NAMES WIN1251;"; echo "CONNECT '$db' USER 'SYSDBA';"; printf '%s\n' "$@"; } >"$f"
}

# ---- start to the sign-in dialog, memory -------------------------------------------------
# The program runs from a folder of its own: its settings file lies beside the executable.
app="$dir/app"
mkdir -p "$app"
cp "$bin/Corvimend" "$app/Corvimend"
printf '[Database]\r\nDB_ConnectKind=1\r\nDB_LocalDBName=%s\r\n' "$db" \
    | iconv -f UTF-8 -t CP1251 >"$app/Corvimend.ini"

say "start -> sign-in, $runs runs"
signin=()
loaded=()
rss=()
for _ in $(seq "$runs"); do
    line="$(CORVIMEND_BENCH_SIGNIN=1 "$app/Corvimend" 2>/dev/null | grep '^signin-shown-ms' || true)"
    if [ -z "$line" ]; then
        say "the program did not reach the sign-in dialog"
        exit 1
    fi
    # signin-shown-ms A loaded-ms B maxrss-kb C: the dialog shown, then every list loaded.
    signin+=("$(awk '{print $2}' <<<"$line")")
    loaded+=("$(awk '{print $4}' <<<"$line")")
    rss+=("$(awk '{printf "%.1f", $6 / 1024}' <<<"$line")")
done

# The references read what the connect step reads: the version, the data module's lists and
# the journal's two lists, fetched and printed by isql.
startSql="$dir/startup-reads.sql"
journalSql="$dir/journal.sql"
versionSql="$dir/version.sql"
"$bin/bench_bigdb" --startup-sql "$db" "$dir/startup-statements.sql" \
    "$dir/journal-statement.sql" >&2
isqlScript "$startSql" "$(cat "$dir/startup-statements.sql")"
isqlScript "$journalSql" "$(cat "$dir/journal-statement.sql")"
isqlScript "$versionSql" "EXECUTE PROCEDURE P_VERSION;"
reads=()
version=()
isqlRss=()
for _ in $(seq "$runs"); do
    reads+=("$(timeMs isql-fb -q -i "$startSql")")
    version+=("$(timeMs isql-fb -q -i "$versionSql")")
    isqlRss+=("$(/usr/bin/time -f '%M' isql-fb -q -i "$journalSql" 2>&1 >/dev/null | tail -1 \
        | awk '{printf "%.1f", $1 / 1024}')")
done

# ---- the in-process benchmarks -----------------------------------------------------------
# A scratch copy for the work that changes the database.
scratch="$dir/scratch.fdb"
cp "$db" "$scratch"
say "journal, stock, period close"
bigdb="$("$bin/bench_bigdb" "$db" "$scratch")"
say "order store"
store="$("$bin/bench_orderstore" "$dir/store-empty.fdb" --on "$scratch")"
rm -f "$scratch" "$dir/store-empty.fdb"
reportOut=""
if [ -n "$report" ]; then
    say "stock-on-hand report"
    reportOut="$(CORV_BENCH_DB="$db" "$bin/$report")"
fi
say "customer import (one run)"
import="$("$bin/bench_import" "$dir/import.fdb")"
rm -f "$dir/import.fdb"
importMs="$(awk '/^import 100 000 customers/ {print $NF}' <<<"$import")"
isqlImportMs="$(awk '/^isql-fb, same INSERTs/ {print $NF}' <<<"$import")"

# ---- the table -----------------------------------------------------------------------------
echo
echo "machine: $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg) at the end"
printf '%-44s%12s%12s%8s\n' "figure" "program" "reference" "ratio"
m="$(median "${signin[@]}")"
row "start -> sign-in shown vs isql same reads, ms" "$m" "$(median "${reads[@]}")"
row "start -> sign-in shown vs isql P_VERSION, ms" "$m" "$(median "${version[@]}")"
row "start -> all lists loaded vs isql same reads, ms" "$(median "${loaded[@]}")" \
    "$(median "${reads[@]}")"
grep -v '^journal opened' <<<"$bigdb" | grep -E '^(journal|  \()'
row "peak memory, lists loaded, vs isql journal, MB" "$(median "${rss[@]}")" \
    "$(median "${isqlRss[@]}")"
grep -E '^(order store|  \(same)' <<<"$store"
grep -E '^(stock|period)' <<<"$bigdb"
if [ -n "$reportOut" ]; then
    echo "$reportOut"
else
    echo "stock-on-hand report: no bench_reportnalich target yet"
fi
row "import 100 000 customers (1 run), ms" "$importMs" "$isqlImportMs"
echo
grep '^journal opened' <<<"$bigdb" || true
