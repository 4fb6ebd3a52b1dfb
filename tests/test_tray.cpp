// SPDX-License-Identifier: MIT
// The tray icon without a desktop: which mouse buttons make a click, what the forms' tray icon
// asks of the tray it is given (frames, hint, hiding and restoring, a tray that comes and
// goes), and the frames drawn for every panel size.
#include <QCryptographicHash>
#include <QWidget>
#include <QtTest>

#include "core/skin.h"
#include "forms/tray_icon.h"
#include "system/linux/display_clock.h"

namespace {

// A tray that records what it is asked and is made to come and go by the test.
class FakeTray final : public TrayHost {
 public:
  void SetFrames(const QVector<QIcon>& given) override { frames = given; }
  void ShowFrame(int index) override { shown.push_back(index); }
  void SetToolTip(const QString& text) override { tips.push_back(text); }
  bool ShowMessage(const QString& title, const QString& text) override {
    if (!available) return false;
    messages << title + text;
    return true;
  }
  bool IsAvailable() const override { return available; }
  void Remove() override { removed = true; }
  const char* Kind() const override { return "fake"; }

  void SetAvailable(bool now) {
    available = now;
    Q_EMIT AvailableChanged(now);
  }
  void Click() { Q_EMIT Activated(); }

  QVector<QIcon> frames;
  QVector<int> shown;
  QStringList tips;
  QStringList messages;
  bool available = false;
  bool removed = false;
};

QVector<QIcon> FourFrames() {
  QVector<QIcon> icons;
  for (const QImage& frame : DrawTrayFrames()) icons.push_back(QIcon(QPixmap::fromImage(frame)));
  return icons;
}

}  // namespace

class TestTray : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void clicks_data();
  void clicks();
  void framesAndHintReachTheTray();
  void minimiseFollowsTheTray();
  void trayQuittingGivesTheWindowBack();
  void framesAtEverySize();
  void sixteenPixelFramesUnchanged();
  void displayClock_data();
  void displayClock();
};

// Mouse events on the icon: P = left press, R = left release over the icon, O = left release
// away from it; the number after each is its time in ms. The double-click interval is 400 ms.
void TestTray::clicks_data() {
  QTest::addColumn<QString>("events");
  QTest::addColumn<int>("clicks");
  QTest::newRow("one click") << "P0 R80" << 1;
  QTest::newRow("a press alone") << "P0" << 0;
  QTest::newRow("released away from the icon") << "P0 O90" << 0;
  QTest::newRow("a release without a press") << "R10" << 0;
  QTest::newRow("double click") << "P0 R60 P150 R210" << 1;
  QTest::newRow("two slow clicks") << "P0 R60 P600 R660" << 2;
  QTest::newRow("a double click after a cancelled one") << "P0 O60 P150 R210" << 1;
  QTest::newRow("three clicks, the third slow") << "P0 R60 P150 R210 P800 R860" << 2;
  // The server's millisecond clock wraps after 49 days.
  QTest::newRow("double click across the wrap") << "P4294967200 R4294967250 P40 R90" << 1;
}

void TestTray::clicks() {
  QFETCH(QString, events);
  QFETCH(int, clicks);
  TrayClick click(400);
  int seen = 0;
  for (const QString& event : events.split(QLatin1Char(' '))) {
    const uint32_t time = event.mid(1).toUInt();
    if (event[0] == QLatin1Char('P'))
      click.Press(time);
    else
      seen += click.Release(time, event[0] == QLatin1Char('R')) ? 1 : 0;
  }
  QCOMPARE(seen, clicks);
}

void TestTray::framesAndHintReachTheTray() {
  QWidget window;
  auto owned = std::make_unique<FakeTray>();
  FakeTray& tray = *owned;
  TrayIcon icon(&window, FourFrames(), std::move(owned));
  QCOMPARE(tray.frames.size(), 4);
  QCOMPARE(tray.shown, QVector<int>({0}));
  QCOMPARE(tray.tips, QStringList({QStringLiteral("Kestrova")}));
  // A frame already shown and indexes outside the list cost the tray nothing.
  for (int index : {0, 1, 1, 7, -1, 2, 3, 0}) icon.SetIconIndex(index);
  QCOMPARE(tray.shown, QVector<int>({0, 1, 2, 3, 0}));
  // The hint reaches the tray only when it changes and is shorter than 64 characters.
  icon.SetHint(QStringLiteral("Phys Used-1MB"));
  icon.SetHint(QStringLiteral("Phys Used-1MB"));
  icon.SetHint(QString(64, QLatin1Char('x')));
  QCOMPARE(tray.tips.size(), 2);
  QCOMPARE(tray.tips.last(), QStringLiteral("Phys Used-1MB"));
  // A message needs a tray to show it; without one the caller says it another way.
  QVERIFY(!icon.ShowMessage(QStringLiteral("Kestrova"), QStringLiteral(": lost")));
  tray.available = true;
  QVERIFY(icon.ShowMessage(QStringLiteral("Kestrova"), QStringLiteral(": lost")));
  QCOMPARE(tray.messages, QStringList({QStringLiteral("Kestrova: lost")}));
  icon.Remove();
  QVERIFY(tray.removed);
}

