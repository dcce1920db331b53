#!/usr/bin/env bash
# Builds the Qt-free text core in Release and runs the progressive replace benchmark:
# ours against sed, perl and python3's bytes.replace on a generated 10 MiB GBK text, the
# literal rule on its first 64 KiB, and a cascading pair at n and 2n. Prints ratios and
# always exits 0. Usage: bench/progressive_replace.sh [build-dir] [--mib N]
set -uo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$here/build-bench
if [ $# -gt 0 ] && [ "${1#--}" = "$1" ]; then
    build=$1
    shift
fi
log=$(mktemp)
trap 'rm -f "$log"' EXIT
if ! cmake -S "$here" -B "$build" -DVORLANE_TEXT_ONLY=ON -DCMAKE_BUILD_TYPE=Release >"$log" 2>&1 ||
    ! cmake --build "$build" -j1 --target bench_progressive_replace >>"$log" 2>&1; then
    cat "$log"
    echo "build failed; nothing measured"
    exit 0
fi
"$build/bench/bench_progressive_replace" "$@" || echo "benchmark ended abnormally"
exit 0
