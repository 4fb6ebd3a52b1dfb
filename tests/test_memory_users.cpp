// SPDX-License-Identifier: MIT
// Who uses the memory: processes grouped into applications on a small /proc and /sys tree of
// our own (app scopes named from desktop files, executables elsewhere, other users' processes
// by their resident size), the swap and pressure lines, the sizes in words, the early warning's
// rule and the out-of-memory kills.
#include <QtTest>

#include "core/memory_users.h"
#include "system/memory_users.h"

namespace {

const QString kSlice = QStringLiteral("/user.slice/user-1000.slice/user@1000.service/app.slice");

// A folder laid out like / for the parts the source reads.
class Tree {
 public:
  Tree() { QVERIFY(dir.isValid()); }
  void Write(const QString& path, const QByteArray& text) {
    const QString full = dir.path() + QLatin1Char('/') + path;
    QDir().mkpath(QFileInfo(full).path());
    QFile file(full);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
  }
  // A process; an empty rollup is one we may not read (another user's), given by statm alone.
  void Process(int pid, const QString& cgroup, const QByteArray& cmdline, int pssKb, int swapPssKb,
               int rssPages) {
    const QString p = QStringLiteral("proc/%1/").arg(pid);
    Write(p + QStringLiteral("cgroup"), "0::" + cgroup.toUtf8() + '\n');
    Write(p + QStringLiteral("cmdline"), cmdline);
    Write(p + QStringLiteral("comm"), cmdline.left(cmdline.indexOf('\0')) + '\n');
    Write(p + QStringLiteral("statm"), QByteArray("9999 ") + QByteArray::number(rssPages) + " 0 0 0 0 0\n");
    if (pssKb >= 0) {
      Write(p + QStringLiteral("smaps_rollup"),
            QStringLiteral("Rss: %1 kB\nPss: %2 kB\nSwapPss: %3 kB\n")
                .arg(rssPages * 4).arg(pssKb).arg(swapPssKb).toUtf8());
    }
  }
  QString Root() const { return dir.path(); }
  QString Apps() const { return dir.path() + QStringLiteral("/applications"); }
  QTemporaryDir dir;
};

constexpr uint64_t kMb = 1024 * 1024;

}  // namespace

class TestMemoryUsers : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void scanGroupsApplications();
  void largestRanksByResidentThenMeasures();
  void swapAndPressure_data();
  void swapAndPressure();
  void watchCountsKills();
  void sizeAndLargestTexts();
  void earlyWarningRule();
  void oomWatch();
};

