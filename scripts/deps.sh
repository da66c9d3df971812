#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need.
# As root it installs what is missing; otherwise it names the packages and stops.
# With --windows also the tools that compile and test lib/platform for Windows (CI's
# scripts/windows-platform.sh), which running the programs does not need.
set -euo pipefail
packages=(
    build-essential cmake pkg-config
    qt6-base-dev qt6-base-dev-tools libqt6sql6-ibase qt6-translations-l10n libgl-dev
    qt6-tools-dev qt6-documentation-tools libqt6sql6-sqlite
    firebird-dev firebird3.0-server-core firebird3.0-utils firebird3.0-server
    libsodium-dev libzint-dev libxlsxwriter-dev libcurl4-openssl-dev
    xvfb xauth
    poppler-utils unzip
    # the receipt goldens are also laid out where fontconfig has no DejaVu, only this font
    fonts-liberation2
    libreoffice-writer-nogui libreoffice-calc-nogui
    clang-format-14
)
if [ "${1:-}" = "--windows" ]; then
    packages+=(g++-mingw-w64-x86-64 wine64)
fi
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -ne 0 ]; then
    echo "Missing Debian packages: ${missing[*]}" >&2
    echo "Install them as root: apt-get install ${missing[*]}" >&2
    exit 1
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
# The server package would start a service on install; tests start their own server.
echo exit 101 > /usr/sbin/policy-rc.d && chmod +x /usr/sbin/policy-rc.d
trap 'rm -f /usr/sbin/policy-rc.d' EXIT
apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
