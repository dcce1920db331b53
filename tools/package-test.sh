#!/usr/bin/env bash
# shellcheck disable=SC2016  # bash -c scripts and apt formats are single-quoted on purpose
# Checks that Vorlane installs like any desktop program, as root on Debian 12:
#   1. install: `cmake --install` into a staging folder; the file set, the icon sizes,
#      desktop-file-validate, appstreamcli validate / validate-tree / compose;
#   2. package: the .deb from CPack; its control fields, files, stripped binaries;
#   3. run: installs the .deb into this machine without recommended packages, runs
#      vorlane-cli, and the window under Xvfb for a few seconds: as root; as an ordinary
#      user (nobody) for whom the program's folder is read-only, where the window must
#      still be skinned (from the skin file in /usr/share/vorlane) and the encrypt page
#      must save into that user's data folder (~/.local/share/Vorlane); and from a folder
#      of that user's own (the portable layout), where the program writes the same skin
#      library that the package ships and saves its output beside itself;
#   4. removes the package again (unless --keep) and checks that nothing is left behind.
# With --fresh it also installs the .deb into a new minimal Debian 12 tree (debootstrap,
# from the machine's own Debian archive) and runs it there: the declared dependencies
# alone must be enough.
# Usage: tools/package-test.sh [build-dir] [--keep] [--fresh]
# (default build-dir: build/, built with tools/build.sh; the .deb and screenshots of the
# runs are left in <build-dir>/package-test/)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$here/build
keep=no
fresh=no
for arg in "$@"; do
    case $arg in
        --keep) keep=yes ;;
        --fresh) fresh=yes ;;
        -*) echo "usage: $0 [build-dir] [--keep] [--fresh]" >&2; exit 2 ;;
        *) build=$(cd "$arg" 2>/dev/null && pwd || echo "$arg") ;;
    esac
done

# --- what this script needs, installed only when missing, one apt-get update at most ----
bash "$here/tools/setup.sh"
apt_updated=no
apt_install() {
    export DEBIAN_FRONTEND=noninteractive
    if [ $apt_updated = no ]; then
        apt-get update -q
        apt_updated=yes
    fi
    apt-get install -y -q --no-install-recommends "$@"
}
needed=(desktop-file-utils appstream appstream-compose dpkg-dev file xvfb xauth xdotool
        x11-utils imagemagick)
[ $fresh = yes ] && needed+=(debootstrap)
missing=()
for package in "${needed[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
        missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] || apt_install "${missing[@]}"

bash "$here/tools/build.sh" "$build"

