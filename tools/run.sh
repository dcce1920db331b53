#!/usr/bin/env bash
# Installs what is missing, builds, and starts the window.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/tools/setup.sh"
bash "$here/tools/build.sh" "$here/build"
exec "$here/build/vorlane"
