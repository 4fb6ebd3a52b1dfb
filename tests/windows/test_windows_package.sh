#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Windows packages: the zip holds the program's four files in one folder; the installer,
# run silently under Wine as a user without administrator rights, installs per user with a
# Start-menu shortcut and an Apps & features entry, and its uninstaller leaves the user's
# settings and records unless asked.
#   test_windows_package.sh BUILD_FOLDER VERSION OUTPUT_FOLDER
set -uo pipefail
build=$1
version=$2
out=$3
here=$(cd "$(dirname "$0")" && pwd)
fail() { echo "FAIL: $*"; exit 1; }
rm -rf "$out"
mkdir -p "$out"

zip=$build/kestrova-$version-win64.zip
setup=$build/kestrova-$version-setup.exe
[ -f "$zip" ] && [ -f "$setup" ] || fail "no $zip or $setup"
listed=$(unzip -Z1 "$zip" | sort | tr '\n' ' ')
expected="kestrova-$version-win64/ kestrova-$version-win64/LICENSE.txt kestrova-$version-win64/ReadMe.txt kestrova-$version-win64/kestrova.exe kestrova-$version-win64/sound.wav "
[ "$listed" = "$expected" ] || fail "the zip holds: $listed"
unzip -q "$zip" -d "$out/zip"
imports=$(x86_64-w64-mingw32-objdump -p "$out/zip/kestrova-$version-win64/kestrova.exe" |
  awk '/DLL Name:/ {print tolower($3)}' | sort | tr '\n' ' ')
echo "kestrova.exe imports: $imports"
# Only Windows' own DLLs: no Qt, C++ runtime or pthread DLL travels with the exe.
for dll in $imports; do
  case $dll in
    qt6* | libstdc++* | libgcc* | libwinpthread* | zlib* | libpng* ) fail "needs $dll" ;;
  esac
done
echo "zip: $(du -b "$zip" | cut -f1) bytes, exe $(du -b "$out/zip/kestrova-$version-win64/kestrova.exe" | cut -f1) bytes"

export WINEPREFIX=$out/wine
run() { DISPLAY= "$here/wine-run" --prefix="$WINEPREFIX" "$@" 2>/dev/null | tr -d '\r'; }
trap 'wineserver -k 2>/dev/null' EXIT
run "$setup" /S
wineserver -w 2>/dev/null
user_dir=$(ls -d "$WINEPREFIX"/drive_c/users/*/AppData/Local 2>/dev/null | grep -v /Public/ | head -n 1)
installed=$user_dir/Programs/Kestrova
for f in kestrova.exe ReadMe.txt sound.wav LICENSE.txt Uninstall.exe; do
  [ -f "$installed/$f" ] || fail "the installer did not put $f into $installed"
done
shortcut=$(find "$WINEPREFIX/drive_c/users" -path '*Start Menu/Programs/Kestrova.lnk' | head -n 1)
[ -n "$shortcut" ] || fail "no Start-menu shortcut"
key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Kestrova'
entry=$(run reg query "$key")
echo "$entry" | grep -q "DisplayVersion.*$version" || fail "Apps & features lacks the version: $entry"
echo "$entry" | grep -q "Publisher.*Kestrova" || fail "Apps & features lacks the publisher: $entry"
echo "installed per user into ${installed#"$WINEPREFIX"/}, shortcut and Apps & features entry made"

# Settings and a record of the user's, then a silent uninstall: they stay, the program goes.
echo "[Main]" >"$installed/options.ini"
mkdir -p "$installed/Record" && echo "12:00:00 1 1 1 1 2 2" >"$installed/Record/x.dat"
run "$installed/Uninstall.exe" /S
wineserver -w 2>/dev/null
for _ in $(seq 1 100); do [ -f "$installed/kestrova.exe" ] || break; sleep 0.1; done
[ ! -f "$installed/kestrova.exe" ] || fail "the uninstaller left kestrova.exe"
[ ! -e "$shortcut" ] || fail "the uninstaller left the shortcut"
[ -f "$installed/options.ini" ] && [ -f "$installed/Record/x.dat" ] ||
  fail "the uninstaller removed the user's settings or records"
run reg query "$key" | grep -q DisplayVersion && fail "the Apps & features entry is still there"
echo "uninstalled; the user's settings and records are kept"
echo "1 passed, 0 failed"
