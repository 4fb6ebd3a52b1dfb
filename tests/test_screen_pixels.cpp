// SPDX-License-Identifier: MIT
// The graphs as the X server shows them: after many ticks, some painted one by one and some
// run in a row before the window repaints (as the right-button burst does), and after a panel
// moved up, after another window covered them, after stay-on-top was switched and after the
// window was hidden while they scrolled, every pixel of each graph on screen, read back from the server, equals its canvas.
// The captions, whose figures change with every tick, are on screen what Qt paints for them
// (and so is the rest of the window), while a tick that changes only figures has Qt paint none.
// Runs the real xcb platform on an Xvfb of its own.
#include <QScreen>
#include <QTemporaryFile>
#include <QtTest>

#include "support/fixtures.h"
#include "support/private_x_server.h"

namespace {

QString g_skip;  // why the X server could not be had

// Compares each shown graph's pixels on screen with its canvas; returns what differs.
QString ScreenDiffers(TMainForm& form) {
  const QImage shot =
      form.screen()->grabWindow(form.windowHandle()->winId()).toImage().convertToFormat(QImage::Format_RGB32);
  for (int slot = 0; slot <= form.LastSlot; ++slot) {
    const ImageControl* image = form.Panels[slot].Graph;
    const QImage& canvas = image->canvas().Image();
    const QImage onScreen = shot.copy(image->geometry());
    for (int y = 0; y < canvas.height(); ++y) {
      for (int x = 0; x < canvas.width(); ++x) {
        if ((onScreen.pixel(x, y) & 0xFFFFFF) != (canvas.pixel(x, y) & 0xFFFFFF)) {
          return QStringLiteral("slot %1: pixel %2,%3 is %4 on screen, %5 in the canvas")
              .arg(slot)
              .arg(x)
              .arg(y)
              .arg(onScreen.pixel(x, y) & 0xFFFFFF, 6, 16, QLatin1Char('0'))
              .arg(canvas.pixel(x, y) & 0xFFFFFF, 6, 16, QLatin1Char('0'));
        }
      }
    }
  }
  // The captions on screen are what Qt paints for them (the label's own picture of itself),
  // and so is all of the window around them.
  const QImage painted = form.grab().toImage().convertToFormat(QImage::Format_RGB32);
  for (int slot = 0; slot <= form.LastSlot; ++slot) {
    QLabel* label = form.Panels[slot].Caption;
    const QImage onScreen = shot.copy(label->geometry());
    const QImage own = label->grab().toImage().convertToFormat(QImage::Format_RGB32);
    if (onScreen != own || painted.copy(label->geometry()) != own) {
      return QStringLiteral("caption %1 (\"%2\") on screen or in the window's picture is not the "
                            "label's own picture")
          .arg(slot)
          .arg(label->text());
    }
    // Measured once for figures of one shape, still as wide as its text tick after tick.
    if (label->width() != QFontMetrics(label->font()).horizontalAdvance(label->text()) + 1) {
      return QStringLiteral("caption %1 (\"%2\") is %3 wide").arg(slot).arg(label->text()).arg(label->width());
    }
  }
  if (shot.copy(form.rect()) != painted) {
    for (int y = 0; y < painted.height(); ++y) {
      for (int x = 0; x < painted.width(); ++x) {
        if (shot.pixel(x, y) != painted.pixel(x, y)) {
          return QStringLiteral("window pixel %1,%2 is %3 on screen, %4 painted by Qt")
              .arg(x)
              .arg(y)
              .arg(shot.pixel(x, y) & 0xFFFFFF, 6, 16, QLatin1Char('0'))
              .arg(painted.pixel(x, y) & 0xFFFFFF, 6, 16, QLatin1Char('0'));
        }
      }
    }
  }
  return QString();
}

// Counts the times Qt sets out to repaint a window (and flush it to the screen).
class RepaintCounter : public QObject {
 public:
  int repaints = 0;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::UpdateRequest) ++repaints;
    return false;
  }
};

void Settle() {
  for (int i = 0; i < 5; ++i) {
    QCoreApplication::processEvents();
    QTest::qWait(20);
  }
}

}  // namespace

class TestScreenPixels : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void graphsOnScreenEqualTheirCanvases();
};

