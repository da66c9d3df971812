#!/usr/bin/env bash
# Builds the benchmarks, makes (or keeps) the big workshop database and runs every benchmark on
# it, printing one line per figure: name, program median, reference median, ratio (medians of 7
# runs unless the name says otherwise), then the growth with the number of orders (10 000,
# 100 000 and 300 000). Progress goes to standard error, the table to standard output. Not run
# by ctest: it takes minutes. The start-up is measured on a real X display (Xvfb).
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
targets=(Corvimend bench_bigdb bench_orderstore bench_import bench_insertref bench_mindialog)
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

# ---- a real display ------------------------------------------------------------------------
# The start-up is measured where a workshop sees it: an X server (Xvfb), not the offscreen
# platform, which skips the window system.
xvfbPid=""
for n in $(seq 140 199); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    xvfbPid=$!
    for _ in $(seq 50); do
        [ -e "/tmp/.X11-unix/X$n" ] && break
        sleep 0.1
    done
    if [ -e "/tmp/.X11-unix/X$n" ]; then
        display=":$n"
        break
    fi
    kill "$xvfbPid" 2>/dev/null || true
    xvfbPid=""
done
if [ -z "$xvfbPid" ]; then
    say "no X server could be started (Xvfb)"
    exit 1
fi
trap 'kill "$xvfbPid" 2>/dev/null || true' EXIT
onDisplay() { env DISPLAY="$display" QT_QPA_PLATFORM=xcb "$@"; }

# The program runs from a folder of its own: its settings file lies beside the executable.
appFor() { # folder database
    mkdir -p "$1"
    cp "$bin/Corvimend" "$1/Corvimend"
    printf '[Database]\r\nDB_ConnectKind=1\r\nDB_LocalDBName=%s\r\n' "$2" \
        | iconv -f UTF-8 -t CP1251 >"$1/Corvimend.ini"
}
# One start to the sign-in: "SHOWN LOADED RSS_MB" (the dialog painted, every list in).
signIn() { # folder
    local line
    line="$(onDisplay CORVIMEND_BENCH_SIGNIN=1 "$1/Corvimend" 2>/dev/null \
        | grep '^signin-shown-ms' || true)"
    if [ -z "$line" ]; then
        say "the program did not reach the sign-in dialog ($1)"
        exit 1
    fi
    awk '{printf "%s %s %.1f\n", $2, $4, $6 / 1024}' <<<"$line"
}
isqlRssMb() { # script
    /usr/bin/time -f '%M' isql-fb -q -i "$1" 2>&1 >/dev/null | tail -1 \
        | awk '{printf "%.1f", $1 / 1024}'
}

# ---- start to the sign-in dialog, memory -------------------------------------------------
app="$dir/app"
appFor "$app" "$db"
# The same program on an empty database: the memory any run has before it reads a row.
empty="$dir/empty.fdb"
rm -f "$empty"
"$bin/Corvimend" --create-database "$empty" --organisation "Мастерская" >/dev/null
appFor "$dir/app-empty" "$empty"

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

say "start -> sign-in on $display, $runs interleaved rounds"
signin=()
loaded=()
rss=()
emptyRss=()
dialog=()
dialogRss=()
reads=()
version=()
isqlReadsRss=()
isqlVersionRss=()
for _ in $(seq "$runs"); do
    read -r a b c <<<"$(signIn "$app")"
    signin+=("$a")
    loaded+=("$b")
    rss+=("$c")
    read -r _ _ c <<<"$(signIn "$dir/app-empty")"
    emptyRss+=("$c")
    # The floor of process start and Qt: a bare Widgets program showing one dialog.
    line="$(onDisplay "$bin/bench_mindialog" 2>/dev/null | grep '^dialog-shown-ms')"
    dialog+=("$(awk '{print $2}' <<<"$line")")
    dialogRss+=("$(awk '{printf "%.1f", $4 / 1024}' <<<"$line")")
    reads+=("$(timeMs isql-fb -q -i "$startSql")")
    version+=("$(timeMs isql-fb -q -i "$versionSql")")
    isqlReadsRss+=("$(isqlRssMb "$startSql")")
    isqlVersionRss+=("$(isqlRssMb "$versionSql")")