out=$build/package-test
rm -rf "$out"
mkdir -p "$out"
work=$(mktemp -d)
started=()
cleanup() {
    for pid in "${started[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    if [ -n "${chroot_dir:-}" ]; then
        umount "$chroot_dir/proc" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

failures=0
pass() { printf 'ok    %s\n' "$1"; }
fail() {
    printf 'FAIL  %s\n' "$1"
    failures=$((failures + 1))
}
check() {  # check "what" command...
    local what=$1
    shift
    if "$@" >"$work/last.log" 2>&1; then pass "$what"; else
        fail "$what"
        sed 's/^/      /' "$work/last.log"
    fi
}

version=$("$build/vorlane-cli" --version | sed 's/^vorlane-cli //')
echo "Vorlane $version"

# ---------------------------------------------------------------- 1. install ----------
stage=$work/stage
DESTDIR=$stage cmake --install "$build" --prefix /usr >/dev/null
icon_sizes=(16 32 48 64 128 256)
expected=(
    usr/bin/vorlane usr/bin/vorlane-cli usr/bin/pifu.dll usr/share/vorlane/skinh.she
    usr/share/applications/vorlane.desktop
    usr/share/metainfo/org.vorlane.vorlane.metainfo.xml
    usr/share/doc/vorlane/README.md
)
for size in "${icon_sizes[@]}"; do
    expected+=("usr/share/icons/hicolor/${size}x${size}/apps/vorlane.png")
done
for file in "${expected[@]}"; do
    check "installs /$file" test -s "$stage/$file"
done
check "installs the skin file the program carries" \
    cmp "$stage/usr/share/vorlane/skinh.she" "$here/assets/skin/vorlane.she"
check "installs the two programs executable" test -x "$stage/usr/bin/vorlane" -a \
    -x "$stage/usr/bin/vorlane-cli"
# Every picture the guide shows travels with it.
guide_pictures() {
    grep -o 'docs/screenshots/[^)]*\.png' "$here/README.md" | sort -u
}
check "the guide shows a screenshot of each of the eight pages" \
    test "$(guide_pictures | wc -l)" -ge 8
while read -r picture; do
    check "installs the guide's $picture" test -s "$stage/usr/share/doc/vorlane/$picture"
done < <(guide_pictures)

# The icon: the size its folder says, and a picture (neither empty nor a filled square).
icon_is() {
    local file=$1 size=$2
    [ "$(identify -format '%w %h' "$file")" = "$size $size" ] || return 1
    local cover
    cover=$(convert "$file" -alpha extract -format '%[fx:mean]' info:)
    echo "size ${size}: alpha coverage $cover"
    awk -v c="$cover" 'BEGIN { exit !(c > 0.3 && c < 0.95) }'
}
for size in "${icon_sizes[@]}"; do
    check "icon ${size}x${size} is a ${size}-pixel picture" \
        icon_is "$stage/usr/share/icons/hicolor/${size}x${size}/apps/vorlane.png" "$size"
done

desktop=$stage/usr/share/applications/vorlane.desktop
metainfo=$stage/usr/share/metainfo/org.vorlane.vorlane.metainfo.xml
check "desktop-file-validate" desktop-file-validate "$desktop"
check "appstreamcli validate (pedantic, strict)" \
    appstreamcli validate --no-net --pedantic --strict "$metainfo"
check "appstreamcli validate-tree" appstreamcli validate-tree --no-net --strict "$stage"
desktop_key() { sed -n "s/^$1=//p" "$desktop"; }
check "the desktop entry starts an installed program" test -x "$stage/usr/bin/$(desktop_key Exec)"
check "the desktop entry names the installed icon" \
    test -s "$stage/usr/share/icons/hicolor/32x32/apps/$(desktop_key Icon).png"
check "the desktop entry has a Chinese name and comment" \
    test -n "$(desktop_key 'Name\[zh_CN\]')" -a -n "$(desktop_key 'Comment\[zh_CN\]')"
check "the desktop entry is in Utility;TextTools;" test "$(desktop_key Categories)" = "Utility;TextTools;"
check "the metainfo launches this desktop entry" \
    grep -q '<launchable type="desktop-id">vorlane.desktop</launchable>' "$metainfo"
newest_release=$(grep -o '<release version="[^"]*"' "$metainfo" | head -1 | cut -d'"' -f2)
check "the metainfo's newest release is $version" test "$newest_release" = "$version"
# compose builds the catalog a software centre reads; the icon must be found for it.
check "appstreamcli compose finds the component and its icon" bash -c '
    appstreamcli compose --no-net --prefix=/usr --origin=vorlane --result-root="$1/compose" "$2"
    zcat "$1"/compose/usr/share/swcatalog/xml/vorlane.xml.gz | tee "$1/catalog.xml" |
        grep -q "<id>org.vorlane.vorlane</id>"
    grep -q "<icon type=\"cached\" width=\"128\" height=\"128\">" "$1/catalog.xml"
    ' _ "$work" "$stage"

# ---------------------------------------------------------------- 2. package ----------
(cd "$build" && cpack --config CPackConfig.cmake -B "$out" >"$work/cpack.log" 2>&1) ||
    { cat "$work/cpack.log"; fail "cpack builds the .deb"; exit 1; }
deb=$out/vorlane_${version}_$(dpkg --print-architecture).deb
check "cpack builds $(basename "$deb")" test -s "$deb"
field() { dpkg-deb -f "$deb" "$1"; }
echo "      size $(stat -c %s "$deb") bytes, installed $(field Installed-Size) KiB"
echo "      Depends: $(field Depends)"
echo "      Recommends: $(field Recommends)"
check "the package's version is $version" test "$(field Version)" = "$version"
for dependency in libqt6widgets6 libqt6multimedia6 libsndfile1 fonts-arphic-uming; do
    check "the package depends on $dependency" grep -q "\b$dependency\b" <(field Depends)
done
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print substr($6, 3) }' | sort >"$work/deb-files"
(cd "$stage" && find . -type f | cut -c3- | sort) >"$work/stage-files"
check "the package holds exactly the installed files" \
    diff "$work/stage-files" "$work/deb-files"
check "the package's files belong to root" \
    bash -c '! dpkg-deb -c "$1" | awk "{ print \$2 }" | grep -v "^root/root$"' _ "$deb"
mkdir -p "$work/unpacked"
dpkg-deb -x "$deb" "$work/unpacked"
for program in vorlane vorlane-cli; do
    check "the package's $program is stripped" \
        bash -c 'file "$1" | grep -q ", stripped"' _ "$work/unpacked/usr/bin/$program"
done

# ---------------------------------------------------------------- 3. run --------------
if dpkg-query -W -f='${Status}' vorlane 2>/dev/null | grep -q "install ok installed"; then
    echo "note: vorlane was installed before; it is replaced by this package"
