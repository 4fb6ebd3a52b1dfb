// SPDX-License-Identifier: MIT
// The Memory users window and what goes with it, over a small /proc and /sys tree of our own:
// the menu item after About opens it, it reads the processes only while open, it says when the
// kernel has no pressure figures; the early warning fires from a pressure file and follows the
// background rule; a kill in an app scope is told with the application's name; the settings keys.
#include <QtTest>

#include "core/ini_file.h"
#include "forms/MemoryUsers.h"
#include "forms/memory_users_monitor.h"
#include "support/fixtures.h"

namespace {

const QString kSlice = QStringLiteral("/user.slice/user-1000.slice/user@1000.service/app.slice");

class RecordingNotifier : public Notifier {
 public:
  void Notify(const QString& topic, const Notification& n, std::function<void()>) override {
    shown.push_back({topic, n});
  }
  void SetActivatedHandler(std::function<void(const QString&)>) override {}
  void SetActionHandler(std::function<void(const QString&, const QString&)> handler) override {
    action = std::move(handler);
  }
  QVector<QPair<QString, Notification>> shown;
  std::function<void(const QString&, const QString&)> action;
  int Count(const QString& topic) const {
    return static_cast<int>(std::count_if(shown.begin(), shown.end(), [&](const auto& s) { return s.first == topic; }));
  }
};

// The system's source over a fixture tree, counting the full scans.
class CountingSource : public MemoryUsersSource {
 public:
  explicit CountingSource(const QString& root)
      : inner(CreateMemoryUsersSource(root, {root + QStringLiteral("/applications")})) {}
  MemoryUsersReport Scan(const std::string& l) override { ++scans; return inner->Scan(l); }
  std::vector<ApplicationMemory> Largest(int n, const std::string& l) override { return inner->Largest(n, l); }
  MemoryWatchReading Watch() override { return inner->Watch(); }
  QString UnitName(const std::string& u, const std::string& l) override { return inner->UnitName(u, l); }
  std::unique_ptr<MemoryUsersSource> inner;
  std::atomic<int> scans{0};
};

struct Setup {
  Setup() {
    Write("proc/self/cgroup", "0::" + kSlice.toUtf8() + "/app-kestrova-1.scope\n");
    Write("proc/meminfo", "MemTotal: 8000000 kB\nMemAvailable: 6000000 kB\n");
    Write("proc/vmstat", "oom_kill 4\n");
    Write("proc/swaps", "Filename Type Size Used Priority\n");
    Write("applications/org.example.Editor.desktop", "[Desktop Entry]\nName=Editor\nName[ru]=Редактор\n");
    const QString scope = kSlice + QStringLiteral("/app-gnome-org.example.Editor-77.scope");
    Write("proc/500/cgroup", "0::" + scope.toUtf8() + "\n");
    Write("proc/500/cmdline", QByteArray("/usr/bin/editor\0", 16));
    Write("proc/500/statm", "1 51200 0 0 0 0 0\n");
    Write("proc/500/smaps_rollup", "Rss: 204800 kB\nPss: 204800 kB\nSwapPss: 0 kB\n");
    Write("sys/fs/cgroup" + scope + "/memory.events", "oom 0\noom_kill 0\n");
    source = std::make_unique<CountingSource>(dir.path());
    fixture.services.Users = source.get();
    fixture.services.Notify = &notifier;
    fixture.active = false;
  }
  void Write(const QString& path, const QByteArray& text) {
    const QString full = dir.path() + QLatin1Char('/') + path;
    QDir().mkpath(QFileInfo(full).path());
    QFile file(full);
    if (file.open(QIODevice::WriteOnly)) file.write(text);
  }
  // A fast watch, and a clock that moves two seconds at each reading.
  MemoryUsersMonitor& Start() {
    TMainForm& form = fixture.Create();
    form.MemoryUsers_->Clock = [this] { return clock += 2000; };
    form.MemoryUsers_->SetWatchInterval(20);
    return *form.MemoryUsers_;
  }
  QTemporaryDir dir;
  RecordingNotifier notifier;  // outlives the window
  std::unique_ptr<CountingSource> source;
  MainFormFixture fixture;
  qint64 clock = 0;
};

}  // namespace

