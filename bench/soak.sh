#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A million ticks recorded and played back: in the optimised build for memory growth (under
# 1 MB), then in the sanitizer build for reports (its allocator keeps freed blocks on purpose,
# so its RSS is not judged).
set -euo pipefail
release=$1
sanitize=$2
ticks=${SOAK_TICKS:-1000000}
echo "== soak, optimised build: $ticks ticks"
/usr/bin/time -f "%e s elapsed, %M kB peak RSS" "$release/tests/kestrova_soak" "$ticks" 1024
echo "== soak, ASan and UBSan build: $ticks ticks"
ASAN_OPTIONS=detect_leaks=0:halt_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
  /usr/bin/time -f "%e s elapsed" "$sanitize/tests/kestrova_soak" "$ticks" -1
