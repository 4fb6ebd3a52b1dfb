// SPDX-License-Identifier: MIT
// One live memory sample against the raw floor: pread of /proc/meminfo on a kept descriptor
// plus the parse. Prints both medians and their ratio.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "core/meminfo.h"
#include "raw_floor.h"
#include "system/memory_status.h"

namespace {

BENCHMARK(BM_RawFloor);

void BM_LiveSample(benchmark::State& state) {
  auto status = CreateMemoryStatus();
  for (auto _ : state) benchmark::DoNotOptimize(SampleFromBytes(status->Read()));
}
BENCHMARK(BM_LiveSample);

// Medians over many single calls, measured interleaved so both see the same machine state.
template <typename F>
void TimeOnce(F&& f, std::vector<double>& into) {
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  f();
  into.push_back(std::chrono::duration<double, std::nano>(Clock::now() - start).count());
}

void PrintRatio() {
  RawFloor raw;
  auto status = CreateMemoryStatus();
  std::vector<double> floor, live;
  for (int i = 0; i < 20000; ++i) {
    TimeOnce([&] { benchmark::DoNotOptimize(raw.Read()); }, floor);
    TimeOnce([&] { benchmark::DoNotOptimize(SampleFromBytes(status->Read())); }, live);
  }
  auto median = [](std::vector<double>& v) {
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
  };
  const double f = median(floor), l = median(live);
  std::printf("live sample median %.2f us, raw floor median %.2f us, ratio %.2f (target <= 2)\n",
              l / 1000, f / 1000, l / f);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  PrintRatio();
  return 0;
}