void TestMemoryUsers::scanGroupsApplications() {
  Tree t;
  t.Write(QStringLiteral("proc/self/cgroup"), "0::" + kSlice.toUtf8() + "/app-kestrova-1.scope\n");
  t.Write(QStringLiteral("applications/firefox.desktop"),
          "[Desktop Entry]\nName=Firefox\nName[ru]=Огнелис\n");
  t.Write(QStringLiteral("applications/org.gnome.Terminal.desktop"), "[Desktop Entry]\nName=Terminal\n");
  // Firefox: three processes in one scope, one of them named differently.
  t.Process(100, kSlice + "/app-gnome-firefox-4321.scope", "/usr/lib/firefox/firefox\0", 1000 * 1024, 24 * 1024, 1);
  t.Process(101, kSlice + "/app-gnome-firefox-4321.scope", "/usr/lib/firefox/firefox\0-contentproc\0", 500 * 1024, 0, 1);
  t.Process(102, kSlice + "/app-gnome-firefox-4321.scope", "Web Content", 300 * 1024, 0, 1);
  // A scope without a desktop file: its processes go by executable, like those outside any scope.
  t.Process(200, kSlice + "/app-gnome-mytool-99.scope", "/usr/bin/python3\0tool.py\0", 200 * 1024, 0, 1);
  t.Process(201, QStringLiteral("/user.slice/user-1000.slice/session-2.scope"), "python3\0", 100 * 1024, 0, 1);
  t.Process(300, kSlice + "/app-org.gnome.Terminal.slice/vte-spawn-1.scope", "bash\0", 5 * 1024, 0, 1);
  // Another user's: unreadable rollup, counted by its resident pages (4 KB each) and marked.
  t.Process(400, QStringLiteral("/system.slice/postgresql.service"), "postgres\0", -1, 0, 25600);
  t.Process(401, QStringLiteral("/system.slice/postgresql.service"), "postgres\0", -1, 0, 25600);
  // Kernel threads and processes gone between the listing and the read are left out.
  t.Write(QStringLiteral("proc/2/cmdline"), "");
  t.Write(QStringLiteral("proc/2/statm"), "0 0 0 0 0 0 0\n");
  t.Write(QStringLiteral("proc/3/cgroup"), "");
  t.Write(QStringLiteral("proc/notapid/statm"), "1 1 1\n");

  const auto source = CreateMemoryUsersSource(t.Root(), {t.Apps()});
  const MemoryUsersReport report = source->Scan("en");
  QStringList rows;
  for (const ApplicationMemory& a : report.Applications) {
    rows << QStringLiteral("%1 %2 %3%4").arg(a.Name).arg(a.Bytes / kMb).arg(a.Processes).arg(a.Approximate ? " ~" : "");
  }
  const QStringList expected{QStringLiteral("Firefox 1824 3"), QStringLiteral("python3 300 2"),
                             QStringLiteral("postgres 200 2 ~"), QStringLiteral("bash 5 1")};
  QCOMPARE(rows, expected);
  QCOMPARE(report.Processes, 8);
  QCOMPARE(source->Scan("ru").Applications.front().Name, QStringLiteral("Огнелис"));
  QCOMPARE(source->UnitName("app-gnome-firefox-1.scope", "en"), QStringLiteral("Firefox"));
  QCOMPARE(source->UnitName("app-gnome-mytool-99.scope", "en"), QString());
  // A tree with nothing readable is an empty list, not a failure.
  QTemporaryDir empty;
  QVERIFY(CreateMemoryUsersSource(empty.path(), {empty.path()})->Scan("en").Applications.empty());
}

void TestMemoryUsers::largestRanksByResidentThenMeasures() {
  Tree t;
  // "shared" looks largest by RSS (shared pages counted in each), but holds little of its own;
  // measured, "big" and "mid" come first.
  for (int i = 0; i < 4; ++i) t.Process(10 + i, QStringLiteral("/"), "shared\0", 10 * 1024, 0, 100000);
  t.Process(20, QStringLiteral("/"), "big\0", 300 * 1024, 0, 80000);
  t.Process(21, QStringLiteral("/"), "mid\0", 120 * 1024, 10 * 1024, 40000);
  t.Process(22, QStringLiteral("/"), "small\0", 1024, 0, 300);
  t.Process(23, QStringLiteral("/"), "other\0", -1, 0, 30000);  // another user's: by RSS
  const auto source = CreateMemoryUsersSource(t.Root(), {t.Apps()});
  QStringList got;
  for (const ApplicationMemory& a : source->Largest(3, "en")) got << QStringLiteral("%1 %2").arg(a.Name).arg(a.Bytes / kMb);
  QCOMPARE(got, (QStringList{"big 300", "mid 130", "other 117"}));
  QVERIFY(source->Largest(0, "en").empty());
}

