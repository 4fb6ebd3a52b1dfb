#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# `make install` installs the built tree through `cmake --install` under DESTDIR and the
# configured prefix; `make uninstall` removes exactly those files and the program's own folders,
# and leaves everything else alone.
set -uo pipefail
binary=$1
out=$2
build=$(cd "$(dirname "$binary")" && pwd)
top=$(cd "$(dirname "$0")/../.." && pwd)
mkdir -p "$out"
. "$(dirname "$0")/lib/x11.sh"

prefix=$(sed -n 's/^CMAKE_INSTALL_PREFIX:PATH=//p' "$build/CMakeCache.txt")
[ -n "$prefix" ] || fail "no install prefix in $build/CMakeCache.txt"
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
# The tree is already built: `-o build` keeps make from configuring it again.
make_() { env -u MAKEFLAGS -u MAKELEVEL make --no-print-directory -C "$top" -o build -o configure -o deps BUILD="$build" DESTDIR="$root" "$@"; }

# Files of others in the same folders, which uninstall must keep.
mkdir -p "$root$prefix/bin" "$root$prefix/share/applications"
echo other >"$root$prefix/bin/other-program"
echo other >"$root$prefix/share/applications/other.desktop"

make_ install >"$out/install.log" 2>&1 || fail "make install failed: $(tail -n 20 "$out/install.log")"
for f in bin/kestrova share/man/man1/kestrova.1 share/doc/kestrova/ReadMe.txt \
         share/applications/io.github.kestrova.Kestrova.desktop; do
  [ -f "$root$prefix/$f" ] || fail "make install did not install $prefix/$f"
done
installed=$(wc -l <"$build/install_manifest.txt")

make_ uninstall >"$out/uninstall.log" 2>&1 || fail "make uninstall failed: $(cat "$out/uninstall.log")"
left=$(cd "$root" && find . -type f | sort | tr '\n' ' ')
[ "$left" = ".$prefix/bin/other-program .$prefix/share/applications/other.desktop " ] \
  || fail "after uninstall these files remain: $left"
kestrova_dirs=$(cd "$root" && find . -type d -name '*kestrova*')
[ -z "$kestrova_dirs" ] || fail "uninstall left the program's folders: $kestrova_dirs"
echo "installed and removed $installed files under DESTDIR$prefix"
echo "1 passed, 0 failed"
