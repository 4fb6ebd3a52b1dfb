#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Debian package as a distribution would take it: it builds from the source tree, lintian
# finds no error and no warning in the binary or the source package, it holds exactly what
# `cmake --install` lays out (man page and changelog compressed, copyright added), its
# dependencies resolve, and it installs into a throwaway root, runs from there as an installed
# program under Xvfb (writing only to the user's folders) and removes without a trace.
# Usage: test_package.sh SOURCE_DIR OUTPUT_DIR
set -uo pipefail
top=$(cd "$1" && pwd)
out=$2
mkdir -p "$out"
out=$(cd "$out" && pwd)
. "$top/tests/e2e/lib/x11.sh"

for tool in dpkg-buildpackage dh lintian fakeroot unshare; do
  command -v "$tool" >/dev/null 2>&1 || fail "$tool is missing (scripts/install-deps package)"
done

start=$(date +%s)
deb=$("$top/scripts/build-deb" "$out" --with-source | tail -n 1) || fail "the package did not build: $deb"
[ -f "$deb" ] || fail "no .deb: $deb"
work=$out/deb-build
version=$(dpkg-deb -f "$deb" Version)
echo "built $(basename "$deb") in $(($(date +%s) - start)) s: $(stat -c %s "$deb") bytes," \
  "Installed-Size $(dpkg-deb -f "$deb" Installed-Size) KiB"

# lintian at every level (pedantic, experimental, overridden; `--pedantic` alone hides the
# notes); only notes (I:, P:, X:, O:) may remain.
lintian --display-level '>=pedantic' --display-experimental --show-overrides \
  "$work"/kestrova_"${version}"_*.changes "$work/kestrova_${version}.dsc" 2>&1 \
  | grep -v 'running with root privileges' >"$out/lintian.txt"
echo "lintian, every level from pedantic up:"
sed 's/^/  /' "$out/lintian.txt"
if grep -E '^[EW]: ' "$out/lintian.txt" >/dev/null; then
  fail "lintian reports errors or warnings"
fi

# Contents: what cmake installed (debhelper's own list of it) is what the package holds,
# with the documentation Debian adds; man pages compressed.
manifest=$(find "$work" -path '*/obj-*/install_manifest.txt' | head -n 1)
[ -s "$manifest" ] || fail "no install manifest from the package build"
awk '{ if ($0 ~ "^/usr/share/man/") $0 = $0 ".gz"; print }' "$manifest" >"$out/expected.txt"
printf '%s\n' /usr/share/doc/kestrova/changelog.gz /usr/share/doc/kestrova/copyright \
  /usr/share/lintian/overrides/kestrova >>"$out/expected.txt"
sort -o "$out/expected.txt" "$out/expected.txt"
dpkg-deb --fsys-tarfile "$deb" | tar -t | grep -v '/$' | sed 's|^\.||' | sort >"$out/contents.txt"
diff -u "$out/expected.txt" "$out/contents.txt" >"$out/contents.diff" \
  || fail "package contents differ from what cmake installs: $(cat "$out/contents.diff")"
grep -q '^usr/share/man/man1/kestrova.1.gz$' <(sed 's|^/||' "$out/contents.txt") \
  || fail "no compressed man page"
copyright=$(dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/doc/kestrova/copyright)
[ "${copyright%%$'\n'*}" = 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ] \
  || fail "copyright is not machine-readable"

# Plain files only: no maintainer script, so installing enables no service for every user (the
# recorder's user service is each user's to enable) and changes nothing but its files.
scripts=$(dpkg-deb --ctrl-tarfile "$deb" | tar -t | sed 's|^\./||' | grep -vxE '|control|md5sums|conffiles|triggers')
[ -z "$scripts" ] || fail "the package has maintainer scripts: $scripts"

