// SPDX-License-Identifier: MIT
// Recording cost: bytes on disk per sample; one append (format, open, write, close) against the
// raw sample floor (pread of /proc/meminfo and its parse) in the same run; and the playback
// reader's throughput over a large file.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <vector>

#include "core/record_file.h"
#include "system/record_append_qt.h"
#include "system/memory_status.h"

namespace {

using Clock = std::chrono::steady_clock;

double Micros(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

// Takes the values by copy because nth_element reorders them, and returns 0 when there are none.
// The index p*size is clamped to size-1: with 20000 values, p=0.5 picks 10000 and p=0.99 picks
// 19800.
double Percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  const size_t at = std::min(values.size() - 1, static_cast<size_t>(p * values.size()));
  std::nth_element(values.begin(), values.begin() + at, values.end());
  return values[at];
}

void BM_AppendVsSampleFloor(benchmark::State& state) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("bench.dat"));
  const auto memory = CreateMemoryStatus();
  std::vector<double> floor, append;
  floor.reserve(1 << 16);
  append.reserve(1 << 16);
  qint64 lines = 0;
  // Each iteration times the read and parse of one sample (t0 to t1), then the formatting and
  // append of that same sample (t1 to t2).
  for (auto _ : state) {
    // Alternating, so both see the same machine state.
    const auto t0 = Clock::now();
    const MemorySample sample = SampleFromBytes(memory->Read());
    const auto t1 = Clock::now();
    const bool ok =
        AppendRecordFileLine(path, FormatRecordLine(RecordTimeText(QTime::currentTime()), sample));
    const auto t2 = Clock::now();
    benchmark::DoNotOptimize(ok);
    floor.push_back(Micros(t1 - t0));
    append.push_back(Micros(t2 - t1));
    ++lines;
  }
  const double floorMedian = Percentile(floor, 0.5);
  const double appendMedian = Percentile(append, 0.5);
  state.counters["floor_median_us"] = floorMedian;
  state.counters["append_median_us"] = appendMedian;
  state.counters["append_p99_us"] = Percentile(append, 0.99);
  state.counters["append_over_floor_us"] = appendMedian - floorMedian;
  // The file starts empty in a fresh temporary folder, so its size divided by the lines appended
  // gives bytes per line.
  state.counters["bytes_per_sample"] = double(QFileInfo(path).size()) / double(lines);
}
BENCHMARK(BM_AppendVsSampleFloor)->Iterations(20000)->Unit(benchmark::kMicrosecond);

// A large recording, written once: lines as a live machine gives them.
const QString& LargeFile(qint64 lines) {
  // Both are static, so the file is written only on the first call. Later calls return the same
  // path whatever line count they pass.
  static QTemporaryDir dir;
  static const QString path = [&] {
    const QString p = dir.filePath(QStringLiteral("large.dat"));
    QFile file(p);
    file.open(QIODevice::WriteOnly);
    QByteArray chunk;
    for (qint64 i = 0; i < lines; ++i) {
      // Figures cycle every 4096 lines and times wrap every 86400: for i=5000, v is 904 and the
      // time is 01:23:20.
      const int32_t v = static_cast<int32_t>(i % 4096);
      chunk += FormatRecordLine(RecordTimeText(QTime(0, 0).addSecs(int(i % 86400))),
                                {15890, 4000 + v, 2047, 2047 - v / 2, 17937, 6047 + v / 2});
      // Writing in chunks of about 1 MiB keeps memory bounded; the remainder is written after the
      // loop.
      if (chunk.size() > (1 << 20)) {
        file.write(chunk);
        chunk.clear();
      }
    }
    file.write(chunk);
    return p;
  }();
  return path;
}

void BM_ReadThroughput(benchmark::State& state) {
  const qint64 lines = state.range(0);
  const QString& path = LargeFile(lines);
  qint64 read = 0;
  for (auto _ : state) {
    RecordReader reader;
    reader.Open(path);
    MemorySample sample;
    QString time;
    qint64 n = 0;
    for (;;) {
      reader.ReadSample(sample, time);
      // Reading stops at the first failed read, which is only counted as a line when it succeeds.
      if (reader.Failed()) break;
      ++n;
    }
    if (n != lines) state.SkipWithError("not every line was read");
    read += n;
  }
  state.SetItemsProcessed(read);
  // The bytes processed are the whole file once per iteration.
  state.SetBytesProcessed(state.iterations() * QFileInfo(path).size());
}
BENCHMARK(BM_ReadThroughput)->Arg(2'000'000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
