#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# `cmake --install` lays out a desktop program: binary, icons, desktop entry, AppStream data
# that validates, read-me and man page; the installed program keeps its files in the user's folders.
set -uo pipefail
binary=$1
out=$2
build=$(dirname "$binary")
mkdir -p "$out"
. "$(dirname "$0")/lib/x11.sh"

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
# Installed where the build was configured to go: the program and its unit know that folder.
prefix=$(sed -n 's/^CMAKE_INSTALL_PREFIX:PATH=//p' "$build/CMakeCache.txt")
[ -n "$prefix" ] || fail "no install prefix in $build/CMakeCache.txt"
DESTDIR="$root" cmake --install "$build" >"$out/install.log" 2>&1 \
  || fail "install failed: $(cat "$out/install.log")"
for f in bin/kestrova share/doc/kestrova/ReadMe.txt share/man/man1/kestrova.1 \
         share/applications/io.github.kestrova.Kestrova.desktop \
         share/metainfo/io.github.kestrova.Kestrova.metainfo.xml \
         share/icons/hicolor/scalable/apps/kestrova.svg \
         share/icons/hicolor/16x16/apps/kestrova.png share/icons/hicolor/256x256/apps/kestrova.png; do
  [ -f "$root$prefix/$f" ] || fail "missing $f"
done
grep -q '^Categories=System;Monitor;$' "$root$prefix/share/applications/io.github.kestrova.Kestrova.desktop" \
  || fail "desktop entry lacks its categories"
appstreamcli validate --no-net "$root$prefix/share/metainfo/io.github.kestrova.Kestrova.metainfo.xml" \
  >"$out/appstream.log" 2>&1 || fail "AppStream data does not validate: $(cat "$out/appstream.log")"
man -l "$root$prefix/share/man/man1/kestrova.1" >/dev/null 2>&1 || fail "man page does not render"
# The recorder without a window: binary, manual, and a user service that systemd accepts.
for f in bin/kestrova-record share/man/man1/kestrova-record.1 \
         lib/systemd/user/kestrova-record.service; do
  [ -f "$root$prefix/$f" ] || fail "missing $f"
done
sed "s#=$prefix/bin/#=$root$prefix/bin/#" "$root$prefix/lib/systemd/user/kestrova-record.service" >"$out/kestrova-record.service"
MANPATH="$root$prefix/share/man" systemd-analyze verify "$out/kestrova-record.service" >"$out/unit.log" 2>&1 \
  || fail "the user service does not verify: $(cat "$out/unit.log")"
# The program's own warning sound, made at build time: a short wave file that sox reads.
sound="$root$prefix/share/kestrova/sound.wav"
[ -f "$sound" ] || fail "missing share/kestrova/sound.wav"
seconds=$(soxi -D "$sound" 2>/dev/null) || fail "the installed sound.wav is no wave file sox reads"
awk -v s="$seconds" 'BEGIN { exit !(s > 0.2 && s < 1.5) }' || fail "sound.wav lasts $seconds s"
echo "1 passed, 0 failed"
