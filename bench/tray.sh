#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs bench_tray under a fresh Xvfb with trayer as the tray host.
set -uo pipefail
build=$1
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../tests/e2e/lib/x11.sh"
x11_start || exit 1
"$build/bench/bench_tray" "${2:-2000}"
