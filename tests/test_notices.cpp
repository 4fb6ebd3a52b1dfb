// SPDX-License-Identifier: MIT
// What the program says beyond its pictures: the names screen readers read, the desktop
// notification that goes with a warning in the background (once per crossing, per kind, in the
// current language; its action brings the window back), and the message of a recording that
// loses lines where no tray can show it.
#include <QSignalSpy>
#include <QtTest>

#include "core/notice_texts.h"
#include "forms/error_box.h"
#include "support/fixtures.h"

namespace {

// Records what would have been shown; `deliver` false plays a desktop without the service.
class FakeNotifier : public Notifier {
 public:
  struct Shown {
    QString topic;
    Notification notification;
  };
  void Notify(const QString& topic, const Notification& notification,
              std::function<void()> undelivered) override {
    shown.push_back({topic, notification});
    if (!deliver && undelivered) QTimer::singleShot(0, undelivered);
  }
  void SetActivatedHandler(std::function<void(const QString&)> handler) override {
    activated = std::move(handler);
  }
  QVector<Shown> shown;
  std::function<void(const QString&)> activated;
  bool deliver = true;
};

// Physical and page-file used amounts, one pair per tick.
using Ticks = QVector<QPair<int, int>>;

}  // namespace

class TestNotices : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void accessibleNamesFollowLanguageAndPanels();
  void warningNotices_data();
  void warningNotices();
  void actionRestoresTheWindow();
  void recordingLossWithoutTray_data();
  void recordingLossWithoutTray();
};

void TestNotices::accessibleNamesFollowLanguageAndPanels() {
  MainFormFixture fixture;
  TMainForm& form = fixture.Create();
  // Each step: what is done, then the button names and the graphs' names, top to bottom.
  struct Step {
    std::function<void()> act;
    QStringList buttons;
    QStringList graphs;
  };
  const QStringList english{QStringLiteral("Menu"), QStringLiteral("Minimize"),
                            QStringLiteral("Close")};
  const QStringList russian{QStringLiteral("Меню"), QStringLiteral("Свернуть"),
                            QStringLiteral("Закрыть")};
  const Step steps[] = {
      {[] {},
       english,
       {QStringLiteral("Phys Memory"), QStringLiteral("Page Memory"),
        QStringLiteral("Virtual Memory")}},
      {[&] {
         form.RussianClick();
         form.TimerScrollTimer();
       },
       russian,
       {QStringLiteral("Физическая Память"), QStringLiteral("Файл Подкачки"),
        QStringLiteral("Виртуальная Память")}},
      // The page-file graph moves up into the first panel and takes its name there.
      {[&] { form.PhysMemoryClick(); },
       russian,
       {QStringLiteral("Файл Подкачки"), QStringLiteral("Виртуальная Память")}},
      {[&] {
         form.EnglishClick();
         form.TimerScrollTimer();
       },
       english,
       {QStringLiteral("Page Memory"), QStringLiteral("Virtual Memory")}},
  };
  for (const Step& step : steps) {
    step.act();
    QCOMPARE(
        (QStringList{form.SpeedButtonMenu->accessibleName(), form.SpeedButtonRoll->accessibleName(),
                     form.SpeedButtonClose->accessibleName()}),
        step.buttons);
    QStringList graphs;
    for (int slot = 0; slot <= form.LastSlot; ++slot) {
      graphs << form.Panels[slot].Graph->accessibleName();
      // The caption is the graph's description, word for word.
      QCOMPARE(form.Panels[slot].Graph->accessibleDescription(), form.Panels[slot].Caption->text());
    }
    QCOMPARE(graphs, step.graphs);
  }
}

void TestNotices::warningNotices_data() {
  QTest::addColumn<bool>("english");
  QTest::addColumn<bool>("soundOn");
  QTest::addColumn<bool>("restoreOn");
  QTest::addColumn<bool>("active");
  // Physical and page-file used amounts per tick (totals 1000 each); the limits are 600 for
  // physical and 300 for the page file, none for virtual memory.
  QTest::addColumn<Ticks>("ticks");
  // The notifications expected: topic, summary, body.
  QTest::addColumn<QStringList>("expected");

  const Ticks twoCrossings{{500, 0}, {700, 0}, {800, 0}, {500, 0}, {650, 0}};
  const QStringList twoNotices{
      QStringLiteral("warning-physical|Phys Memory: limit reached|Used 700 MB, limit 600 MB."),
      QStringLiteral("warning-physical|Phys Memory: limit reached|Used 650 MB, limit 600 MB.")};
  QTest::newRow("one per crossing in the background")
      << true << true << true << false << twoCrossings << twoNotices;
  QTest::newRow("with the sound alone")
      << true << true << false << false << twoCrossings << twoNotices;
  QTest::newRow("with the restore alone")
      << true << false << true << false << twoCrossings << twoNotices;
  QTest::newRow("no sound and no restore: no warning, no notification")
      << true << false << false << false << twoCrossings << QStringList();
  QTest::newRow("none while the window is active")
      << true << true << true << true << twoCrossings << QStringList();
  QTest::newRow("in Russian") << false << true << true << false << Ticks{{500, 0}, {700, 0}}
                              << QStringList{
                                     QStringLiteral("warning-physical|Физическая Память: достигнут "
                                                    "предел|Занято 700 MБ, предел 600 MБ.")};
  QTest::newRow("each kind its own, in the tick's order")
      << true << true << false << false << Ticks{{500, 100}, {700, 400}}
      << QStringList{
             QStringLiteral(
                 "warning-physical|Phys Memory: limit reached|Used 700 MB, limit 600 MB."),
             QStringLiteral("warning-page|Page Memory: limit reached|Used 400 MB, limit 300 MB.")};
}

