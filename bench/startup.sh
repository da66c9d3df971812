#!/usr/bin/env bash
# The start to the sign-in alone, on a real X display (an Xvfb of its own): Corvimend against
# bench_mindialog, a bare Qt Widgets program showing one dialog, in interleaved rounds. Prints
# the medians of the first paint of either dialog, the program's with every list loaded, and
# the ratio. Quicker than bench/run.sh when only the start-up is looked at.
#
#   bench/startup.sh [DATABASE] [ROUNDS]
#
# Without DATABASE an empty database is made. The build directory is $CORV_BUILD_DIR (default
# build); with $CORV_BENCH_BIN set, the programs are taken from that folder and nothing is built.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/.." && pwd)"
build="${CORV_BUILD_DIR:-$root/build}"
rounds="${2:-15}"

say() { echo "startup: $*" >&2; }

if [ -n "${CORV_BENCH_BIN:-}" ]; then
    bin="$CORV_BENCH_BIN"
else
    if [ ! -e "$build/CMakeCache.txt" ]; then
        flock /tmp/corv-build.lock cmake -S "$root" -B "$build" \
            -DCMAKE_BUILD_TYPE=RelWithDebInfo >&2
    fi
    flock /tmp/corv-build.lock cmake --build "$build" -j2 --target Corvimend bench_mindialog >&2
    bin="$build/bin"
fi
if [ -z "${FIREBIRD_LOCK:-}" ]; then
    export FIREBIRD_LOCK="$build/fblock"
    mkdir -p "$FIREBIRD_LOCK"
fi

work="$(mktemp -d)"
xvfbPid=""
cleanup() {
    [ -n "$xvfbPid" ] && kill "$xvfbPid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

db="${1:-}"
if [ -z "$db" ]; then
    db="$work/empty.fdb"
    QT_QPA_PLATFORM=offscreen "$bin/Corvimend" --create-database "$db" \
        --organisation "Мастерская" >/dev/null
fi
# The program runs from a folder of its own: its settings file lies beside the executable.
mkdir -p "$work/app"
cp "$bin/Corvimend" "$work/app/Corvimend"
printf '[Database]\r\nDB_ConnectKind=1\r\nDB_LocalDBName=%s\r\n' "$db" \
    | iconv -f UTF-8 -t CP1251 >"$work/app/Corvimend.ini"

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
onDisplay() { env DISPLAY="$display" QT_QPA_PLATFORM=xcb "$@"; }
median() { printf '%s\n' "$@" | sort -g | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }

say "$rounds interleaved rounds on $display"
shown=()
loaded=()
dialog=()
for _ in $(seq "$rounds"); do
    line="$(onDisplay CORVIMEND_BENCH_SIGNIN=1 "$work/app/Corvimend" 2>/dev/null \
        | grep '^signin-shown-ms' || true)"
    if [ -z "$line" ]; then
        say "the program did not reach the sign-in dialog"
        exit 1
    fi
    shown+=("$(awk '{print $2}' <<<"$line")")
    loaded+=("$(awk '{print $4}' <<<"$line")")
    dialog+=("$(onDisplay "$bin/bench_mindialog" 2>/dev/null | awk '/^dialog-shown-ms/ {print $2}')")
done
s="$(median "${shown[@]}")"
l="$(median "${loaded[@]}")"
d="$(median "${dialog[@]}")"
printf '%-44s%12s%12s%8s\n' "figure" "program" "reference" "ratio"
printf '%-44s%12s%12s%8s\n' "sign-in shown (Xvfb) vs bare Qt dialog, ms" "$s" "$d" \
    "$(awk -v a="$s" -v b="$d" 'BEGIN { printf "%.2f", a / b }')"
printf '%-44s%12s%12s%8s\n' "  every list loaded, ms" "$l" "$d" \
    "$(awk -v a="$l" -v b="$d" 'BEGIN { printf "%.2f", a / b }')"
