#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Windows side of `make test`: prepares the static Qt once per user (scripts/build-qt-windows
# says what it does: unpacking the ready build, or building it with progress), cross-builds
# kestrova.exe, its tests and its packages into their own build tree, and runs those tests
# under Wine.
#   run.sh SOURCE_FOLDER WINDOWS_BUILD_FOLDER
set -euo pipefail
source=$1
build=$2
for tool in x86_64-w64-mingw32-g++-posix wine makensis zip Xvfb; do
  command -v "$tool" >/dev/null ||
    { echo "FAIL: $tool is missing (scripts/install-deps windows installs it)"; exit 1; }
done
qt=$("$source/scripts/build-qt-windows" | tail -n 1)
launcher=()
command -v ccache >/dev/null &&
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
cmake -S "$source" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKESTROVA_WERROR=ON \
  -DCMAKE_TOOLCHAIN_FILE="$qt/lib/cmake/Qt6/qt.toolchain.cmake" \
  -DQT_CHAINLOAD_TOOLCHAIN_FILE="$source/cmake/mingw-w64-x86_64.cmake" "${launcher[@]}" >/dev/null
nice cmake --build "$build" | grep -vE '^\[[0-9]+/[0-9]+\] ' || true
nice cmake --build "$build" --target kestrova_package | grep -vE '^\[[0-9]+/[0-9]+\] ' || true
[ -f "$build/kestrova.exe" ] || { echo "FAIL: kestrova.exe was not built"; exit 1; }
cd "$build"
ctest --output-on-failure
