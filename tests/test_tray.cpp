// SPDX-License-Identifier: MIT
// The tray icon without a desktop: which mouse buttons make a click, what the forms' tray icon
// asks of the tray it is given (frames, hint, hiding and restoring, a tray that comes and
// goes), and the frames drawn for every panel size.
#include <QCryptographicHash>
#include <QWidget>
#include <QtTest>

#include "core/skin.h"
#include "forms/tray_icon.h"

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

QTEST_MAIN(TestTray)
#include "test_tray.moc"
