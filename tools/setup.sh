#!/usr/bin/env bash
# Installs what building, running and testing Vorlane needs on Debian 12 (as root).
# Only packages that are missing are installed, so a second run costs a second.
set -euo pipefail
packages=(
    g++ cmake make pkg-config libgtest-dev
    qt6-base-dev qt6-multimedia-dev qt6-translations-l10n gstreamer1.0-plugins-base
    libsndfile1-dev libpcre2-dev fonts-arphic-uming fonts-arphic-gbsn00lp
    xvfb xauth imagemagick ccache
)
# --fuzz: also what the fuzz targets need (libFuzzer comes with clang's runtime libraries).
if [ "${1:-}" = "--fuzz" ]; then
    packages+=(clang libclang-rt-dev)
fi
missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -q
    apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
