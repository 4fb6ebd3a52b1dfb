// SPDX-License-Identifier: MIT
// The tray animation's timetable: frames stepped one by one on the grid of the start, frames
// queued ahead with the display, and what counts as shown when the time has passed or the
// queue is dropped.
#include <QtTest>

#include "system/linux/tray_frame_schedule.h"

namespace {

using Clock = FrameSchedule::Clock;
using std::chrono::milliseconds;

const Clock::time_point kStart = Clock::time_point(std::chrono::seconds(1000));
Clock::time_point At(int ms) { return kStart + milliseconds(ms); }

}  // namespace

class TestTraySchedule : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void stepping_data();
  void stepping();
  void queueing();
};

void TestTraySchedule::stepping_data() {
  QTest::addColumn<int>("next");            // the frame the start begins with
  QTest::addColumn<QList<int>>("times");    // ms after the start at which the thread looks
  QTest::addColumn<QList<int>>("frames");   // the frame each look shows, -1 for none
  QTest::addColumn<int>("due");             // ms after the start the next frame is due at
  QTest::newRow("on the grid of the start")
      << 2 << QList<int>{149, 150, 300, 460, 600} << QList<int>{-1, 2, 3, 0, 1} << 750;
  QTest::newRow("a late look keeps the grid")
      << 0 << QList<int>{170, 310} << QList<int>{0, 1} << 450;
  QTest::newRow("after a stall one frame, not a burst")
      << 0 << QList<int>{150, 5000, 5000, 5149, 5150} << QList<int>{0, 1, -1, -1, 2} << 5300;
  QTest::newRow("a start past the last frame begins with the last")
      << 9 << QList<int>{150} << QList<int>{3} << 300;
}

void TestTraySchedule::stepping() {
  QFETCH(int, next);
  QFETCH(QList<int>, times);
  QFETCH(QList<int>, frames);
  QFETCH(int, due);
  FrameSchedule schedule;
  schedule.Start(next, milliseconds(150), 4, kStart);
  QCOMPARE(schedule.Shown(), -1);
  int shown = -1;
  for (int i = 0; i < times.size(); ++i) {
    const std::optional<int> frame = schedule.StepDue(At(times[i]));
    QCOMPARE(frame.value_or(-1), frames[i]);
    if (frame) shown = *frame;
  }
  QCOMPARE(schedule.Shown(), shown);
  QVERIFY(schedule.Due() == At(due));
  QVERIFY(schedule.WakeAt() == At(due));
}

// Frames queued ahead: as many as the horizon and the queue hold, each at its time; the ones
// whose time has passed count as shown; a drop goes on from the first frame not shown.
void TestTraySchedule::queueing() {
  FrameSchedule schedule;
  schedule.Start(1, milliseconds(100), 4, kStart);
  QList<QPair<int, int>> queued;  // ms after the start, frame
  auto queue = [&](Clock::time_point due, int frame) {
    queued << qMakePair(int(std::chrono::duration_cast<milliseconds>(due - kStart).count()), frame);
  };
  schedule.Enqueue(At(0), milliseconds(450), queue);
  QCOMPARE(queued, (QList<QPair<int, int>>{{100, 1}, {200, 2}, {300, 3}, {400, 0}}));
  QCOMPARE(schedule.QueuedCount(), size_t(4));
  QVERIFY(schedule.WakeAt() == At(300));  // when half of them have been shown

  schedule.Settle(At(250));
  QCOMPARE(schedule.Shown(), 2);
  QCOMPARE(schedule.QueuedCount(), size_t(2));

  // The queue never holds more than the display keeps, however far the horizon.
  queued.clear();
  schedule.Enqueue(At(250), std::chrono::hours(1), queue);
  QCOMPARE(schedule.QueuedCount(), FrameSchedule::kMaxQueued);
  QCOMPARE(queued.size(), int(FrameSchedule::kMaxQueued) - 2);
  QCOMPARE(queued.first(), qMakePair(500, 1));

  schedule.DropQueue(At(420));
  QCOMPARE(schedule.Shown(), 0);  // the frame of 400 was shown
  QCOMPARE(schedule.QueuedCount(), size_t(0));
  QCOMPARE(schedule.Next(), 1);  // the frame of 500, not yet shown, comes next
  QVERIFY(schedule.Due() == At(500));
  QCOMPARE(schedule.StepDue(At(500)).value_or(-1), 1);
}

QTEST_MAIN(TestTraySchedule)
#include "test_tray_schedule.moc"