void TestMemoryUsers::swapAndPressure_data() {
  QTest::addColumn<QByteArray>("swaps");
  QTest::addColumn<QByteArray>("zswap");  // the module's "enabled" parameter
  QTest::addColumn<QByteArray>("pressure");
  QTest::addColumn<QString>("expected");  // kinds; stored, compressed, RAM in MB; pressure
  const QByteArray header = "Filename Type Size Used Priority\n";
  QTest::newRow("partition") << header + "/dev/vda3 partition 1048576 1024 -2\n" << QByteArray("N\n")
                             << QByteArray("some avg10=1.50 avg60=0 avg300=0 total=1\nfull avg10=0.50 avg60=0 avg300=0 total=1\n")
                             << "P;0/0/0;1.5/0.5";
  QTest::newRow("file, no PSI") << header + "/swapfile file 1048576 0 -2\n" << QByteArray() << QByteArray()
                                << "F;0/0/0;none";
  QTest::newRow("zram") << header + "/dev/zram0 partition 4194304 2048 100\n" << QByteArray("N\n")
                        << QByteArray("some avg10=0.00 avg60=0 avg300=0 total=0\n") << "Z;400/100/120;0/-";
  QTest::newRow("zswap before a partition") << header + "/dev/vda3 partition 1048576 1024 -2\n" << QByteArray("Y\n")
                                            << QByteArray() << "PW;40/10/10;none";
  QTest::newRow("no swap, garbled mm_stat") << header << QByteArray() << QByteArray("garbage") << ";0/0/0;none";
}

void TestMemoryUsers::swapAndPressure() {
  QFETCH(QByteArray, swaps);
  QFETCH(QByteArray, zswap);
  QFETCH(QByteArray, pressure);
  QFETCH(QString, expected);
  Tree t;
  t.Write(QStringLiteral("proc/swaps"), swaps);
  t.Write(QStringLiteral("proc/meminfo"),
          zswap.startsWith('Y') ? "MemTotal: 8000000 kB\nZswap: 10240 kB\nZswapped: 40960 kB\n"
                                : "MemTotal: 8000000 kB\nZswap: 0 kB\nZswapped: 0 kB\n");
  if (!zswap.isEmpty()) t.Write(QStringLiteral("sys/module/zswap/parameters/enabled"), zswap);
  t.Write(QStringLiteral("sys/block/zram0/mm_stat"), QByteArray::number(400 * kMb) + " " +
                                                         QByteArray::number(100 * kMb) + " " +
                                                         QByteArray::number(120 * kMb) + " 0 0 0 0 0\n");
  if (!pressure.isEmpty()) t.Write(QStringLiteral("proc/pressure/memory"), pressure);
  const MemoryUsersReport r = CreateMemoryUsersSource(t.Root(), {t.Apps()})->Scan("en");
  QString kinds;
  if (r.Swap.Partition) kinds += 'P';
  if (r.Swap.File) kinds += 'F';
  if (r.Swap.Zram) kinds += 'Z';
  if (r.Swap.Zswap) kinds += 'W';
  const QString figures = QStringLiteral("%1/%2/%3").arg(r.Swap.StoredBytes / kMb).arg(r.Swap.CompressedBytes / kMb).arg(r.Swap.RamBytes / kMb);
  auto share = [](std::optional<double> v) { return v ? QString::number(*v) : QStringLiteral("-"); };
  const QString psi = r.Pressure.Available ? share(r.Pressure.SomeAvg10) + '/' + share(r.Pressure.FullAvg10) : QStringLiteral("none");
  QCOMPARE(kinds + ';' + figures + ';' + psi, expected);
}

