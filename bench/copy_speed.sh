#!/usr/bin/env bash
# One big file, one pair, the whole process: vorlane-cli replace against sed and cat on
# the same 10 MB GBK text, alternated, in the same run. Prints median wall and CPU times,
# the ratios to sed and cat, and vorlane-cli's peak memory against input plus output.
# Usage: bench/copy_speed.sh [build-dir] [runs]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cli=${1:-$here/build}/vorlane-cli
runs=${2:-15}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 "$here/bench/make_corpus.py" "$work/in" 1 10485760 11
python3 "$here/bench/copy_speed.py" "$cli" "$work" "$runs"
