#!/usr/bin/env bash
# Runs every in-process benchmark; the whole-program comparison follows in bench/program.sh.
set -euo pipefail
build=$1
for b in "$build"/bench/bench_*; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  "$b" --benchmark_min_time=0.2
done