void TestTray::minimiseFollowsTheTray() {
  QWidget window;
  auto owned = std::make_unique<FakeTray>();
  FakeTray& tray = *owned;
  TrayIcon icon(&window, FourFrames(), std::move(owned));
  QSignalSpy restored(&icon, &TrayIcon::Restored);
  window.show();
  // No tray: the taskbar.
  icon.Minimize();
  QVERIFY(!icon.InTray());
  QVERIFY(window.isVisible() && window.isMinimized());
  tray.Click();
  QVERIFY(window.isVisible() && !window.isMinimized());
  // A tray appears later: now Minimize hides to it and a click brings the window back once.
  tray.SetAvailable(true);
  icon.Minimize();
  QVERIFY(icon.InTray());
  QVERIFY(!window.isVisible());
  tray.Click();
  QVERIFY(!icon.InTray());
  QVERIFY(window.isVisible() && !window.isMinimized());
  QCOMPARE(restored.size(), 2);
}

void TestTray::trayQuittingGivesTheWindowBack() {
  QWidget window;
  auto owned = std::make_unique<FakeTray>();
  FakeTray& tray = *owned;
  tray.available = true;
  TrayIcon icon(&window, FourFrames(), std::move(owned));
  window.show();
  icon.Minimize();
  QVERIFY(!window.isVisible());
  tray.SetAvailable(false);
  // On the taskbar, not lost; a tray that comes back changes nothing until the next Minimize.
  QVERIFY(window.isVisible() && window.isMinimized());
  QVERIFY(!icon.InTray());
  tray.SetAvailable(true);
  QVERIFY(window.isVisible());
  // A window shown normally stays as it is when the tray goes.
  icon.Restore();
  tray.SetAvailable(false);
  QVERIFY(window.isVisible() && !window.isMinimized());
}

void TestTray::framesAtEverySize() {
  for (int size : kTrayFrameSizes) {
    const QVector<QImage> frames = DrawTrayFrames(size);
    QCOMPARE(frames.size(), 4);
    QSet<QByteArray> distinct;
    for (const QImage& frame : frames) {
      QCOMPARE(frame.size(), QSize(size, size));
      // Opaque to the edge, framed by the dark border, and a yellow line in the field.
      int yellow = 0;
      for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
          const QColor c = frame.pixelColor(x, y);
          QCOMPARE(c.alpha(), 255);
          if (c.red() > 200 && c.green() > 180 && c.blue() < 120) ++yellow;
        }
      }
      QCOMPARE(frame.pixelColor(0, 0), QColor(12, 26, 70));
      QCOMPARE(frame.pixelColor(size - 1, size - 1), QColor(12, 26, 70));
      QVERIFY2(yellow >= size,
               qPrintable(QStringLiteral("%1 px: %2 yellow").arg(size).arg(yellow)));
      distinct.insert(
          QByteArray(reinterpret_cast<const char*>(frame.constBits()), frame.sizeInBytes()));
    }
    QCOMPARE(distinct.size(), 4);
  }
}

void TestTray::sixteenPixelFramesUnchanged() {
  // The 16 px frames as they have always been drawn, pixel for pixel.
  const QStringList expected = {QStringLiteral("923f43cf03f6d18f1c34ff1dda509f1813e6d3d4"),
                                QStringLiteral("d9a935d377361bff0927b7f822380c2bb53d5f1e"),
                                QStringLiteral("3422bdb8c64481a82d772f992b8ff0c9ceb28c17"),
                                QStringLiteral("06a0483157f5489d9b6a0efaf223af8097c2a436")};
  const QVector<QImage> frames = DrawTrayFrames(16);
  for (int i = 0; i < 4; ++i) {
    const QImage image = frames[i].convertToFormat(QImage::Format_ARGB32);
    const QByteArray bytes(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes());
    QCOMPARE(QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex()),
             expected[i]);
  }
}

