// SPDX-License-Identifier: MIT
// The window moved between two monitors of one X display with different scale factors: what
// the screen shows of it (its graphs and captions included) is right after each move and
// after ticks that follow, and the graphs go back to the server's copies on the unscaled
// monitor. The two monitors are the two outputs of a nested weston with XWayland, inside an
// Xvfb of the test's own; Qt is told their scales with QT_SCREEN_SCALE_FACTORS.
#include <xcb/xcb.h>

#include <QDir>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

#include "app/application.h"
#include "support/fixtures.h"
#include "support/private_x_server.h"

namespace {

QString g_skip;  // why the display could not be had

// A weston with two 600x1000 outputs side by side and XWayland, in the X server DISPLAY names;
// points DISPLAY at its XWayland.
class NestedXWayland {
 public:
  NestedXWayland() {
    if (!runtime_.isValid()) return;
    QFile::setPermissions(runtime_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime_.path());
    weston_.setProcessEnvironment(environment);
    weston_.setProcessChannelMode(QProcess::MergedChannels);
    weston_.start(QStringLiteral("weston"),
                  {QStringLiteral("--socket=kestrova-scale"), QStringLiteral("--idle-time=0"),
                   QStringLiteral("--no-config"), QStringLiteral("--backend=x11-backend.so"),
                   QStringLiteral("--use-pixman"), QStringLiteral("--output-count=2"),
                   QStringLiteral("--width=600"), QStringLiteral("--height=1000"),
                   QStringLiteral("--xwayland")});
    if (!weston_.waitForStarted(10000)) return;
    QByteArray log;
    static const QRegularExpression listening(QStringLiteral("xserver listening on display (:\\d+)"));
    QDeadlineTimer deadline(30000);
    while (!deadline.hasExpired() && weston_.state() == QProcess::Running) {
      weston_.waitForReadyRead(500);
      log += weston_.readAll();
      const QRegularExpressionMatch match = listening.match(QString::fromLocal8Bit(log));
      if (match.hasMatch()) {
        display_ = match.captured(1).toLocal8Bit();
        break;
      }
    }
    if (display_.isEmpty()) return;
    qputenv("XDG_RUNTIME_DIR", runtime_.path().toLocal8Bit());
    qputenv("DISPLAY", display_);
    qunsetenv("WAYLAND_DISPLAY");
  }
  ~NestedXWayland() {
    weston_.terminate();
    weston_.waitForFinished(5000);
  }
  bool Running() const { return !display_.isEmpty(); }

 private:
  QTemporaryDir runtime_;
  QProcess weston_;
  QByteArray display_;
};

void Settle() {
  for (int i = 0; i < 8; ++i) {
    QCoreApplication::processEvents();
    QTest::qWait(30);
  }
}

// The window's pixels as the X server holds them, the windows inside it included. (Qt's own
// grab reads the root window, which a rootless XWayland leaves black.)
QImage ServerPixels(const QWindow* window) {
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  xcb_connection_t* c = x11->connection();
  const auto id = static_cast<xcb_window_t>(window->winId());
  xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, id), nullptr);
  if (!geometry) return {};
  xcb_get_image_reply_t* reply = xcb_get_image_reply(
      c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, id, 0, 0, geometry->width, geometry->height, ~0u),
      nullptr);
  QImage image;
  if (reply && xcb_get_image_data_length(reply) == geometry->width * geometry->height * 4) {
    image = QImage(xcb_get_image_data(reply), geometry->width, geometry->height,
                   QImage::Format_RGB32)
                .copy();
  }
  std::free(reply);
  std::free(geometry);
  return image;
}

// What the X server shows of the window against Qt's picture of the window at its present
// scale; returns what differs.
QString ScreenDiffers(TMainForm& form) {
  QImage shot = ServerPixels(form.windowHandle());
  QImage painted = form.grab().toImage();
  shot = shot.convertToFormat(QImage::Format_RGB32);
  painted = painted.convertToFormat(QImage::Format_RGB32);
  shot.setDevicePixelRatio(1);
  painted.setDevicePixelRatio(1);
  if (shot.size() != painted.size()) {
    return QStringLiteral("the screen shows %1x%2, Qt paints %3x%4")
        .arg(shot.width())
        .arg(shot.height())
        .arg(painted.width())
        .arg(painted.height());
  }
  for (int y = 0; y < shot.height(); ++y) {
    for (int x = 0; x < shot.width(); ++x) {
      if (shot.pixel(x, y) != painted.pixel(x, y)) {
        return QStringLiteral("pixel %1,%2 (of %3x%4) is %5 on screen, %6 painted by Qt")
            .arg(x)
            .arg(y)
            .arg(shot.width())
            .arg(shot.height())
            .arg(shot.pixel(x, y) & 0xFFFFFF, 6, 16, QLatin1Char('0'))
            .arg(painted.pixel(x, y) & 0xFFFFFF, 6, 16, QLatin1Char('0'));
      }
    }
  }
  return QString();
}

}  // namespace

