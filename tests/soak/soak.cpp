// SPDX-License-Identifier: MIT
// Soak: a million ticks through the right-press burst with three panels while recording, then
// a million ticks of playing that file back. Checks that memory stays flat and that every
// recorded line is in the file, whole. Usage: kestrova_soak [ticks] [max RSS growth in kB]
#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <fstream>

#include "forms/Kestrova_main.h"

namespace {

long ResidentKilobytes() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * 4;
}

class NoSound : public SoundPlayer {
 public:
  void Play(const QString&) override {}
};

// Counts lines and checks each is "HH:mm:ss" and six integers, ending in CR LF.
long CountWholeLines(const QString& path, long& torn) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return -1;
  long lines = 0;
  torn = 0;
  QByteArray line;
  while (!file.atEnd()) {
    line = file.readLine(256);
    ++lines;
    if (!line.endsWith("\r\n") || line.count(' ') != 6 || line.indexOf(':') != 2) ++torn;
  }
  return lines;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const long ticks = argc > 1 ? std::atol(argv[1]) : 1000000;
  const long maxGrowthKb = argc > 2 ? std::atol(argv[2]) : 1024;
  const long bursts = ticks / 250;

  QTemporaryDir dir;
  auto memory = CreateMemoryStatus();
  NoSound sound;
  Services services;
  services.Memory = memory.get();
  services.Sound = &sound;
  services.Paths = LocationsIn(dir.path());
  services.IsApplicationActive = [] { return true; };
  TMainForm form(services);
  form.TimerScroll->stop();
  form.TimerTray->stop();
  if (form.LastSlot != 2) {
    std::fprintf(stderr, "expected three panels, got %d\n", form.LastSlot + 1);
    return 1;
  }

  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  form.RecordClick();  // its own tick writes the first line
  // Warm up, so caches, fonts and the label texts have settled before the first reading.
  for (int i = 0; i < 40; ++i) form.GraphImageMouseDown(Qt::RightButton);
  const long rssRecordStart = ResidentKilobytes();
  for (long i = 40; i < bursts; ++i) form.GraphImageMouseDown(Qt::RightButton);
  const long rssRecordEnd = ResidentKilobytes();
  form.RecordClick();
  const double recordSeconds = std::chrono::duration<double>(Clock::now() - start).count();

  long torn = 0;
  const long expected = 1 + bursts * 250;
  const long lines = CountWholeLines(form.RecordFileName, torn);

  const auto playStart = Clock::now();
  form.PlayClick();  // reads the first line
  long played = 1;
  for (int i = 0; i < 40 && form.Playing; ++i, played += 250) form.GraphImageMouseDown(Qt::RightButton);
  const long rssPlayStart = ResidentKilobytes();
  while (form.Playing) {
    form.GraphImageMouseDown(Qt::RightButton);
    played += 250;
  }
  const long rssPlayEnd = ResidentKilobytes();
  const double playSeconds = std::chrono::duration<double>(Clock::now() - playStart).count();

  std::printf("recording: %ld ticks in %.1f s, RSS %ld -> %ld kB (growth %ld kB)\n", bursts * 250,
              recordSeconds, rssRecordStart, rssRecordEnd, rssRecordEnd - rssRecordStart);
  std::printf("record file: %ld lines of %ld expected, %ld torn\n", lines, expected, torn);
  std::printf("playback: about %ld ticks in %.1f s, RSS %ld -> %ld kB (growth %ld kB)\n", played,
              playSeconds, rssPlayStart, rssPlayEnd, rssPlayEnd - rssPlayStart);
  bool ok = lines == expected && torn == 0;
  if (maxGrowthKb >= 0) {
    ok = ok && rssRecordEnd - rssRecordStart < maxGrowthKb && rssPlayEnd - rssPlayStart < maxGrowthKb;
  }
  std::printf("%s\n", ok ? "1 passed, 0 failed" : "0 passed, 1 failed");
  return ok ? 0 : 1;
}
