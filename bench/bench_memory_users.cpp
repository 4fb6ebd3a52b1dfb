// SPDX-License-Identifier: MIT
// Who uses the memory, and what it costs: a full scan of this machine's processes, the ranking a
// limit crossing measures, and the tick with the Memory users source present but its window
// closed against the tick without it (the same work: the scan never runs from the tick).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <vector>

#include "bench_window.h"
#include "forms/Kestrova_main.h"
#include "system/locations.h"
#include "system/memory_users.h"

namespace {

// The system's source, counting what is asked of it.
class CountingSource final : public MemoryUsersSource {
 public:
  // Scan and Largest each add one to the counter before passing the call to the wrapped system
  // source, while Watch and UnitName pass through uncounted. The printed count therefore measures
  // only process scans started during the ticks.
  MemoryUsersReport Scan(const std::string& l) override { ++scans; return inner->Scan(l); }
  std::vector<ApplicationMemory> Largest(int n, const std::string& l) override {
    ++scans;
    return inner->Largest(n, l);
  }
  MemoryWatchReading Watch() override { return inner->Watch(); }
  QString UnitName(const std::string& u, const std::string& l) override { return inner->UnitName(u, l); }
  // The counting source owns the real system source it wraps, created when the counting source is
  // constructed.
  std::unique_ptr<MemoryUsersSource> inner = CreateMemoryUsersSource();
  std::atomic<int> scans{0};
};

// Unlike BenchWindow, this window also fills services.Users, so passing nullptr gives a window
// without the Memory users source. Both timers are stopped after construction, so ticks run only
// when the benchmark calls them.
struct Window {
  Window(MemoryStatus* memory, MemoryUsersSource* users) {
    services.Memory = memory;
    services.Sound = &sound;
    services.Users = users;
    services.Paths = LocationsIn(dir.path());
    form = std::make_unique<TMainForm>(services);
    form->TimerScroll->stop();
    form->TimerTray->stop();
  }
  QTemporaryDir dir;
  SilentSound sound;
  Services services;
  std::unique_ptr<TMainForm> form;
};

void BM_FullScan(benchmark::State& state) {
  const auto source = CreateMemoryUsersSource();
  int processes = 0;
  // Only the process count of the last iteration is kept and reported as a counter.
  for (auto _ : state) processes = source->Scan("en").Processes;
  state.counters["processes"] = processes;
}
BENCHMARK(BM_FullScan)->Unit(benchmark::kMillisecond);

void BM_LargestThree(benchmark::State& state) {
  const auto source = CreateMemoryUsersSource();
  for (auto _ : state) benchmark::DoNotOptimize(source->Largest(3, "en"));
}
BENCHMARK(BM_LargestThree)->Unit(benchmark::kMillisecond);

void BM_Watch(benchmark::State& state) {
  const auto source = CreateMemoryUsersSource();
  for (auto _ : state) benchmark::DoNotOptimize(source->Watch());
}
BENCHMARK(BM_Watch)->Unit(benchmark::kMicrosecond);

template <typename F>
double MedianMicroseconds(int runs, F&& f) {
  using Clock = std::chrono::steady_clock;
  std::vector<double> times;
  times.reserve(runs);
  for (int i = 0; i < runs; ++i) {
    const auto start = Clock::now();
    f();
    times.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
  }
  // nth_element moves the middle element into place without a full sort. With 2000 runs that is
  // index 1000, the upper of the two middle values. runs must be above zero, or times[0] is out of
  // range.
  std::nth_element(times.begin(), times.begin() + runs / 2, times.end());
  return times[runs / 2];
}

void PrintSummary() {
  DriftingMemory memory;
  CountingSource users;
  Window without(&memory, nullptr);
  Window with(&memory, &users);
  // Interleaved rounds, so a busy moment of the machine weighs on both alike.
  std::vector<double> plain, closed;
  // Each round times 2000 ticks on one window and then 2000 on the other, so both windows run
  // 20000 ticks in all.
  for (int round = 0; round < 10; ++round) {
    plain.push_back(MedianMicroseconds(2000, [&] { without.form->TimerScrollTimer(); }));
    closed.push_back(MedianMicroseconds(2000, [&] { with.form->TimerScrollTimer(); }));
  }
  // The figure printed is the median of the ten round medians, at index 5 after sorting.
  std::sort(plain.begin(), plain.end());
  std::sort(closed.begin(), closed.end());
  // Lets events posted during the ticks run before the scan count is read.
  QCoreApplication::processEvents();
  std::printf("tick without memory users: median %.2f us\n", plain[plain.size() / 2]);
  std::printf("tick with memory users, window closed: median %.2f us\n", closed[closed.size() / 2]);
  std::printf("scans during 40000 ticks with the window closed: %d\n", users.scans.load());

  const auto source = CreateMemoryUsersSource();
  int processes = 0;
  // An odd run count gives an exact median: 21 runs pick index 10, and 201 runs pick index 100.
  const double scan = MedianMicroseconds(21, [&] { processes = source->Scan("en").Processes; });
  const double largest = MedianMicroseconds(21, [&] { benchmark::DoNotOptimize(source->Largest(3, "en")); });
  const double watch = MedianMicroseconds(201, [&] { benchmark::DoNotOptimize(source->Watch()); });
  std::printf("full scan: median %.2f ms for %d processes\n", scan / 1000.0, processes);
  std::printf("largest three (RSS rank, then PSS): median %.2f ms\n", largest / 1000.0);
  std::printf("watch (pressure, meminfo, vmstat, app scopes): median %.1f us\n", watch);
}

}  // namespace

int main(int argc, char** argv) {
  // The offscreen platform lets QApplication and the forms run with no display. QApplication must
  // exist before any Window builds a TMainForm.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  PrintSummary();
  return 0;
}