fi
# Without recommended packages: what Depends names must be enough. The package lists are
# refreshed only when they cannot serve the dependencies (and only if not done above).
install_deb() {
    export DEBIAN_FRONTEND=noninteractive
    apt-get install -y -q --no-install-recommends "$deb" ||
        { [ $apt_updated = no ] && apt_install "$deb"; }
}
install_deb >"$work/apt.log" 2>&1 ||
    { cat "$work/apt.log"; fail "apt-get installs the .deb"; exit 1; }
pass "apt-get installs the .deb (no recommended packages)"
check "dpkg --verify vorlane after install" dpkg --verify vorlane
check "vorlane-cli --version says $version" \
    test "$(/usr/bin/vorlane-cli --version)" = "vorlane-cli $version"
check "vorlane-cli scrambles and unscrambles" bash -c '
    text=$(printf "\xc4\xe3\xba\xc3 Vorlane")
    scrambled=$(printf "%s" "$text" | vorlane-cli scramble)
    [ "$scrambled" != "$text" ] &&
    [ "$(printf "%s" "$scrambled" | vorlane-cli unscramble)" = "$text" ]'

# One X server for every run; -ac lets the ordinary user's program connect too.
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 640x400x24 -nolisten tcp -ac >"$work/xvfb.log" 2>&1 &
started+=($!)
exec 3>&-
for _ in $(seq 50); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
DISPLAY=:$(head -1 "$work/display")
export DISPLAY

# The ordinary user must reach a home of their own inside the work folder.
chmod 755 "$work"
nobody_home=$work/nobody
mkdir -p "$nobody_home/portable"
chown -R nobody:nogroup "$nobody_home"
chmod 700 "$nobody_home"
# run_window NAME USER PROGRAM: starts the window, its output into $out/NAME.log, and
# waits until it shows; sets $window_pid and $window_id.
run_window() {
    local log=$out/$1.log user=$2 program=$3
    if [ "$user" = root ]; then
        env HOME="$work" XDG_RUNTIME_DIR="$work" "$program" >"$log" 2>&1 &
    else
        setpriv --reuid=nobody --regid=nogroup --clear-groups \
            env -i PATH=/usr/bin:/bin DISPLAY="$DISPLAY" LANG=C.UTF-8 HOME="$nobody_home" \
            XDG_RUNTIME_DIR="$nobody_home" "$program" >"$log" 2>&1 &
    fi
    window_pid=$!
    started+=("$window_pid")
    window_id=
    for _ in $(seq 100); do
        window_id=$(xdotool search --onlyvisible --name '^Vorlane $' 2>/dev/null | head -1 || true)
        [ -n "$window_id" ] && break
        sleep 0.1
    done
    [ -n "$window_id" ]
}
# Still running a few seconds after it showed.
stays_up() {
    sleep 3
    kill -0 "$window_pid"
}
stop_window() {
    kill "$window_pid" 2>/dev/null || true
    wait "$window_pid" 2>/dev/null || true
}
# Runs the encrypt page in single mode: its tab is the sixth; 开始 sits at a fixed place.
press_encrypt_start() {
    xdotool mousemove --window "$window_id" 20 36 click 1
    xdotool key Right Right Right Right Right
    sleep 0.3
    xdotool mousemove --window "$window_id" 379 149 click 1
    sleep 1
}
# The windows the program shows: its main window plus any message box.
shown_windows() { xdotool search --onlyvisible --classname vorlane 2>/dev/null | wc -l; }
# The skin is in force when the window's free background (the end of the menu bar, the
# strip below the tab frame) has the colour the skin file gives QMainWindow; the
# toolkit's own look is a lighter grey there.
skin_colour=$(sed -n '/^QMainWindow {/,/}/s/.*background: *#\([0-9a-fA-F]\{6\}\);.*/\1/p' \
    "$here/assets/skin/vorlane.she" | tr a-f A-F)
skinned() {
    local shot=$out/$1-window.png point colour
    import -window "$window_id" "$shot"
    for point in 400,8 300,262; do
        colour=$(convert "$shot" -format "%[hex:p{$point}]" info:)
        echo "pixel $point: $colour (skin: $skin_colour)"
        [ "$colour" = "$skin_colour" ] || return 1
    done
}

# As root: starts, skins itself, removes its skin file again, leaves the package intact.
check "the window shows as root" run_window root root /usr/bin/vorlane
check "the window keeps running as root" stays_up
check "the window is skinned as root" skinned root
import -window root "$out/root.png"
stop_window
check "a run as root leaves no skinh.she in /usr/bin" test ! -e /usr/bin/skinh.she
check "dpkg --verify vorlane after a run as root" dpkg --verify vorlane