# Dependencies: the package that holds Qt's X11 platform plugin on this system is a hard
# dependency (without it no window opens); the desktop extras are recommended; all resolve.
depends=$(dpkg-deb -f "$deb" Depends)
recommends=$(dpkg-deb -f "$deb" Recommends)
xcb=$(find /usr/lib/*/qt6/plugins/platforms -name libqxcb.so 2>/dev/null | head -n 1)
[ -n "$xcb" ] || fail "Qt's xcb platform plugin is not installed here"
xcb_package=$(dpkg -S "$xcb" | cut -d: -f1)
for p in "$xcb_package" qt6-qpa-plugins libqt6widgets6 libcanberra0; do
  [[ ", $depends," == *", $p"[\ ,]* ]] || fail "Depends lacks $p: $depends"
done
for p in qt6-wayland libcanberra-pulse sound-theme-freedesktop; do
  [[ ", $recommends," == *", $p"[\ ,]* ]] || fail "Recommends lacks $p: $recommends"
done
apt-get install -s -q --no-install-recommends "$deb" >"$out/apt-simulate.txt" 2>&1 \
  || fail "dependencies do not resolve: $(tail -n 5 "$out/apt-simulate.txt")"

# Install into a throwaway root with a dpkg database of its own.
tmp=$(mktemp -d)
cleanup() { x11_stop; rm -rf "$tmp"; }
trap cleanup EXIT
root=$tmp/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$tmp/home" "$tmp/runtime"
touch "$root/var/lib/dpkg/status"
chmod 700 "$tmp/runtime"
dpkg=(dpkg --root="$root" --log="$tmp/dpkg.log" --force-not-root)
"${dpkg[@]}" --force-depends -i "$deb" >"$out/dpkg-install.txt" 2>&1 \
  || fail "dpkg could not install it: $(cat "$out/dpkg-install.txt")"
[ -x "$root/usr/bin/kestrova" ] || fail "no /usr/bin/kestrova after installing"

# Debian's hardening reached every program: position-independent, full RELRO with immediate
# binding, stack protector; stripped of the compiler's .comment notes. kestrova-record is a
# static position-independent program (musl): it has no dynamic symbols to show the stack
# protector's __stack_chk_fail, and the package's copy is stripped, so that one check reads the
# build tree's unstripped copy of it.
[ ! -e "$root/usr/libexec/kestrova" ] || fail "a private program folder, /usr/libexec/kestrova"
for program in "$root"/usr/bin/*; do
  name=${program#"$root"}
  # Whole outputs, not pipes: grep -q would close a pipe early, and pipefail would count that.
  dynamic=$(readelf -W -d "$program")
  segments=$(readelf -W -l "$program")
  symbols=$(readelf -W --dyn-syms "$program")
  sections=$(readelf -W -S "$program")
  grep -q 'FLAGS_1.*PIE' <<<"$dynamic" || fail "$name is not position-independent"
  grep -q 'BIND_NOW' <<<"$dynamic" || fail "$name does not bind immediately (-z now)"
  grep -q GNU_RELRO <<<"$segments" || fail "$name has no RELRO segment"
  if grep -q NEEDED <<<"$dynamic"; then
    grep -q __stack_chk_fail <<<"$symbols" || fail "$name has no stack protector"
  else
    [ "$name" = /usr/bin/kestrova-record ] || fail "$name is linked statically"
    ! grep -q INTERP <<<"$segments" || fail "$name is static but asks for a loader"
    unstripped=$(find "$work" -path '*/obj-*/kestrova-record' -type f | head -n 1)
    [ -n "$unstripped" ] || fail "no unstripped kestrova-record in the package build"
    symbols=$(readelf -W -s "$unstripped")
    grep -q __stack_chk_fail <<<"$symbols" || fail "$name has no stack protector"
  fi
  ! grep -q '\.comment' <<<"$sections" || fail "$name still has a .comment section"
done
# The static recorder names the musl it holds, as Debian asks of a statically linked program.
[[ "$(dpkg-deb -f "$deb" Built-Using)" == "musl (= "* ]] \
  || fail "no Built-Using for musl: $(dpkg-deb -f "$deb" Built-Using)"

# Run it as installed: in a mount namespace of its own, the package's /usr lies over the
# system's, read-only, so the program sees itself in /usr/bin and finds its files where
# the package put them.
ns=(unshare --mount --propagation private)
[ "$(id -u)" -eq 0 ] || ns=(unshare --mount --map-root-user --propagation private)
installed() {  # the command line that runs "$@" so, in $cmd
  cmd=("${ns[@]}" sh -c 'mount -t overlay overlay -o "lowerdir=$0/usr:/usr" /usr && exec "$@"'
       "$root" env -u DBUS_SESSION_BUS_ADDRESS HOME="$tmp/home" XDG_RUNTIME_DIR="$tmp/runtime"
       XDG_CONFIG_HOME="$tmp/home/.config" XDG_DATA_HOME="$tmp/home/.local/share"
       QT_QPA_PLATFORM=xcb "$@")
}
installed true
"${cmd[@]}" || fail "cannot lay the package over /usr in a mount namespace here"
installed man -l /usr/share/man/man1/kestrova.1.gz
"${cmd[@]}" >"$out/man.txt" 2>&1 || fail "the installed man page does not render"
# The command lines answer without a display.
installed /usr/bin/kestrova --version
[ "$(env -u DISPLAY -u WAYLAND_DISPLAY "${cmd[@]}")" = "kestrova $version" ] \
  || fail "kestrova --version"
installed /usr/bin/kestrova-record --version
[ "$(env -u DISPLAY "${cmd[@]}")" = "kestrova-record $version" ] \
  || fail "kestrova-record --version"
# The installed recorder records to the user's Record folder, its file named as the window
# names its own.
installed /usr/bin/kestrova-record --interval 100 --duration 1
"${cmd[@]}" >"$out/recorder.log" 2>&1 || fail "the installed kestrova-record failed: $(cat "$out/recorder.log")"
records=("$tmp"/home/.local/share/kestrova/Record/*.dat)
[ -s "${records[0]}" ] || fail "no record file in ~/.local/share/kestrova/Record: $(cat "$out/recorder.log")"
grep -q "recording to ${records[0]} every 100 ms" "$out/recorder.log" \
  || fail "the installed kestrova-record said: $(cat "$out/recorder.log")"

x11_start || exit 1
installed /usr/bin/kestrova
"${cmd[@]}" >"$out/program.log" 2>&1 &
app_pid=$!
win=$(x11_wait_window Kestrova) || fail "the installed program opened no window: $(cat "$out/program.log")"
read -r _ _ w _ < <(x11_geometry "$win")
[ "$w" = 443 ] || fail "window width is $w, not 443"
x11_screenshot "$out/window.png"
kill -0 "$app_pid" 2>/dev/null || fail "the installed program exited: $(cat "$out/program.log")"
[ -f "$tmp/home/.config/kestrova/options.ini" ] \
  || fail "the installed program did not keep its settings in ~/.config/kestrova"
kill "$app_pid"
wait "$app_pid" 2>/dev/null

# Remove: nothing of the package is left in the root, only dpkg's own database.
"${dpkg[@]}" --purge kestrova >"$out/dpkg-purge.txt" 2>&1 \
  || fail "dpkg could not remove it: $(cat "$out/dpkg-purge.txt")"
left=$(cd "$root" && find . -mindepth 1 ! -path './var' ! -path './var/lib' ! -path './var/lib/dpkg*')
[ -z "$left" ] || fail "left behind after removal: $left"
echo "1 passed, 0 failed"