class TestScreenScale : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void windowMovedBetweenScales();
};

void TestScreenScale::windowMovedBetweenScales() {
  if (!g_skip.isEmpty()) QSKIP(qPrintable(g_skip));
  QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
  QCOMPARE(QGuiApplication::screens().size(), 2);
  MainFormFixture fixture;
  TMainForm& form = fixture.Create();
  form.TimerScroll->stop();
  form.TimerTray->stop();
  // Placed by the program itself: weston's window manager would place a managed window where
  // it likes, but leaves an unmanaged one where it is put.
  form.setWindowFlag(Qt::X11BypassWindowManagerHint);
  form.move(60, 40);
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  int tick = 0;
  auto run = [&](int count) {
    for (int i = 0; i < count; ++i, ++tick) {
      fixture.memory.Set(16000 + (tick / 40) * 4000, 500 + (tick * 37) % 15000, 4096,
                         (tick * 53) % 4096);
      form.TimerScrollTimer();
      QCoreApplication::processEvents();
    }
    Settle();
  };
  run(30);
  QCOMPARE(form.devicePixelRatioF(), 1.0);
  for (int slot = 0; slot <= form.LastSlot; ++slot) QVERIFY(form.Panels[slot].Graph->IsShownDirectly());
  QString differs = ScreenDiffers(form);
  QVERIFY2(differs.isEmpty(), qPrintable(differs));

  // Onto the monitor at twice the scale, by the screens' own geometry: first as it lands
  // (graphs paused), then as ticks go on.
  const QRect right = QGuiApplication::screens().at(1)->geometry();
  const QRect left = QGuiApplication::screens().at(0)->geometry();
  const QScreen* twice = right.x() > left.x() ? QGuiApplication::screens().at(1)
                                              : QGuiApplication::screens().at(0);
  QCOMPARE(twice->devicePixelRatio(), 2.0);
  form.move(twice->geometry().topLeft() + QPoint(20, 20));
  QTRY_COMPARE(form.devicePixelRatioF(), 2.0);
  Settle();
  differs = ScreenDiffers(form);
  QVERIFY2(differs.isEmpty(), qPrintable(QStringLiteral("just moved to 2x: ") + differs));
  run(25);
  differs = ScreenDiffers(form);
  QVERIFY2(differs.isEmpty(), qPrintable(QStringLiteral("ticks at 2x: ") + differs));

  // And back: right again, and the graphs shown from the server's copies once more.
  const QScreen* once = twice == QGuiApplication::screens().at(1) ? QGuiApplication::screens().at(0)
                                                                  : QGuiApplication::screens().at(1);
  form.move(once->geometry().topLeft() + QPoint(30, 30));
  QTRY_COMPARE(form.devicePixelRatioF(), 1.0);
  run(25);
  differs = ScreenDiffers(form);
  QVERIFY2(differs.isEmpty(), qPrintable(QStringLiteral("back at 1x: ") + differs));
  for (int slot = 0; slot <= form.LastSlot; ++slot) QVERIFY(form.Panels[slot].Graph->IsShownDirectly());
}

int main(int argc, char** argv) {
  const PrivateXServer xvfb;
  std::unique_ptr<NestedXWayland> nested;
  if (!xvfb.Running()) {
    g_skip = QStringLiteral("Xvfb could not be started");
  } else if (QStandardPaths::findExecutable(QStringLiteral("weston")).isEmpty()) {
    g_skip = QStringLiteral("weston is not installed");
  } else {
    nested = std::make_unique<NestedXWayland>();
    if (!nested->Running()) g_skip = QStringLiteral("weston with XWayland could not be started");
  }
  qputenv("QT_SCREEN_SCALE_FACTORS", "XWAYLAND0=1;XWAYLAND1=2");
  int result = 0;
  {
    if (!g_skip.isEmpty()) qputenv("QT_QPA_PLATFORM", "offscreen");
    KestrovaApplication app(argc, argv);
    TestScreenScale test;
    result = QTest::qExec(&test, argc, argv);
  }
  return result;
}

#include "test_screen_scale.moc"