class TestMemoryUsersWindow : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void openedFromTheMenuReadsOnlyWhileOpen();
  void earlyWarningFromPressureFile();
  void killInAnAppScope();
  void settingsKeys();
};

void TestMemoryUsersWindow::openedFromTheMenuReadsOnlyWhileOpen() {
  Setup s;
  MemoryUsersMonitor& monitor = s.Start();
  TMainForm& form = s.fixture.form();
  const QList<QAction*> items = form.PopupView->actions();
  QCOMPARE(items.indexOf(form.MemoryUsersItem), items.indexOf(form.About) + 1);
  QCOMPARE(form.MemoryUsersItem->text(), QStringLiteral("Memory Users..."));
  form.RussianClick();
  QCOMPARE(form.MemoryUsersItem->text(), QStringLiteral("Потребители памяти..."));
  form.EnglishClick();

  // Ticks with the window closed never scan.
  for (int i = 0; i < 50; ++i) form.TimerScrollTimer();
  QTest::qWait(100);
  QCOMPARE(s.source->scans.load(), 0);

  form.MemoryUsersItem->trigger();
  QPointer<TFormMemoryUsers> window = monitor.Window();
  QVERIFY(window && window->isVisible() && !window->isModal());
  QTRY_COMPARE(window->Refreshes(), 1);
  QCOMPARE(window->List->topLevelItemCount(), 1);
  QCOMPARE(window->List->topLevelItem(0)->text(0), QStringLiteral("Editor"));
  QCOMPARE(window->List->topLevelItem(0)->text(1), QStringLiteral("200"));
  QCOMPARE(window->SwapLine->text(), QStringLiteral("Swap: none."));
  // No pressure file: said so, and its threshold is not offered.
  QVERIFY(window->PressureLine->text().contains(QStringLiteral("not available")));
  QVERIFY(window->PressureLimit->isHidden());
  QTRY_VERIFY_WITH_TIMEOUT(window->Refreshes() >= 2, 5000);  // every 2 s while open

  window->close();
  QTRY_VERIFY(!window);
  const int scans = s.source->scans.load();
  QTest::qWait(2500);
  QCOMPARE(s.source->scans.load(), scans);
}

void TestMemoryUsersWindow::earlyWarningFromPressureFile() {
  Setup s;
  s.Write("proc/pressure/memory", "some avg10=80.00 avg60=40.00 avg300=10.00 total=1\n"
                                  "full avg10=30.00 avg60=10.00 avg300=1.00 total=1\n");
  s.Start();
  // Ten seconds of pressure (five readings here) before one warning, naming the largest.
  QTRY_COMPARE(s.notifier.Count(QStringLiteral("memory-early")), 1);
  const Notification& n = s.notifier.shown.back().second;
  QCOMPARE(n.Summary, QStringLiteral("Memory is running out"));
  QCOMPARE(n.Body, QStringLiteral("Programs waited for memory 80 % of the last 10 seconds.\n"
                                  "Largest: Editor 0.2 GB"));
  QCOMPARE(n.Action, QStringLiteral("memory-users"));
  QCOMPARE(n.SecondActionLabel, QStringLiteral("Show memory users"));
  // Not again within five minutes while it stays the same (150 readings are five minutes).
  QTest::qWait(500);
  QCOMPARE(s.notifier.Count(QStringLiteral("memory-early")), 1);
  // The second action opens the window.
  QVERIFY(s.notifier.action);
  s.notifier.action(QStringLiteral("memory-early"), QStringLiteral("memory-users"));
  QVERIFY(s.fixture.form().MemoryUsers_->Window());

  // With the window in front a warning is used up without a notice.
  Setup active;
  active.fixture.active = true;
  active.Write("proc/meminfo", "MemTotal: 8000000 kB\nMemAvailable: 400000 kB\n");
  active.Start();
  QTest::qWait(400);
  QCOMPARE(active.notifier.Count(QStringLiteral("memory-early")), 0);
}

