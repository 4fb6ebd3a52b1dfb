// SPDX-License-Identifier: MIT
// The playback reader over any bytes: it must never crash, never read past its budget in one
// call, always reach the end of the data in a bounded number of reads, and read back exactly
// what the recorder writes.
#include <QBuffer>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/record_file.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

// A line the recorder could write, from the first bytes of the input, must read back as it was.
void RoundTrip(const uint8_t* data, size_t size) {
  int32_t v[6] = {};
  std::memcpy(v, data, std::min(size, sizeof v));
  const MemorySample written{v[0], v[1], v[2], v[3], v[4], v[5]};
  QByteArray line = FormatRecordLine(QStringLiteral("14:05:09"), written);
  QBuffer device(&line);
  device.open(QIODevice::ReadOnly);
  RecordReader reader;
  Check(reader.Open(&device));
  MemorySample read;
  QString time;
  reader.ReadSample(read, time);
  Check(read == written && time == QStringLiteral("14:05:09") && !reader.Failed());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  RoundTrip(data, size);
  if (size == 0) return 0;
  // The first byte picks a budget, so short inputs also reach the paths of long lines.
  const qint64 budget = data[0] < 128 ? RecordReader::kDefaultReadBudget : 1 + data[0] % 64;
  QByteArray content(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
  QBuffer device(&content);
  device.open(QIODevice::ReadOnly);
  RecordReader reader;
  reader.SetReadBudget(budget);
  Check(reader.Open(&device));
  MemorySample sample{9, 9, 9, 9, 9, 9};
  QString time;
  // Every read takes at least a byte or a line end, so this many reads always reach the end.
  const qsizetype limit = content.size() + 2;
  qsizetype reads = 0;
  qint64 position = 0;
  while (!reader.Eof()) {
    Check(++reads <= limit);
    reader.ReadSample(sample, time);
    Check(time.size() <= RecordReader::kWordLength);
    // The reader fills its buffer ahead, so allow one buffer beyond the budget.
    Check(device.pos() - position <= budget + 4096);
    position = device.pos();
  }
  reader.ReadSample(sample, time);
  Check(reader.Eof() && reader.Failed());
  return 0;
}
