#!/usr/bin/env bash
# Starts the real window under Xvfb and writes one PNG per page of the tab control
# into the folder given (default: shots/). Usage: tools/screenshots.sh [build-dir] [out-dir]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
out=${2:-$here/shots}
mkdir -p "$out"
exec xvfb-run -a -s "-screen 0 640x400x24" bash -c '
    set -euo pipefail
    VORLANE_SHOTS="$1" "$2/vorlane_shots"
' _ "$out" "$build"