void TestMemoryUsersWindow::killInAnAppScope() {
  Setup s;
  MemoryUsersMonitor& monitor = s.Start();
  QTest::qWait(200);  // the first readings only set where counting starts
  QCOMPARE(s.notifier.Count(QStringLiteral("memory-kill")), 0);
  s.Write("sys/fs/cgroup" + kSlice + "/app-gnome-org.example.Editor-77.scope/memory.events",
          "oom 1\noom_kill 1\n");
  s.Write("proc/vmstat", "oom_kill 6\n");  // one more than the scope: another process
  // The watch may read between the two writes: then the two kills come in two notices.
  QTRY_COMPARE(monitor.Kills().size(), 2u);
  QTest::qWait(100);
  QCOMPARE(monitor.Kills().size(), 2u);
  QVERIFY(s.notifier.Count(QStringLiteral("memory-kill")) >= 1);
  // One kill named from its scope, one the system counted beyond it; when the watch read
  // between the two writes they come in either order.
  QStringList names;
  for (const auto& kill : monitor.Kills()) names << kill.Name;
  names.sort();
  QCOMPARE(names, QStringList({QString(), QStringLiteral("Editor")}));
  QCOMPARE(s.notifier.shown.back().second.Summary, QStringLiteral("A program was stopped to free memory"));
  monitor.ShowWindow();
  QVERIFY(monitor.Window()->KillsList->text().contains(QStringLiteral("Editor")));
  QVERIFY(monitor.Window()->KillsList->text().contains(QStringLiteral("a process")));
}

void TestMemoryUsersWindow::settingsKeys() {
  Setup s;
  s.Write("unused", "");
  {
    QFile file(s.fixture.Folder() + QStringLiteral("options.ini"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[EarlyWarning]\nEnabled=0\nPressure=35\n");
  }
  MemoryUsersMonitor& monitor = s.Start();
  QCOMPARE(monitor.Settings.Enabled, false);
  QCOMPARE(monitor.Settings.PressurePercent, 35);
  QCOMPARE(monitor.Settings.AvailablePercent, 15);  // the default where the key is missing
  // The missing key is added at once, the others left as they were written.
  const IniFile atStart(s.fixture.Folder() + QStringLiteral("options.ini"));
  QCOMPARE(atStart.ReadInteger(QStringLiteral("EarlyWarning"), QStringLiteral("Available"), 0), 15);
  QCOMPARE(atStart.ReadInteger(QStringLiteral("EarlyWarning"), QStringLiteral("Pressure"), 0), 35);
  // Set in the window, kept in the file at the close.
  monitor.ShowWindow();
  monitor.Window()->EarlyWarning->setChecked(true);
  monitor.Window()->AvailableLimit->setValue(9);
  s.fixture.form().SaveSettings();
  const IniFile ini(s.fixture.Folder() + QStringLiteral("options.ini"));
  QCOMPARE(ini.ReadBool(QStringLiteral("EarlyWarning"), QStringLiteral("Enabled"), false), true);
  QCOMPARE(ini.ReadInteger(QStringLiteral("EarlyWarning"), QStringLiteral("Pressure"), 0), 35);
  QCOMPARE(ini.ReadInteger(QStringLiteral("EarlyWarning"), QStringLiteral("Available"), 0), 9);
  // The other keys stay where they were.
  QCOMPARE(ini.ReadInteger(QStringLiteral("Options"), QStringLiteral("Frequency"), 0), 1000);
}

QTEST_MAIN(TestMemoryUsersWindow)
#include "test_memory_users_window.moc"
