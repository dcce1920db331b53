#!/usr/bin/env bash
# Whole libraries: listing 100,000 files in 1,000 folders (vorlane-cli scan -r against
# find) and converting about 100 MB of mixed GBK, GB18030 and UTF-8 files to UTF-8
# (vorlane-cli convert against iconv over the same characters). The work is done by
# library.py beside this file. Installs fortunes-zh if missing.
#
# Usage: bench/library.sh [--cli PATH] [--mb N] [--keep DIR]
# A benchmark, not a test: it prints numbers and always exits 0.
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
cli=""
mb=100
keep=""
while [ $# -gt 0 ]; do
    case "$1" in
        --cli) cli=${2:-}; shift 2 || shift ;;
        --mb) mb=${2:-}; shift 2 || shift ;;
        --keep) keep=${2:-}; shift 2 || shift ;;
        -h|--help) sed -n '7p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
        *) echo "library.sh: unknown argument '$1'"; exit 0 ;;
    esac
done

. "$here/fortunes_env.sh"
python3 "$here/library.py" --cli "$cli" --mb "$mb" --work "$work" "${fortunes[@]}"
[ -n "$keep" ] && echo "files kept in $work"
exit 0
