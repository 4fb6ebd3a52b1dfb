// SPDX-License-Identifier: MIT
// The window on a 16-bit X display (as VNC and remote sessions still use): the panel captions,
// the title strip and the Options dialog's texts, in the unantialiased window font, are on
// screen what each widget paints of itself into a picture of its own, reduced to the display's
// 16 bits. Runs the real application object and xcb platform on an Xvfb of its own.
#include <QScreen>
#include <QtTest>

#include "app/application.h"
#include "forms/Option.h"
#include "support/fixtures.h"
#include "support/private_x_server.h"

namespace {

QString g_skip;  // why the X server could not be had

// The widget's own picture of itself, as the display holds it: 5-6-5 bits a pixel.
QImage OwnPicture(QWidget* widget) {
  QImage own(widget->size(), QImage::Format_RGB32);
  widget->render(&own);
  return own.convertToFormat(QImage::Format_RGB16);
}

// What the screen shows where the widget is, read back from the server's root window.
QImage OnScreen(QWidget* widget) {
  const QPoint at = widget->mapToGlobal(QPoint(0, 0));
  return widget->screen()
      ->grabWindow(0, at.x(), at.y(), widget->width(), widget->height())
      .toImage()
      .convertToFormat(QImage::Format_RGB16);
}

QString Differs(QWidget* widget, const QString& what) {
  const QImage screen = OnScreen(widget);
  const QImage own = OwnPicture(widget);
  if (screen.size() != own.size()) return what + QStringLiteral(": not read back whole");
  for (int y = 0; y < own.height(); ++y) {
    for (int x = 0; x < own.width(); ++x) {
      if (screen.pixel(x, y) != own.pixel(x, y)) {
        return QStringLiteral("%1: pixel %2,%3 is %4 on screen, %5 in its own picture")
            .arg(what)
            .arg(x)
            .arg(y)
            .arg(screen.pixel(x, y) & 0xFFFFFF, 6, 16, QLatin1Char('0'))
            .arg(own.pixel(x, y) & 0xFFFFFF, 6, 16, QLatin1Char('0'));
      }
    }
  }
  return QString();
}

void Settle() {
  for (int i = 0; i < 5; ++i) {
    QCoreApplication::processEvents();
    QTest::qWait(30);
  }
}

}  // namespace

class TestDisplayDepth : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void textsOnA16BitDisplay();
};

void TestDisplayDepth::textsOnA16BitDisplay() {
  if (!g_skip.isEmpty()) QSKIP(qPrintable(g_skip));
  QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
  QCOMPARE(QGuiApplication::primaryScreen()->depth(), 16);
  MainFormFixture fixture;
  TMainForm& form = fixture.Create();
  form.TimerScroll->stop();
  form.TimerTray->stop();
  form.move(40, 40);
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  Settle();
  // Captions as first shown, and after ticks that rewrote their figures.
  for (int round = 0; round < 2; ++round) {
    for (int slot = 0; slot <= form.LastSlot; ++slot) {
      const QString differs = Differs(form.Panels[slot].Caption, QStringLiteral("caption %1 (\"%2\")")
                                                                  .arg(slot)
                                                                  .arg(form.Panels[slot].Caption->text()));
      QVERIFY2(differs.isEmpty(), qPrintable(differs));
    }
    fixture.memory.Set(24000, 5001 + round * 777, 4096, 1001 + round * 333);
    form.TimerScrollTimer();
    form.TimerScrollTimer();
    Settle();
  }
  // The whole window: title strip, buttons and graphs as well.
  QString differs = Differs(&form, QStringLiteral("window"));
  QVERIFY2(differs.isEmpty(), qPrintable(differs));
  // The Options dialog: labels, fields and buttons in the window font.
  auto* dialog = new TFormOptions(&form);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->move(form.geometry().right() + 20, 40);
  dialog->show();
  QVERIFY(QTest::qWaitForWindowExposed(dialog));
  Settle();
  differs = Differs(dialog, QStringLiteral("Options dialog"));
  QVERIFY2(differs.isEmpty(), qPrintable(differs));
  dialog->close();
}

int main(int argc, char** argv) {
  const PrivateXServer xvfb(QStringLiteral("1280x1024x16"));
  if (!xvfb.Running()) g_skip = QStringLiteral("Xvfb could not be started");
  int result = 0;
  {
    if (!g_skip.isEmpty()) qputenv("QT_QPA_PLATFORM", "offscreen");
    KestrovaApplication app(argc, argv);
    TestDisplayDepth test;
    result = QTest::qExec(&test, argc, argv);
  }
  return result;
}

#include "test_display_depth.moc"