void TestNotices::warningNotices() {
  QFETCH(bool, english);
  QFETCH(bool, soundOn);
  QFETCH(bool, restoreOn);
  QFETCH(bool, active);
  QFETCH(Ticks, ticks);
  QFETCH(QStringList, expected);

  FakeNotifier notifier;  // outlives the window, as the program's does
  MainFormFixture fixture;
  fixture.services.Notify = &notifier;
  fixture.active = active;
  TMainForm& form = fixture.Create();
  if (english)
    form.EnglishClick();
  else
    form.RussianClick();
  form.Config.Limit[MemoryKind::Physical] = 600;
  form.Config.Limit[MemoryKind::PageFile] = 300;
  form.Config.Limit[MemoryKind::Virtual] = 0;
  form.Config.Sound = soundOn;
  form.Config.BringBack = restoreOn;
  form.Kinds[MemoryKind::Physical].Armed = form.Kinds[MemoryKind::PageFile].Armed =
      form.Kinds[MemoryKind::Virtual].Armed = true;
  notifier.shown.clear();
  for (const auto& [phys, page] : ticks) {
    fixture.memory.Set(1000, static_cast<uint64_t>(1000 - phys), 1000,
                       static_cast<uint64_t>(1000 - page));
    form.TimerScrollTimer();
    // A restored window is put away again, so the next crossing is in the background too.
    if (!active && form.isVisible()) form.SpeedButtonRollClick();
  }
  QStringList got;
  for (const auto& shown : notifier.shown) {
    got << shown.topic + QLatin1Char('|') + shown.notification.Summary + QLatin1Char('|') +
               shown.notification.Body;
    QCOMPARE(shown.notification.ActionLabel,
             english ? QStringLiteral("Show Kestrova") : QStringLiteral("Показать Kestrova"));
  }
  QCOMPARE(got, expected);
}

void TestNotices::actionRestoresTheWindow() {
  FakeNotifier notifier;  // outlives the window, as the program's does
  MainFormFixture fixture;
  fixture.services.Notify = &notifier;
  TMainForm& form = fixture.Create();
  QVERIFY(notifier.activated);
  form.SpeedButtonRollClick();
  QSignalSpy restored(form.TrayIcon_, &TrayIcon::Restored);
  notifier.activated(QStringLiteral("warning-physical"));
  QCOMPARE(restored.size(), 1);
  QVERIFY(form.isVisible() && !(form.windowState() & Qt::WindowMinimized));
  // A window that is gone leaves no handler behind to call it.
  fixture.Destroy();
  QVERIFY(!notifier.activated);
}

void TestNotices::recordingLossWithoutTray_data() {
  QTest::addColumn<int>("service");  // 0 none, 1 a notification service, 2 one that fails
  QTest::addColumn<int>("notices");
  QTest::addColumn<int>("boxes");
  QTest::newRow("a desktop notification") << 1 << 1 << 0;
  QTest::newRow("the error box when the notification cannot be shown") << 2 << 1 << 1;
  QTest::newRow("the error box without a notifier") << 0 << 0 << 1;
}

void TestNotices::recordingLossWithoutTray() {
  QFETCH(int, service);
  QFETCH(int, notices);
  QFETCH(int, boxes);
  // The offscreen platform has no tray, as a desktop without a tray host.
  QVERIFY(!QSystemTrayIcon::isSystemTrayAvailable());
  FakeNotifier notifier;  // outlives the window, as the program's does
  MainFormFixture fixture;
  notifier.deliver = service == 1;
  if (service != 0) fixture.services.Notify = &notifier;
  QStringList boxTexts;
  SetErrorBoxHandler([&](const QString& text) { boxTexts << text; });
  TMainForm& form = fixture.Create();
  form.RecordClick();
  form.RecordFileName = fixture.Folder() + QStringLiteral("no-such-folder/lost.dat");
  for (int i = 0; i < 3; ++i) form.TimerScrollTimer();
  // Never inside the tick: the box has its own event loop, in which the tick would run again.
  QCOMPARE(boxTexts.size(), 0);
  QTest::qWait(50);
  SetErrorBoxHandler({});
  QCOMPARE(form.RecordLinesLost, 3);  // the record command's own tick wrote to the real name
  QCOMPARE(notifier.shown.size(), notices);
  QCOMPARE(boxTexts.size(), boxes);
  const QString path = form.RecordFileName;
  if (notices > 0) {
    QCOMPARE(notifier.shown[0].topic, QStringLiteral("recording"));
    QCOMPARE(notifier.shown[0].notification.Summary, QStringLiteral("Recording is losing lines"));
    QVERIFY2(notifier.shown[0].notification.Body.contains(path),
             qPrintable(notifier.shown[0].notification.Body));
  }
  if (boxes > 0) QVERIFY2(boxTexts[0].contains(path), qPrintable(boxTexts[0]));
}

QTEST_MAIN(TestNotices)
#include "test_notices.moc"