// The display's frame counter against our clock, from the pairs the X server reports when
// asked: every 150 ms for the first four seconds, then every four seconds, as the icon asks.
// A server without a real display counts by a timer, so a count may be half a count off its
// time; frames queued within the horizon after each pair must still land within a count or two
// of their time, and frames 150 ms apart on counts that far apart.
void TestTray::displayClock_data() {
  QTest::addColumn<double>("hertz");        // the counter's rate
  QTest::addColumn<double>("hertzLater");   // its rate from 10 s on (a new mode)
  QTest::addColumn<qint64>("clockOffsetUs");  // the server's clock minus ours
  QTest::addColumn<bool>("taken");
  QTest::addColumn<bool>("fits");
  QTest::addColumn<int>("countsPerFrame");  // between frames 150 ms apart, or one less
  QTest::newRow("60 Hz") << 60.0 << 60.0 << qint64(0) << true << true << 9;
  QTest::newRow("50 Hz") << 50.0 << 50.0 << qint64(0) << true << true << 8;
  QTest::newRow("144 Hz") << 144.0 << 144.0 << qint64(0) << true << true << 22;
  QTest::newRow("60 Hz, then 75 Hz") << 60.0 << 75.0 << qint64(0) << true << true << 12;
  QTest::newRow("blanked screen, 1 Hz") << 1.0 << 1.0 << qint64(0) << true << false << 0;
  QTest::newRow("blanked after 10 s") << 60.0 << 0.0 << qint64(0) << true << false << 0;
  QTest::newRow("server on another clock") << 60.0 << 60.0 << qint64(5000000) << false << false << 0;
  QTest::newRow("server's clock behind") << 60.0 << 60.0 << qint64(-5000000) << false << false << 0;
}

void TestTray::displayClock() {
  QFETCH(double, hertz);
  QFETCH(double, hertzLater);
  QFETCH(qint64, clockOffsetUs);
  QFETCH(bool, taken);
  QFETCH(bool, fits);
  QFETCH(int, countsPerFrame);
  const int64_t start = 1000000000;  // our clock, microseconds
  const int64_t change = start + 10000000;
  // The display's exact count at a time of ours.
  auto exact = [&](int64_t us) {
    const double before = static_cast<double>(std::min(us, change) - start) * hertz / 1e6;
    const double after = static_cast<double>(std::max<int64_t>(us - change, 0)) * hertzLater / 1e6;
    return 5000000.0 + before + after;
  };
  DisplayClock clock;
  bool allTaken = true;
  int checked = 0;
  for (int64_t asked = start; asked <= start + 30000000;
       asked += asked < start + 4000000 ? 150000 : 4000000) {
    const auto count = static_cast<uint64_t>(std::llround(exact(asked)));
    allTaken &= clock.Take(static_cast<uint64_t>(asked + clockOffsetUs), count, asked,
                           asked + 2000);
    if (!clock.Known()) {
      QVERIFY(asked - start < 250000 || !taken);
      continue;
    }
    // Once a new rate shows, the next pair starts a new stretch; until then frames are off.
    const bool learning = hertz != hertzLater && asked >= change && asked < change + 8000000;
    if (!clock.Fits(150000) || learning) continue;
    const int64_t horizon = std::min<int64_t>(2000000, clock.BaselineUs());
    for (int64_t due = asked; due + 150000 <= asked + horizon; due += 150000) {
      const double off = static_cast<double>(clock.CountAt(due)) - exact(due);
      QVERIFY2(std::abs(off) <= 2.0, qPrintable(QStringLiteral("%1 counts off %2 ms after %3 ms")
                                                    .arg(off)
                                                    .arg((due - asked) / 1000)
                                                    .arg((asked - start) / 1000)));
      ++checked;
    }
  }
  QCOMPARE(allTaken, taken);
  QCOMPARE(clock.Fits(150000), fits);
  if (!fits) return;
  QVERIFY(checked > 50);
  const int64_t last = start + 30000000;
  for (int64_t due = last; due < last + 2000000; due += 150000) {
    const auto step = static_cast<int>(clock.CountAt(due + 150000) - clock.CountAt(due));
    QVERIFY2(step == countsPerFrame || step == countsPerFrame - 1, qPrintable(QString::number(step)));
  }
}

QTEST_MAIN(TestTray)
#include "test_tray.moc"
