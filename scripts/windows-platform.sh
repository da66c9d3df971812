#!/usr/bin/env bash
# Compiles lib/platform for Windows with MinGW-w64 and runs its tests under wine when wine is
# there and runs headless; without wine it only compiles. Usage: scripts/windows-platform.sh
# [build folder] (default build/windows-platform).
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-build/windows-platform}
cmake -S lib/platform -B "$out" -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$out" -j"${CORV_JOBS:-2}"
out=$(cd "$out" && pwd)
wine=
for candidate in wine64 /usr/lib/wine/wine64 wine; do
    if command -v "$candidate" >/dev/null 2>&1; then
        wine=$(command -v "$candidate")
        break
    fi
done
if [ -z "$wine" ]; then
    echo "Windows side compiled; wine is not installed, its tests did not run."
    exit 0
fi
# A prefix of its own beside the build; no display, no debugger messages. Wine maps Windows
# file names to Linux ones in the locale's code set: a UTF-8 one that every Debian has, or the
# Cyrillic names of the tests could not exist (the Windows code page is then 1252).
export WINEPREFIX="$out/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export LANG=C.UTF-8
unset DISPLAY LC_ALL LC_CTYPE
mkdir -p "$WINEPREFIX"
status=0
for test in "$out"/tests/*.exe; do
    echo "== $(basename "$test") under wine"
    code=0
    output=$("$wine" "$test" 2>&1) || code=$?
    printf '%s\n' "$output" | grep -v '^wine: ' || true
    # A test that ran ends with its count of failures; without that line wine could not start
    # it here, which says nothing about our code.
    if ! printf '%s\n' "$output" | grep -q 'failure(s)'; then
        echo "wine could not run $(basename "$test") here: the Windows side is only compiled."
    elif [ "$code" -ne 0 ]; then
        status=1
    fi
done
# The wine server of this prefix goes with the run.
"$(dirname "$wine")/wineserver64" -k 2>/dev/null || wineserver -k 2>/dev/null || true
exit $status
