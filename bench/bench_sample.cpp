// One live memory sample against the raw floor: pread of /proc/meminfo on a kept descriptor
// plus the parse. Prints both medians and their ratio.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "core/meminfo.h"
#include "system/memory_status.h"

namespace {

void BM_RawFloor(benchmark::State& state) {
  const int fd = ::open("/proc/meminfo", O_RDONLY | O_CLOEXEC);
  char buffer[4096];
  for (auto _ : state) {
    const ssize_t got = ::pread(fd, buffer, sizeof buffer, 0);
    benchmark::DoNotOptimize(ParseMeminfo(std::string_view(buffer, got > 0 ? got : 0)));
  }
  ::close(fd);
}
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
  const int fd = ::open("/proc/meminfo", O_RDONLY | O_CLOEXEC);
  auto status = CreateMemoryStatus();
  char buffer[4096];
  std::vector<double> floor, live;
  for (int i = 0; i < 20000; ++i) {
    TimeOnce([&] {
      const ssize_t got = ::pread(fd, buffer, sizeof buffer, 0);
      benchmark::DoNotOptimize(ParseMeminfo(std::string_view(buffer, got > 0 ? got : 0)));
    }, floor);
    TimeOnce([&] { benchmark::DoNotOptimize(SampleFromBytes(status->Read())); }, live);
  }
  ::close(fd);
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
