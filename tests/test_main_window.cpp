// SPDX-License-Identifier: MIT
// The main window's shell and the tick's own steps: hint, maxima, drag, menu, tray, pause.
#include <QtTest>

#include "app/application.h"
#include "core/captions.h"
#include "forms/error_box.h"
#include "support/fixtures.h"

// Each slot that needs a window builds its own through MainFormFixture, so no timer, maximum or
// drag state carries over from one test to the next; the _data slots feed rows to their namesakes
// through QFETCH and QTEST.
class TestMainWindow : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void windowShape();
  void hintText_data();
  void hintText();
  void hintRules();
  void tickSetsHintFromSample();
  void maxima_data();
  void maxima();
  void unreadableMemoryKeepsTicking();
  void dragging_data();
  void dragging();
  void anyButtonUpEndsDrag();
  void menuPosition();
  void trayFrameCycle();
  void pauseTogglesBothTimers();
  void withoutTrayMinimiseUsesTheTaskbar();
  void handlerExceptionIsShownAndProgramGoesOn();
};

// The form's paths are expected under fixture.Folder(), so the window takes its folders from the
// one the fixture gives it.
void TestMainWindow::windowShape() {
  MainFormFixture fixture;
  TMainForm& form = fixture.Create();
  QCOMPARE(form.width(), 443);
  QVERIFY(form.windowFlags() & Qt::FramelessWindowHint);
  QCOMPARE(form.windowTitle(), QStringLiteral("Kestrova"));
  QCOMPARE(form.TimerScroll->interval(), 1000);
  QCOMPARE(form.TimerTray->interval(), 150);
  QCOMPARE(form.SpeedButtonMenu->geometry(), QRect(5, 6, 39, 19));
  QCOMPARE(form.SpeedButtonRoll->geometry(), QRect(398, 6, 19, 19));
  QCOMPARE(form.SpeedButtonClose->geometry(), QRect(419, 6, 19, 19));
  // The background stays aligned to the bottom edge whatever the height.
  QCOMPARE(form.Image->y() + form.Image->height(), form.height());
  QCOMPARE(form.DefaultSoundPath, fixture.Folder() + QStringLiteral("sound.wav"));
  // The dialog's start folder is compared without a trailing slash, unlike the Record folder that
  // Locations gives.
  QCOMPARE(form.OpenDialogInitialDir, fixture.Folder() + QStringLiteral("Record"));
  // Every menu item of the table is there, in order, Play disabled at start.
  QList<QAction*> items = form.PopupView->actions();
  // Only the first and last of the ten items are checked by identity; the rest are only counted.
  QCOMPARE(items.size(), 10);
  QCOMPARE(items[0], form.Language);
  QCOMPARE(items[9], form.Exit);
  QVERIFY(!form.Play->isEnabled());
  QVERIFY(form.Record->isEnabled() && form.Open->isEnabled());
}

void TestMainWindow::hintText_data() {
  QTest::addColumn<int>("phys");
  QTest::addColumn<int>("page");
  QTest::addColumn<int>("virt");
  QTest::addColumn<QString>("hint");
  // TrayHintText prints each figure as it comes, with no clamping, so a negative figure gives a
  // double minus such as "Phys Used--5MB".
  QTest::newRow("plain") << 312 << 420 << 732
                         << "Phys Used-312MB,Page Used-420MB,Virtual Used-732MB";
  QTest::newRow("zero") << 0 << 0 << 0 << "Phys Used-0MB,Page Used-0MB,Virtual Used-0MB";
  // The smallest int is written as -2147483647 - 1 because the literal 2147483648 does not fit in
  // an int.
  QTest::newRow("negative") << -5 << -2147483647 - 1 << 7
                            << "Phys Used--5MB,Page Used--2147483648MB,Virtual Used-7MB";
}

void TestMainWindow::hintText() {
  QFETCH(int, phys);
  QFETCH(int, page);
  QFETCH(int, virt);
  QTEST(TrayHintText(phys, page, virt), "hint");
}

// SetHint returns true only when it takes a new text, and HintChanges counts those changes; a
// refused or repeated text leaves both the hint and the count as they were.
void TestMainWindow::hintRules() {
  MainFormFixture fixture;
  TMainForm& form = fixture.Create();
  TrayIcon& tray = *form.TrayIcon_;
  const QString kept = tray.Hint();
  const int changes = tray.HintChanges();
  // 64 characters or more: refused whole, the old text stays.
  QVERIFY(!tray.SetHint(QString(64, QLatin1Char('x'))));
  QVERIFY(!tray.SetHint(QString(200, QLatin1Char('x'))));
  QCOMPARE(tray.Hint(), kept);
  // 63 characters: taken.
  QVERIFY(tray.SetHint(QString(63, QLatin1Char('y'))));
  QCOMPARE(tray.HintChanges(), changes + 1);
  // The same text again does nothing.
  QVERIFY(!tray.SetHint(QString(63, QLatin1Char('y'))));
  QCOMPARE(tray.HintChanges(), changes + 1);
  // Played extremes give more than 63 characters: the previous hint stays.
  const int min = -2147483647 - 1;
  QVERIFY(!tray.SetHint(TrayHintText(min, min, min)));
  QCOMPARE(tray.Hint(), QString(63, QLatin1Char('y')));
}

