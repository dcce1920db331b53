# What the real-text benchmarks share, sourced by them after their arguments are read
# (they set here, root, cli and keep): installs fortunes-zh, opencc and python3 when
# missing, and sets fortunes (the poem files), cli (an absolute path) and work (a folder,
# removed at exit unless kept). Exits 0 with a word when something is missing: a
# benchmark never fails.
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
