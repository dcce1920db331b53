#!/usr/bin/env bash
# The batch replace on real text: classical Chinese poems (Debian's fortunes-zh) in
# traditional characters, about 9 MiB, as GBK, UTF-8 and GB18030, through
# `vorlane-cli replace --pairs` with a real traditional-to-simplified character table of
# a couple of thousand pairs; timed against `opencc -c t2s.json` on the UTF-8 corpus in
# the same run, and compared line by line with a character-true conversion (a find that
# matches across the join of two other characters shows up there). The work is done by
# real_text.py beside this file. Installs fortunes-zh and opencc if missing.
#
# Usage: bench/real_text.sh [--cli PATH] [--mib N] [--keep DIR]
#   --cli PATH  the vorlane-cli to run (default: the one under build/)
#   --mib N     size of the GBK corpus in MiB (default 9; fractions allowed)
#   --keep DIR  write corpora, pairs files and outputs to DIR and keep them
#               (default: a temporary folder removed at exit)
# A benchmark, not a test: it prints numbers and always exits 0.
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
cli=""
mib=9
keep=""

usage() { sed -n '10,15p' "$0" | sed 's/^# \{0,1\}//'; }

while [ $# -gt 0 ]; do
    case "$1" in
        --cli) cli=${2:-}; shift 2 || shift ;;
        --mib) mib=${2:-}; shift 2 || shift ;;
        --keep) keep=${2:-}; shift 2 || shift ;;
        -h|--help) usage; exit 0 ;;
        *) echo "real_text.sh: unknown argument '$1'"; usage; exit 0 ;;
    esac
done
if ! [[ "$mib" =~ ^[0-9]+([.][0-9]+)?$ ]] || ! awk -v m="$mib" 'BEGIN { exit !(m > 0) }'; then
    echo "real_text.sh: --mib needs a positive number, not '$mib'"
    exit 0
fi

. "$here/fortunes_env.sh"

python3 "$here/real_text.py" --cli "$cli" --mib "$mib" --work "$work" "${fortunes[@]}"
[ -n "$keep" ] && echo "files kept in $work"
exit 0
