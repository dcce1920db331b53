#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test (GoogleTest and Qt Test on the
# offscreen platform) through ctest.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/tools/setup.sh"
bash "$here/tools/build.sh" "$here/build"
cd "$here/build"
ctest --output-on-failure -j"$(nproc)"
