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

# What the run needs, from Debian's archive if missing.
needed=(fortunes-zh opencc libc-bin python3)
missing=()
for package in "${needed[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null)
    [ "$status" = "install ok installed" ] || missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "installing: ${missing[*]}"
    if [ "$(id -u)" != 0 ]; then
        echo "cannot install ${missing[*]}: not root (run as root or install them first)"
        exit 0
    fi
    log=$(mktemp)
    if ! apt-get update >"$log" 2>&1; then
        echo "cannot install ${missing[*]}: apt-get update failed:"
        tail -n 5 "$log"
        rm -f "$log"
        exit 0
    fi
    if ! DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends \
            "${missing[@]}" >"$log" 2>&1; then
        echo "cannot install ${missing[*]}: apt-get install failed:"
        tail -n 5 "$log"
        rm -f "$log"
        exit 0
    fi
    rm -f "$log"
fi
for command in opencc iconv python3; do
    if ! command -v "$command" >/dev/null; then
        echo "no '$command' command even with its package installed; nothing measured"
        exit 0
    fi
done

# The poem files: what fortunes-zh installs under a fortunes folder, without the
# .dat indexes and the .u8 links to the same files.
fortunes=()
while IFS= read -r path; do
    case "$path" in
        */fortunes/*.dat|*/fortunes/*.u8) continue ;;
        */fortunes/*) [ -f "$path" ] && [ ! -L "$path" ] && fortunes+=("$path") ;;
    esac
done < <(dpkg -L fortunes-zh 2>/dev/null)
if [ ${#fortunes[@]} -eq 0 ]; then
    echo "fortunes-zh is installed but no fortune file of it was found; nothing measured"
    exit 0
fi

if [ -n "$cli" ] && [ ! -x "$cli" ]; then
    echo "--cli '$cli' is not an executable file; nothing measured"
    exit 0
fi
if [ -z "$cli" ]; then
    for candidate in "$root/build/cli/vorlane-cli" "$root/build/vorlane-cli"; do
        if [ -x "$candidate" ]; then cli=$candidate; break; fi
    done
fi
if [ -z "$cli" ]; then
    cli=$(find "$root"/build* -name vorlane-cli -type f -perm -u+x 2>/dev/null | head -n 1)
fi
if [ -z "$cli" ] || [ ! -x "$cli" ]; then
    echo "no vorlane-cli found (give --cli PATH, or build it:" \
         "cmake --build build --target vorlane-cli); nothing measured"
    exit 0
fi
cli=$(cd "$(dirname "$cli")" && pwd)/$(basename "$cli")

if [ -n "$keep" ]; then
    if ! mkdir -p "$keep"; then
        echo "cannot make '$keep'; nothing measured"
        exit 0
    fi
    work=$(cd "$keep" && pwd)
else
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
fi

python3 "$here/real_text.py" --cli "$cli" --mib "$mib" --work "$work" "${fortunes[@]}"
[ -n "$keep" ] && echo "files kept in $work"
exit 0