# As nobody from /usr/bin: it cannot write beside itself. The skin comes from the file
# the package installs, and single-mode results go to the user's data folder (the
# message naming it is checked by the window's own tests: a message box's text cannot
# be read from outside here).
data_folder=$nobody_home/.local/share/Vorlane
check "the window shows for a user who cannot write /usr/bin" run_window unwritable nobody /usr/bin/vorlane
check "the window keeps running for that user" stays_up
check "the window is skinned for that user (the installed skin file)" skinned unwritable
press_encrypt_start
import -window root "$out/unwritable-encrypt.png"
check "single-mode encrypt for that user shows its message" test "$(shown_windows)" -eq 2
check "single-mode encrypt saves 加密.txt in ~/.local/share/Vorlane" \
    test "$(stat -c %s "$data_folder/加密.txt")" -eq 120  # the empty box, scrambled
check "the data folder is made for that user alone" \
    test "$(stat -c '%U %a' "$data_folder" "$nobody_home/.local/share")" = "nobody 700
nobody 700"
check "single-mode encrypt for that user writes nothing in /usr/bin" test ! -e /usr/bin/加密.txt
check "the window carries on after the save" kill -0 "$window_pid"
stop_window

# As nobody from a folder of their own: the portable layout.
rm -f "$data_folder/加密.txt"
cp /usr/bin/vorlane "$nobody_home/portable/vorlane"
chown nobody:nogroup "$nobody_home/portable/vorlane"
check "the window shows from the user's own folder" \
    run_window portable nobody "$nobody_home/portable/vorlane"
check "the window keeps running from the user's own folder" stays_up
check "the window is skinned from the user's own folder" skinned portable
check "it writes the same skin library that the package ships" \
    cmp "$nobody_home/portable/pifu.dll" /usr/bin/pifu.dll
press_encrypt_start
import -window root "$out/portable-encrypt.png"
check "single-mode encrypt saves 加密.txt beside the program" \
    test -s "$nobody_home/portable/加密.txt"
check "... and not in the data folder" test ! -e "$data_folder/加密.txt"
stop_window

# ---------------------------------------------------------------- 4. remove -----------
if [ $keep = no ]; then
    DEBIAN_FRONTEND=noninteractive apt-get purge -y -q vorlane >"$work/apt.log" 2>&1 ||
        { cat "$work/apt.log"; fail "apt-get purges vorlane"; }
    check "purging leaves nothing of Vorlane in /usr/bin or /usr/share/vorlane" bash -c \
        '! ls -d /usr/bin/vorlane /usr/bin/vorlane-cli /usr/bin/pifu.dll /usr/bin/skinh.she \
            /usr/bin/加密.txt /usr/bin/解密.txt /usr/share/vorlane 2>/dev/null | grep .'
fi

# ---------------------------------------------------------------- fresh machine -------
if [ $fresh = yes ]; then
    # The machine's own Debian archive, as apt knows it.
    mirror=$(apt-get indextargets --format '$(REPO_URI)' 'Codename: bookworm' 2>/dev/null |
        grep -v -- -security | head -1)
    chroot_dir=$work/fresh
    if debootstrap --variant=minbase bookworm "$chroot_dir" "$mirror" >"$work/debootstrap.log" 2>&1; then
        pass "debootstrap a minimal Debian 12"
        cp "$deb" "$chroot_dir/tmp/"
        cp /etc/resolv.conf "$chroot_dir/etc/resolv.conf"
        mount -t proc proc "$chroot_dir/proc"
        check "apt-get update there" chroot "$chroot_dir" apt-get update -q
        check "apt-get installs the .deb on a fresh Debian 12 (no recommended packages)" \
            chroot "$chroot_dir" env DEBIAN_FRONTEND=noninteractive \
            apt-get install -y -q --no-install-recommends "/tmp/$(basename "$deb")" xvfb xauth
        check "vorlane-cli --version there" \
            test "$(chroot "$chroot_dir" vorlane-cli --version)" = "vorlane-cli $version"
        # The window for five seconds: timeout's 124 says it was still running.
        check "the window runs there for five seconds" bash -c '
            chroot "$1" xvfb-run -a timeout 5 vorlane >"$2/fresh-window.log" 2>&1
            [ $? -eq 124 ]' _ "$chroot_dir" "$work"
        umount "$chroot_dir/proc"
        chroot_dir=
    else
        tail -20 "$work/debootstrap.log"
        fail "debootstrap a minimal Debian 12"
    fi
fi

echo
if [ $failures -gt 0 ]; then
    echo "package test: $failures check(s) failed"
    exit 1
fi
echo "package test: all checks passed; the .deb and screenshots are in $out"