void TestMainWindow::tickSetsHintFromSample() {
  MainFormFixture fixture;
  // With Set(physTotal, physFree, pageTotal, pageFree), used memory is 1023-412 = 611 physical and
  // 2462-1875 = 587 swap; virtual is (1023+2462)-(412+1875) = 1198.
  fixture.memory.Set(1023, 412, 2462, 1875);
  TMainForm& form = fixture.Create();
  // The constructor's tick replaced the built-in hint before the first show.
  QCOMPARE(form.TrayIcon_->Hint(), QStringLiteral("Phys Used-611MB,Page Used-587MB,Virtual Used-1198MB"));
  const int changes = form.TrayIcon_->HintChanges();
  form.TimerScrollTimer();  // unchanged memory: the tooltip is not touched
  QCOMPARE(form.TrayIcon_->HintChanges(), changes);
  // Physical free drops from 412 to 400, so physical used becomes 623 and virtual 1210; the new
  // text counts as one change.
  fixture.memory.Set(1023, 400, 2462, 1875);
  form.TimerScrollTimer();
  QCOMPARE(form.TrayIcon_->HintChanges(), changes + 1);
  QVERIFY(form.TrayIcon_->Hint().startsWith(QStringLiteral("Phys Used-623MB,")));
}

void TestMainWindow::maxima_data() {
  // Successive (physical free, swap free) figures on 1000 MB of each; expected maxima after.
  QTest::addColumn<QList<int>>("physFree");
  QTest::addColumn<QList<int>>("pageFree");
  QTest::addColumn<int>("physMax");
  QTest::addColumn<int>("pageMax");
  QTest::addColumn<int>("virtualMax");
  // Physical used goes 100, 500, 200: the maximum stays at 500 and does not follow the figure back
  // down.
  QTest::newRow("grows only") << QList<int>{900, 500, 800} << QList<int>{1000, 1000, 1000} << 500
                              << 0 << 500;
  // Virtual used is 1000 on both ticks, so its maximum is 1000 and not the 1800 that adding the
  // two separate maxima would give.
  QTest::newRow("each kind on its own")
      << QList<int>{100, 900} << QList<int>{900, 100} << 900 << 900 << 1000;
  QTest::newRow("nothing used") << QList<int>{1000} << QList<int>{1000} << 0 << 0 << 0;
}

void TestMainWindow::maxima() {
  QFETCH(QList<int>, physFree);
  QFETCH(QList<int>, pageFree);
  MainFormFixture fixture;
  fixture.memory.Set(1000, physFree[0], 1000, pageFree[0]);
  // The constructor already reads the first sample, so the loop feeds the remaining rows from
  // index 1.
  TMainForm& form = fixture.Create();
  for (int i = 1; i < physFree.size(); ++i) {
    fixture.memory.Set(1000, physFree[i], 1000, pageFree[i]);
    form.TimerScrollTimer();
  }
  QTEST(form.Kinds[MemoryKind::Physical].MaxUsed, "physMax");
  QTEST(form.Kinds[MemoryKind::PageFile].MaxUsed, "pageMax");
  QTEST(form.Kinds[MemoryKind::Virtual].MaxUsed, "virtualMax");
}

void TestMainWindow::unreadableMemoryKeepsTicking() {
  MainFormFixture fixture;
  fixture.memory.bytes = MemoryBytes{};  // as an unreadable /proc/meminfo gives
  TMainForm& form = fixture.Create();
  for (int i = 0; i < 3; ++i) form.TimerScrollTimer();
  QCOMPARE(form.Sample(), MemorySample{});
  QCOMPARE(form.TrayIcon_->Hint(), QStringLiteral("Phys Used-0MB,Page Used-0MB,Virtual Used-0MB"));
  // Physical used becomes 2048-1024 = 1024, so the zero samples read earlier do not stop the
  // maximum from rising.
  fixture.memory.Set(2048, 1024, 0, 0);  // and recovers when the figures come back
  form.TimerScrollTimer();
  QCOMPARE(form.Kinds[MemoryKind::Physical].MaxUsed, 1024);
}

void TestMainWindow::dragging_data() {
  QTest::addColumn<Qt::MouseButton>("button");
  QTest::addColumn<bool>("drags");
  // Only the left button starts a drag; the other rows check that the window stays where it was.
  QTest::newRow("left") << Qt::LeftButton << true;
  QTest::newRow("right") << Qt::RightButton << false;
  QTest::newRow("middle") << Qt::MiddleButton << false;
}

