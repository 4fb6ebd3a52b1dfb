// SPDX-License-Identifier: MIT
// The tick's cost: one graph advance, a whole tick with three panels (over fixed figures and
// over the real /proc/meminfo), and the raw floor of one sample (pread on a kept descriptor
// plus the parse), in one run. Afterwards prints medians of single calls and checks that the
// tick leaves no heap block behind: every malloc of the process is counted.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "core/meminfo.h"
#include "forms/Kestrova_main.h"
#include "bench_window.h"
#include "raw_floor.h"
#include "system/memory_status.h"
#include "support/heap_counter.h"

namespace {


BENCHMARK(BM_RawFloor);

void BM_AdvanceGraph(benchmark::State& state) {
  DriftingMemory memory;
  BenchWindow window(&memory);
  for (auto _ : state) window.form->AdvanceGraph(MemoryKind::Physical);
}
BENCHMARK(BM_AdvanceGraph);

void BM_TickThreePanels(benchmark::State& state) {
  DriftingMemory memory;
  BenchWindow window(&memory);
  for (auto _ : state) window.form->TimerScrollTimer();
}
BENCHMARK(BM_TickThreePanels);

void BM_TickThreePanelsMeminfo(benchmark::State& state) {
  const auto memory = CreateMemoryStatus();
  BenchWindow window(memory.get());
  for (auto _ : state) window.form->TimerScrollTimer();
}
BENCHMARK(BM_TickThreePanelsMeminfo);

// The tick plus the repaint it causes, with the window shown on the offscreen platform.
void BM_TickAndRepaintShown(benchmark::State& state) {
  const auto memory = CreateMemoryStatus();
  BenchWindow window(memory.get());
  window.form->show();
  QCoreApplication::processEvents();
  for (auto _ : state) {
    window.form->TimerScrollTimer();
    QCoreApplication::processEvents();
  }
}
BENCHMARK(BM_TickAndRepaintShown);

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
  std::nth_element(times.begin(), times.begin() + runs / 2, times.end());
  return times[runs / 2];
}

void PrintSummary() {
  RawFloor raw;
  const double floor = MedianMicroseconds(20000, [&] { benchmark::DoNotOptimize(raw.Read()); });
  const auto memory = CreateMemoryStatus();
  BenchWindow window(memory.get());
  TMainForm& form = *window.form;
  const double advance = MedianMicroseconds(20000, [&] { form.AdvanceGraph(MemoryKind::Virtual); });
  const double tick = MedianMicroseconds(20000, [&] { form.TimerScrollTimer(); });
  std::printf(
      "medians: raw floor %.2f us, AdvanceGraph %.2f us, whole tick with three panels "
      "%.2f us (target <= 50 us)\n",
      floor, advance, tick);

  // Heap blocks. A canvas keeps the last 16 texts it drew as finished cells, so while new time
  // texts arrive (one a second live) the live count grows until those caches are full. A clock
  // that moves a second per call fills them in the warm-up; from then on the live count of
  // blocks must stay the same however many ticks run.
  int seconds = 0;
  BenchWindow stepping(memory.get(), [&seconds] {
    return QDateTime(QDate(2004, 11, 8), QTime(0, 0)).addSecs(++seconds);
  });
  TMainForm& clocked = *stepping.form;
  // Between ticks the program returns to its event loop; let posted work run here too.
  auto step = [&clocked](int i) {
    clocked.TimerScrollTimer();
    if (i % 100 == 0) QCoreApplication::processEvents();
  };
  for (int i = 0; i < 3000; ++i) step(i);
  const int ticks = 20000;
  const long allocationsBefore = g_allocations.load();
  const long liveBefore = allocationsBefore - g_frees.load();
  for (int i = 0; i < ticks; ++i) step(i);
  const long allocations = g_allocations.load() - allocationsBefore;
  const long liveGrowth = g_allocations.load() - g_frees.load() - liveBefore;
  const long liveBeforeSecond = g_allocations.load() - g_frees.load();
  for (int i = 0; i < 2 * ticks; ++i) step(i);
  const long secondGrowth = g_allocations.load() - g_frees.load() - liveBeforeSecond;
  std::printf(
      "heap: %.1f blocks allocated and freed per tick; live blocks after %d ticks %+ld, "
      "after %d more %+ld (target 0)\n",
      double(allocations) / ticks, ticks, liveGrowth, 2 * ticks, secondGrowth);
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  PrintSummary();
  return 0;
}
