// SPDX-License-Identifier: MIT
// One step of the tray animation under a real X server with a tray host (bench/tray.sh starts
// both): our X tray icon against Qt's QSystemTrayIcon, docked in the same tray. Per step: the
// wall time until the X server has done the step (a round trip after it), the CPU time of this
// process (every thread, Qt's X reader included), and the X requests sent. Then the animation
// as the program runs it, started once and left to itself: the CPU time of this process per
// 150 ms frame while the X server shows the queued frames.
#include <xcb/xcb.h>

#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <thread>
#include <vector>

#include "core/skin.h"
#include "system/tray_host.h"

namespace {


double CpuMicroseconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec * 1e6 + t.tv_nsec / 1e3;
}

void Settle(int ms) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

struct Result {
  double medianWallUs = 0;
  double cpuUsPerStep = 0;
  double requestsPerStep = 0;
};

// A step as the program runs it: the frame, then whatever the event loop does for it.
Result Measure(xcb_connection_t* c, TrayHost& tray, int steps) {
  std::vector<double> wall;
  wall.reserve(steps);
  double requests = 0;
  const double cpu0 = CpuMicroseconds();
  for (int i = 0; i < steps; ++i) {
    QElapsedTimer timer;
    timer.start();
    const unsigned before = xcb_no_operation(c).sequence;
    tray.ShowFrame(i % 4);
    QCoreApplication::processEvents();
    const xcb_get_input_focus_cookie_t sync = xcb_get_input_focus(c);
    requests += sync.sequence - before - 1;
    free(xcb_get_input_focus_reply(c, sync, nullptr));
    wall.push_back(timer.nsecsElapsed() / 1e3);
  }
  // The two marker requests of every step are ours, not the step's.
  const double cpu = CpuMicroseconds() - cpu0;
  std::sort(wall.begin(), wall.end());
  return {wall[wall.size() / 2], cpu / steps, requests / steps};
}

// The window's thread sleeps meanwhile, as the program's does between ticks.
double AnimationCpuPerFrame(TrayHost& tray, int seconds) {
  if (!tray.StartFrames(0, 150)) return -1;
  // The display's rate is learnt along the first frames, then the frames are queued.
  std::this_thread::sleep_for(std::chrono::seconds(5));
  const double cpu0 = CpuMicroseconds();
  std::this_thread::sleep_for(std::chrono::seconds(seconds));
  const double cpu = CpuMicroseconds() - cpu0;
  tray.StopFrames();
  return cpu / (seconds * 1000.0 / 150.0);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  auto* x11 = app.nativeInterface<QNativeInterface::QX11Application>();
  if (!x11) {
    std::fprintf(stderr, "bench_tray needs an X display with a tray (run bench/tray.sh)\n");
    return 1;
  }
  xcb_connection_t* c = x11->connection();
  const QVector<QIcon> frames = TrayFrameIcons();
  auto ours = CreateTrayHost(TrayBackend::XEmbed);
  auto qt = CreateTrayHost(TrayBackend::Qt);
  if (!ours || !qt) {
    std::fprintf(stderr, "no tray icon on this display\n");
    return 1;
  }
  ours->SetFrames(frames);
  qt->SetFrames(frames);
  ours->ShowFrame(0);
  qt->ShowFrame(0);
  Settle(1500);
  if (!ours->IsAvailable() || !qt->IsAvailable()) {
    std::fprintf(stderr, "no tray host: the icons did not dock\n");
    return 1;
  }
  const int steps = argc > 1 ? std::max(10, atoi(argv[1])) : 2000;
  Measure(c, *ours, 100);
  Measure(c, *qt, 100);
  const Result a = Measure(c, *ours, steps);
  const Result b = Measure(c, *qt, steps);
  std::printf("tray step xembed: median %.1f us wall, %.1f us cpu, %.2f X requests\n",
              a.medianWallUs, a.cpuUsPerStep, a.requestsPerStep);
  std::printf("tray step qt: median %.1f us wall, %.1f us cpu, %.2f X requests\n", b.medianWallUs,
              b.cpuUsPerStep, b.requestsPerStep);
  std::printf("tray step cpu ratio qt/xembed: %.1f\n", b.cpuUsPerStep / a.cpuUsPerStep);
  const int seconds = 20;
  std::printf("tray animation xembed: %.1f us cpu per frame (150 ms frames, %d s)\n",
              AnimationCpuPerFrame(*ours, seconds), seconds);
  return 0;
}