done
say "stock tab"
stockTab="$("$bin/bench_bigdb" --stock-tab "$db" | grep '^stock-tab')"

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
importMs="$(awk '/^import 100 000 customers/ {print $NF}' <<<"$import")"
importMb="$(sed -n 's/^peak memory of the import \([0-9]*\) MB$/\1/p' <<<"$import")"
# The reference the import must meet: the same rows through one prepared INSERT in one
# transaction (isql-fb prepares each of its INSERTs anew, which flatters the import).
insertRef="$("$bin/bench_insertref" "$dir/import.fdb" | grep '^insert-ref-ms')"
rm -f "$dir/import.fdb"
insertRefMs="$(awk '{print $2}' <<<"$insertRef")"
insertRefMb="$(awk '{printf "%.1f", $4 / 1024}' <<<"$insertRef")"
isqlImportMs="$(awk '/^isql-fb, same INSERTs/ {print $NF}' <<<"$import")"
# Twice the rows: the import must stay linear (at most twice the time of 100 000).
import2="$("$bin/bench_import" "$dir/import.fdb" 200000)"
import2Ms="$(awk '/^import 200 000 customers/ {print $NF}' <<<"$import2")"
import2Mb="$(sed -n 's/^peak memory of the import \([0-9]*\) MB$/\1/p' <<<"$import2")"
insertRef2="$("$bin/bench_insertref" "$dir/import.fdb" 200000 | grep '^insert-ref-ms')"
rm -f "$dir/import.fdb"
insertRef2Ms="$(awk '{print $2}' <<<"$insertRef2")"
insertRef2Mb="$(awk '{printf "%.1f", $4 / 1024}' <<<"$insertRef2")"

# ---- growth with the number of orders ------------------------------------------------------
# The same workshop with 10 000, 100 000 and 300 000 orders: what grows with them.
growth=()
for n in 10000 100000 300000; do
    if [ "$n" = 100000 ]; then
        gdb="$db"
    else
        gdb="$dir/corvimend-$n.fdb"
        say "database with $n orders"
        "$here/gen_bigdb.sh" "$bin/Corvimend" "$gdb" "$n" >&2
    fi
    appFor "$dir/app-$n" "$gdb"
    gl=()
    gr=()
    for _ in 1 2 3; do
        read -r _ b c <<<"$(signIn "$dir/app-$n")"
        gl+=("$b")
        gr+=("$c")
    done
    st="$("$bin/bench_bigdb" --stock-tab "$gdb" | grep '^stock-tab')"
    growth+=("$(printf '%-12s%14s%12s%14s%12s' "$n" "$(median "${gl[@]}")" \
        "$(median "${gr[@]}")" "$(awk '{print $3}' <<<"$st")" \
        "$(awk '{printf "%.1f", $9 / 1024}' <<<"$st")")")
done

# ---- the table -----------------------------------------------------------------------------
echo
echo "machine: $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg) at the end"
printf '%-44s%12s%12s%8s\n' "figure" "program" "reference" "ratio"
row "sign-in shown (Xvfb) vs bare Qt dialog, ms" "$(median "${signin[@]}")" \
    "$(median "${dialog[@]}")"
row "sign-in shown vs isql P_VERSION, ms" "$(median "${signin[@]}")" \
    "$(median "${version[@]}")"
row "all lists loaded vs isql same reads, ms" "$(median "${loaded[@]}")" \
    "$(median "${reads[@]}")"
grep -v '^journal opened' <<<"$bigdb" | grep -E '^(journal|  \()'
# The floor of memory: the program on an empty database plus what isql needs for the same
# reads beyond its own start (its P_VERSION alone).
memFloor="$(awk -v e="$(median "${emptyRss[@]}")" -v r="$(median "${isqlReadsRss[@]}")" \
    -v v="$(median "${isqlVersionRss[@]}")" 'BEGIN { printf "%.1f", e + r - v }')"
row "peak memory vs empty-db program + isql, MB" "$(median "${rss[@]}")" "$memFloor"
echo "  (program on an empty database $(median "${emptyRss[@]}") MB; isql same reads" \
    "$(median "${isqlReadsRss[@]}") MB, P_VERSION alone $(median "${isqlVersionRss[@]}") MB;" \
    "bare Qt dialog $(median "${dialogRss[@]}") MB)"
row "stock tab vs its documents in engine, ms" "$(awk '{print $3}' <<<"$stockTab")" \
    "$(awk '{print $7}' <<<"$stockTab")"
echo "  (memory the stock tab adds: $(awk '{printf "%.1f", $9 / 1024}' <<<"$stockTab") MB)"
grep -E '^(order store|  \(same)' <<<"$store"
grep -E '^(stock|period)' <<<"$bigdb"
if [ -n "$reportOut" ]; then
    echo "$reportOut"
else
    echo "stock-on-hand report: no bench_reportnalich target yet"
fi
row "import 100 000 vs one prepared INSERT, ms" "$importMs" "$insertRefMs"
row "  peak memory vs the same, MB" "$importMb" "$insertRefMb"
row "  (vs isql-fb, INSERTs prepared anew, ms)" "$importMs" "$isqlImportMs"
row "import 200 000 vs one prepared INSERT, ms" "$import2Ms" "$insertRef2Ms"
row "  peak memory vs the same, MB" "$import2Mb" "$insertRef2Mb"
row "  200 000 vs 100 000 customers, ms" "$import2Ms" "$importMs"
echo
echo "growth with the orders (all in the current period; start-up medians of 3, on Xvfb)"
printf '%-12s%14s%12s%14s%12s\n' "orders" "loaded, ms" "peak, MB" "stock tab, ms" "+MB"
printf '%s\n' "${growth[@]}"
echo
grep '^journal opened' <<<"$bigdb" || true