void TestMemoryUsers::watchCountsKills() {
  Tree t;
  t.Write(QStringLiteral("proc/self/cgroup"), "0::" + kSlice.toUtf8() + "/app-kestrova-1.scope\n");
  t.Write(QStringLiteral("proc/meminfo"), "MemTotal: 1000 kB\nMemAvailable: 100 kB\n");
  t.Write(QStringLiteral("proc/vmstat"), "nr_free_pages 5\noom_kill 7\n");
  t.Write(QStringLiteral("proc/pressure/memory"), "some avg10=33.00 avg60=0 avg300=0 total=0\n");
  t.Write(QStringLiteral("sys/fs/cgroup") + kSlice + QStringLiteral("/app-gnome-firefox-1.scope/memory.events"), "oom 1\noom_kill 2\n");
  t.Write(QStringLiteral("sys/fs/cgroup") + kSlice + QStringLiteral("/app-broken-2.scope/memory.events"), "oom_kill\n");
  t.Write(QStringLiteral("sys/fs/cgroup") + kSlice + QStringLiteral("/dbus.service/memory.events"), "oom_kill 5\n");
  const MemoryWatchReading r = CreateMemoryUsersSource(t.Root(), {t.Apps()})->Watch();
  QCOMPARE(r.TotalBytes, 1000u * 1024);
  QCOMPARE(r.AvailableBytes, 100u * 1024);
  QCOMPARE(r.Pressure.SomeAvg10, std::optional<double>(33.0));
  QCOMPARE(r.Oom.System, std::optional<uint64_t>(7));
  QCOMPARE(r.Oom.Units.size(), 1u);
  QCOMPARE(r.Oom.Units.at("app-gnome-firefox-1.scope"), 2u);
}

void TestMemoryUsers::sizeAndLargestTexts() {
  const std::vector<std::tuple<uint64_t, QString, QString>> sizes{
      {2254857830u, "2.1 GB", "2,1 ГБ"},
      {300 * kMb, "0.3 GB", "0,3 ГБ"},
      {40 * kMb, "40 MB", "40 МБ"},
      {0, "0 MB", "0 МБ"},
      {UINT64_MAX, QString::number(double(UINT64_MAX) / (1024.0 * 1024 * 1024), 'f', 1) + " GB", QString()},
  };
  for (const auto& [bytes, english, russian] : sizes) {
    QCOMPARE(SizeText(bytes, InterfaceLanguage::English), english);
    if (!russian.isEmpty()) QCOMPARE(SizeText(bytes, InterfaceLanguage::Russian), russian);
  }
  const std::vector<ApplicationMemory> apps{{"Firefox", "a", 2254857830u, 3, false},
                                            {"Code", "b", 1395864371u, 9, false},
                                            {"Slack", "c", 966367641u, 4, true}};
  QCOMPARE(LargestText(apps, InterfaceLanguage::English),
           QStringLiteral("Largest: Firefox 2.1 GB, Code 1.3 GB, Slack 0.9 GB"));
  QCOMPARE(LargestText({apps[2]}, InterfaceLanguage::Russian), QStringLiteral("Больше всех: Slack 0,9 ГБ"));
  QCOMPARE(LargestText({}, InterfaceLanguage::English), QString());
  QCOMPARE(LargestText({apps[0], {"bash", "d", 100 * 1024, 1, false}}, InterfaceLanguage::English),
           QStringLiteral("Largest: Firefox 2.1 GB"));
}