void TestMainWindow::dragging() {
  QFETCH(Qt::MouseButton, button);
  QFETCH(bool, drags);
  MainFormFixture fixture;
  TMainForm& form = fixture.Create();
  form.move(100, 200);
  QTest::mousePress(form.ImagePanel, button, Qt::NoModifier, QPoint(120, 12));
  QCOMPARE(form.Dragging, drags);
  // The grabbed point stays under the cursor, also far outside the strip.
  form.ImagePanelMouseMove(QPoint(900, 700));
  // The window moves so the grabbed point stays under the cursor: 900-120 and 700-12 give (780,
  // 688).
  QCOMPARE(form.pos(), drags ? QPoint(780, 688) : QPoint(100, 200));
  QTest::mouseRelease(form.ImagePanel, button, Qt::NoModifier, QPoint(120, 12));
  QVERIFY(!form.Dragging);
}

// Releasing any button ends a left-button drag, and a later move must leave the window where it
// is.
void TestMainWindow::anyButtonUpEndsDrag() {
  MainFormFixture fixture;
  TMainForm& form = fixture.Create();
  for (Qt::MouseButton up : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
    form.ImagePanelMouseDown(Qt::LeftButton, 10, 10);
    QVERIFY(form.Dragging);
    form.ImagePanelMouseUp(up);
    QVERIFY(!form.Dragging);
    const QPoint before = form.pos();
    form.ImagePanelMouseMove(QPoint(5, 5));
    QCOMPARE(form.pos(), before);
  }
}

void TestMainWindow::menuPosition() {
  MainFormFixture fixture;
  TMainForm& form = fixture.Create();
  form.move(100, 200);
  // The menu opens at the offset (5, 26) from the window's top-left corner; its x matches the left
  // edge of the menu button at 5.
  QCOMPARE(form.MenuPosition(), QPoint(105, 226));
}

void TestMainWindow::trayFrameCycle() {
  MainFormFixture fixture;
  TMainForm& form = fixture.Create();
  QList<int> shown;
  for (int i = 0; i < 6; ++i) {
    form.TimerTrayTimer();
    shown << form.TrayIcon_->IconIndex();
  }
  // The tray icon cycles through four frames, 0 to 3, and wraps around; the first tick shows frame
  // 0.
  QCOMPARE(shown, (QList<int>{0, 1, 2, 3, 0, 1}));
}

void TestMainWindow::pauseTogglesBothTimers() {
  MainFormFixture fixture;
  TMainForm& form = fixture.Create();
  QVERIFY(form.TimerScroll->isActive() && form.TimerTray->isActive());
  // Clicking the graph stops both timers together, and a second click starts both again.
  form.GraphImageClick();
  QVERIFY(!form.TimerScroll->isActive() && !form.TimerTray->isActive());
  form.GraphImageClick();
  QVERIFY(form.TimerScroll->isActive() && form.TimerTray->isActive());
}

void TestMainWindow::withoutTrayMinimiseUsesTheTaskbar() {
  // The offscreen platform has no tray, like plain GNOME: hiding would lose the window.
  QVERIFY(!QSystemTrayIcon::isSystemTrayAvailable());
  MainFormFixture fixture;
  TMainForm& form = fixture.Create();
  form.show();
  // Without a tray, the roll button minimises the window instead of hiding it, and Restore clears
  // the minimised state.
  form.SpeedButtonRollClick();
  QVERIFY(form.isVisible());
  QVERIFY(form.windowState() & Qt::WindowMinimized);
  QVERIFY(!form.TrayIcon_->InTray());
  form.TrayIcon_->Restore();
  QVERIFY(form.isVisible());
  QVERIFY(!(form.windowState() & Qt::WindowMinimized));
}

namespace {
// Throws the program's own error only on a User event; any other event goes to QObject as usual.
class Thrower : public QObject {
 public:
  bool event(QEvent* e) override {
    if (e->type() == QEvent::User) throw KestrovaError(QStringLiteral("'abc' is not a valid integer value"));
    return QObject::event(e);
  }
};
}  // namespace

void TestMainWindow::handlerExceptionIsShownAndProgramGoesOn() {
  // The application object is the one the program runs on; its notify is what catches.
  auto* app = static_cast<KestrovaApplication*>(QCoreApplication::instance());
  QStringList shown;
  // The handler captures the local list by reference, so it is reset with an empty handler before
  // the list goes out of scope.
  SetErrorBoxHandler([&](const QString& message) { shown << message; });
  Thrower thrower;
  QEvent first(QEvent::User);
  app->notify(&thrower, &first);
  QEvent second(QEvent::User);
  // A second event reaching the handler too shows that notify catches the error and handling goes
  // on after the first throw.
  app->notify(&thrower, &second);
  SetErrorBoxHandler({});
  QCOMPARE(shown, (QStringList{QStringLiteral("'abc' is not a valid integer value"),
                               QStringLiteral("'abc' is not a valid integer value")}));
}

// Builds a KestrovaApplication in place of QTEST_GUILESS_MAIN, so the cast of
// QCoreApplication::instance() in the handler test finds the program's own application object.
int main(int argc, char** argv) {
  KestrovaApplication app(argc, argv);
  TestMainWindow test;
  return QTest::qExec(&test, argc, argv);
}
#include "test_main_window.moc"
