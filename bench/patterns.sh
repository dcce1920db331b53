#!/usr/bin/env bash
# Patterns and dictionaries on real text (Debian's fortunes-zh poems, about 13 MB of
# UTF-8 and the same in GB18030 and GBK): `vorlane-cli replace --one-pass` with the
# simplified-to-traditional dictionaries opencc ships (dumped to text by opencc_dict)
# against `opencc -c s2t.json`, and a regular expression against Python's re.sub, whole
# processes measured side by side in one run, outputs compared. The work is done by
# patterns.py beside this file. Installs fortunes-zh and opencc if missing.
#
# Usage: bench/patterns.sh [--cli PATH] [--mb N] [--keep DIR]
#   --cli PATH  the vorlane-cli to run (default: the one under build/)
#   --mb N      size of the UTF-8 corpus in MB (default 13)
#   --keep DIR  keep corpora, dictionaries and outputs in DIR
# A benchmark, not a test: it prints numbers and always exits 0.
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
cli=""
mb=13
keep=""
while [ $# -gt 0 ]; do
    case "$1" in
        --cli) cli=${2:-}; shift 2 || shift ;;
        --mb) mb=${2:-}; shift 2 || shift ;;
        --keep) keep=${2:-}; shift 2 || shift ;;
        -h|--help) sed -n '9,12p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
        *) echo "patterns.sh: unknown argument '$1'"; exit 0 ;;
    esac
done

. "$here/fortunes_env.sh"
python3 "$here/patterns.py" --cli "$cli" --mb "$mb" --work "$work" "${fortunes[@]}"
[ -n "$keep" ] && echo "files kept in $work"
exit 0
