#!/bin/sh
# Runs the fuzz targets of bench/ for a bounded number of inputs each (never part of ./test.sh):
#   bench/fuzz.sh [build-folder] [runs]
# With clang they are built for libFuzzer in a build folder of their own (default build-fuzz);
# without it the random-input drivers of the usual build run instead.
set -e
src=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-$src/build-fuzz}
runs=${2:-100000}
targets="fuzz_inifile fuzz_splitscript fuzz_reportfile"
if command -v clang++ >/dev/null 2>&1; then
    CC=clang CXX=clang++ cmake -S "$src" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCORV_LIBFUZZER=ON >/dev/null
    cmake --build "$dir" --target $targets
    for t in $targets; do
        mkdir -p "$dir/corpus/$t"
        if [ "$t" = fuzz_reportfile ]; then
            # The shipped templates are the starting points; they are larger than 4 KB. The
            # application object is kept to the end on purpose, so leaks are not counted.
            cp "$src"/Reports/*.frf "$dir/corpus/$t/"
            ASAN_OPTIONS=detect_leaks=0 QT_QPA_PLATFORM=offscreen "$dir/bin/$t" -runs="$runs" \
                -max_len=16384 -timeout=10 -rss_limit_mb=2048 "$dir/corpus/$t"
        else
            "$dir/bin/$t" -runs="$runs" -max_len=4096 "$dir/corpus/$t"
        fi
    done
else
    cmake -S "$src" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build "$dir" --target $targets
    for t in $targets; do
        "$dir/bin/$t" "$runs"
    done
fi