void TestMemoryUsers::earlyWarningRule() {
  // Each step: seconds, pressure (negative: none), available MB of 1000, whether it warns.
  struct Step {
    int second;
    double pressure;
    int available;
    const char* expected;  // "" none, "P" pressure, "A" available
  };
  const std::vector<std::pair<const char*, std::vector<Step>>> scenarios{
      {"pressure must last ten seconds", {{0, 30, 500, ""}, {5, 30, 500, ""}, {9, 40, 500, ""}, {10, 30, 500, "P"}}},
      {"a dip starts the ten seconds anew", {{0, 30, 500, ""}, {6, 5, 500, ""}, {8, 30, 500, ""}, {17, 30, 500, ""}, {18, 30, 500, "P"}}},
      {"no PSI: only the available share", {{0, -1, 500, ""}, {30, -1, 149, "A"}}},
      {"available warns at once, before pressure", {{0, 90, 100, "A"}}},
      {"once in five minutes", {{0, 0, 100, "A"}, {2, 0, 100, ""}, {299, 0, 98, ""}, {300, 0, 100, "A"}}},
      {"sooner when worse", {{0, 0, 140, "A"}, {60, 0, 100, ""}, {61, 0, 90, "A"}, {62, 0, 89, ""}}},
      {"pressure worse by twenty points", {{0, 25, 500, ""}, {10, 25, 500, "P"}, {20, 44, 500, ""}, {30, 46, 500, "P"}}},
  };
  for (const auto& [name, steps] : scenarios) {
    EarlyWarningRule rule;
    for (const Step& s : steps) {
      const std::optional<double> pressure = s.pressure < 0 ? std::nullopt : std::optional<double>(s.pressure);
      const auto w = rule.Feed(s.second * 1000LL, pressure, uint64_t(s.available) * kMb, 1000 * kMb, {});
      const QString got = !w ? "" : w->Why == EarlyWarning::Cause::Pressure ? "P" : "A";
      QVERIFY2(got == QLatin1String(s.expected), qPrintable(QStringLiteral("%1 at %2 s: got '%3'").arg(name).arg(s.second).arg(got)));
    }
  }
  // Switched off, or a part set to 0, it stays quiet.
  EarlyWarningRule rule;
  for (int s = 0; s < 30; ++s) QVERIFY(!rule.Feed(s * 1000, 99.0, 1, 1000, {false, 20, 15}));
  for (int s = 30; s < 60; ++s) QVERIFY(!rule.Feed(s * 1000, 99.0, 1, 1000, {true, 0, 0}));
  QVERIFY(!rule.Feed(61000, std::nullopt, 0, 0, {}));  // nothing read
  // Where the system says memory is low, that is the available part's warning, with its share.
  EarlyWarningRule low;
  QVERIFY(!low.Feed(0, std::nullopt, 300, 1000, {}, false));
  const auto said = low.Feed(1000, std::nullopt, 300, 1000, {}, true);
  QVERIFY(said && said->Why == EarlyWarning::Cause::Available && said->Value == 30.0);
  QVERIFY(!low.Feed(2000, std::nullopt, 300, 1000, {false, 20, 15}, true));  // switched off
}

void TestMemoryUsers::oomWatch() {
  OomWatch watch;
  const std::string ff = "app-firefox-1.scope";
  const std::string code = "app-code-2.scope";
  struct Step {
    std::map<std::string, uint64_t> units;
    std::optional<uint64_t> system;
    std::vector<std::string> expected;
  };
  const std::vector<Step> steps{
      {{{ff, 3}}, 10, {}},                        // the first read only starts counting
      {{{ff, 3}}, 10, {}},
      {{{ff, 4}, {code, 1}}, 11, {ff}},           // a unit seen first now has no earlier count
      {{{ff, 4}, {code, 3}}, 14, {code, code, ""}},  // one more than the units counted
      {{{ff, 4}}, 15, {""}},                      // its scope gone with the killed process
      {{{ff, 0}}, 3, {}},                         // counters that went back (a new cgroup) are no kills
      {{{ff, 1}}, std::nullopt, {ff}},
  };
  for (size_t i = 0; i < steps.size(); ++i) {
    QCOMPARE(watch.Feed({steps[i].units, steps[i].system}), steps[i].expected);
  }
  // A kill read in its unit before the system's counter shows it is not told twice.
  OomWatch split;
  split.Feed({{{ff, 0}}, 5});
  QCOMPARE(split.Feed({{{ff, 1}}, 5}), std::vector<std::string>{ff});
  QCOMPARE(split.Feed({{{ff, 1}}, 7}), std::vector<std::string>{""});
  QCOMPARE(split.Feed({{{ff, 1}}, 7}), std::vector<std::string>{});
  // A storm is told in short.
  OomWatch storm;
  storm.Feed({{}, 0});
  QCOMPARE(storm.Feed({{}, 1000000}).size(), 16u);
}

QTEST_GUILESS_MAIN(TestMemoryUsers)
#include "test_memory_users.moc"