void TestScreenPixels::graphsOnScreenEqualTheirCanvases() {
  if (!g_skip.isEmpty()) QSKIP(qPrintable(g_skip));
  QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
  MainFormFixture fixture;
  TMainForm& form = fixture.Create();
  form.TimerScroll->stop();
  form.TimerTray->stop();
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  Settle();
  int tick = 0;
  auto run = [&](int count) {
    for (int i = 0; i < count; ++i, ++tick) {
      // Lines that climb, fall and jump, scales that change now and then.
      fixture.memory.Set(16000 + (tick / 97) * 4000, 500 + (tick * 37) % 15000, 4096,
                         (tick * 53) % 4096);
      form.TimerScrollTimer();
    }
  };
  // One tick per repaint, then runs of ticks between repaints, past a full cycle of the
  // background (340 columns) and several time labels.
  for (int i = 0; i < 150; ++i) {
    run(1);
    QCoreApplication::processEvents();
  }
  for (int burst : {2, 3, 5, 7, 40, 1, 1, 250, 1}) {
    run(burst);
    QCoreApplication::processEvents();
  }
  Settle();
  QString differs = ScreenDiffers(form);
  QVERIFY2(differs.isEmpty(), qPrintable(differs));
  // On X11 the graphs are shown from the server's copy, not through Qt's repaint: the checks
  // above and below are about that copy.
  for (int slot = 0; slot <= form.LastSlot; ++slot)
    QVERIFY(form.Panels[slot].Graph->IsShownDirectly());
  // So are the captions: a tick that changes only their figures has Qt paint none of them.
  {
    fixture.memory.Set(24000, 5000, 4096, 1000);
    form.TimerScrollTimer();
    Settle();
    std::array<QString, 3> before;
    std::array<QSize, 3> size;
    for (int slot = 0; slot <= form.LastSlot; ++slot) {
      auto* caption = qobject_cast<CaptionLabel*>(form.Panels[slot].Caption);
      QVERIFY(caption && caption->IsShownDirectly());
      before[slot] = caption->text();
      size[slot] = caption->size();
    }
    RepaintCounter counter;
    form.installEventFilter(&counter);
    form.windowHandle()->installEventFilter(&counter);
    fixture.memory.Set(24000, 5001, 4096, 1001);
    form.TimerScrollTimer();
    Settle();
    form.removeEventFilter(&counter);
    form.windowHandle()->removeEventFilter(&counter);
    for (int slot = 0; slot <= form.LastSlot; ++slot) {
      QVERIFY(form.Panels[slot].Caption->text() != before[slot]);
      QCOMPARE(form.Panels[slot].Caption->size(), size[slot]);
    }
    QCOMPARE(counter.repaints, 0);
    differs = ScreenDiffers(form);
    QVERIFY2(differs.isEmpty(), qPrintable(differs));
  }
  // Printing takes a picture of the window through Qt (QWidget::grab): it holds the graphs too.
  {
    const QImage grabbed = form.grab().toImage().convertToFormat(QImage::Format_RGB32);
    for (int slot = 0; slot <= form.LastSlot; ++slot) {
      const ImageControl* image = form.Panels[slot].Graph;
      QCOMPARE(grabbed.copy(image->geometry()), image->canvas().Image());
    }
  }
  // Covered by another window while they scroll, then uncovered: what comes back is whole.
  {
    QWidget cover(nullptr, Qt::FramelessWindowHint);
    cover.setGeometry(QRect(form.mapToGlobal(QPoint(60, 40)), QSize(300, 400)));
    cover.show();
    QVERIFY(QTest::qWaitForWindowExposed(&cover));
    for (int i = 0; i < 30; ++i) {
      run(1);
      QCoreApplication::processEvents();
    }
  }
  Settle();
  differs = ScreenDiffers(form);
  QVERIFY2(differs.isEmpty(), qPrintable(differs));
  // Stay-on-top switched from the Options dialog while the window is shown.
  form.Config.StayOnTop = !form.Config.StayOnTop;
  form.ApplyStayOnTop();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  Settle();  // no tick in between, as when the graphs are paused
  differs = ScreenDiffers(form);
  QVERIFY2(differs.isEmpty(), qPrintable(differs));
  run(12);
  Settle();
  differs = ScreenDiffers(form);
  QVERIFY2(differs.isEmpty(), qPrintable(differs));
  // Hidden (as in the tray) while ticks go on, then shown again.
  form.hide();
  run(45);
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  Settle();
  differs = ScreenDiffers(form);
  QVERIFY2(differs.isEmpty(), qPrintable(differs));
  // and ticks go on while it is shown again.
  for (int i = 0; i < 20; ++i) {
    run(1);
    QCoreApplication::processEvents();
  }
  Settle();
  differs = ScreenDiffers(form);
  QVERIFY2(differs.isEmpty(), qPrintable(differs));
  // A panel moved up into the slot above keeps showing what its canvas holds.
  form.PageFileClick();
  for (int i = 0; i < 60; ++i) {
    run(1);
    QCoreApplication::processEvents();
  }
  Settle();
  differs = ScreenDiffers(form);
  QVERIFY2(differs.isEmpty(), qPrintable(differs));
}

int main(int argc, char** argv) {
  const PrivateXServer xvfb;
  if (!xvfb.Running()) g_skip = QStringLiteral("Xvfb could not be started");
  int result = 0;
  {
    if (!g_skip.isEmpty()) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TestScreenPixels test;
    result = QTest::qExec(&test, argc, argv);
  }
  return result;
}

#include "test_screen_pixels.moc"
