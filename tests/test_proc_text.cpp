// SPDX-License-Identifier: MIT
// The readers of the kernel's and the desktop's small texts about who uses the memory: what a
// well-formed file gives, and that a cut, garbled, empty or hostile one gives nothing wrong.
#include <QtTest>

#include "core/proc_text.h"

namespace {
using Counts = std::optional<uint64_t>;
// The value a counter parser is expected to give when a number in the text is too large for 64
// bits: the result saturates to it rather than wrapping or failing.
constexpr uint64_t kMax = UINT64_MAX;
}  // namespace

// Each private slot is a QtTest test function, run in declaration order by QTEST_GUILESS_MAIN
// without a GUI.
class TestProcText : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void smapsRollup();
  void statm();
  void keyedCounter();
  void cgroupToAppUnit();
  void pressure();
  void zramAndSwaps();
  void executableName();
  void desktopName();
};

void TestProcText::smapsRollup() {
  struct Case {
    const char* name;
    std::string text;
    // Braced as {RssKb, PssKb, SwapPssKb, Valid}, the order the "real" row shows: Rss 307328, Pss
    // 301123, and 2048 from the SwapPss line, while the plain "Swap: 0" line does not feed
    // SwapPssKb.
    SmapsRollup expected;
  };
  const std::string real =
      "55d0c1a4e000-7ffd5b9f2000 ---p 00000000 00:00 0                          [rollup]\n"
      "Rss:              307328 kB\nPss:              301123 kB\nPss_Anon:         300000 kB\n"
      "Shared_Clean:       4100 kB\nSwap:                  0 kB\nSwapPss:            2048 kB\n";
  // Valid follows a readable "Pss:" line alone. It is true with no swap line and with only Pss
  // present. It is false when Pss is missing or garbled, even if Rss was read, as the "garbled
  // value" row keeps Rss 3.
  const std::vector<Case> cases{
      {"real", real, {307328, 301123, 2048, true}},
      // Pss_Anon and the like start with "Pss" too; only "Pss:" counts.
      {"only Pss_Anon", "Pss_Anon: 5 kB\nPss_File: 6 kB\n", {0, 0, 0, false}},
      {"no swap line", "Rss: 10 kB\nPss: 7 kB", {10, 7, 0, true}},
      {"empty (kernel thread)", "", {0, 0, 0, false}},
      {"garbled value", "Pss: lots kB\nRss: 3 kB\n", {3, 0, 0, false}},
      {"saturates", "Pss: 99999999999999999999999 kB\n", {0, kMax, 0, true}},
      {"CR LF and tabs", "Rss:\t12 kB\r\nPss:\t11 kB\r\n", {12, 11, 0, true}},
  };
  // In the saturating row a 23-digit Pss is larger than UINT64_MAX, so PssKb is expected to be
  // kMax while Valid stays true.
  for (const Case& c : cases) {
    const SmapsRollup got = ParseSmapsRollup(c.text);
    // Fields are compared one by one, and the row's name is the failure message, so a failing row
    // is identified.
    QVERIFY2(got.Valid == c.expected.Valid && got.RssKb == c.expected.RssKb &&
                 got.PssKb == c.expected.PssKb && got.SwapPssKb == c.expected.SwapPssKb,
             c.name);
  }
}

void TestProcText::statm() {
  // The resident count is the second field: "1234 567 ..." gives 567. A single field, a non-digit
  // inside the second field, empty text or negative numbers give nullopt rather than a partial
  // value.
  const std::vector<std::pair<std::string, Counts>> cases{
      {"1234 567 89 1 0 300 0\n", 567},
      {"0 0 0 0 0 0 0", 0},
      {"1234", std::nullopt},       // cut short
      {"12 3x4 5", std::nullopt},   // garbled
      {"", std::nullopt},
      {"-1 -5 0", std::nullopt},
  };
  // QCOMPARE on std::optional checks presence as well as value, so the all-zero line's 0 differs
  // from nullopt.
  for (const auto& [text, expected] : cases) QCOMPARE(ParseStatmResidentPages(text), expected);
}

void TestProcText::keyedCounter() {
  // Keys come in two layouts, "name value" in the events text and "name: value kB" in the meminfo
  // text, so a key may be followed by a blank or by a colon.
  const std::string events = "low 0\nhigh 0\nmax 12\noom 3\noom_kill 2\noom_group_kill 1\n";
  const std::string meminfo = "MemTotal: 100 kB\nZswap:   2048 kB\nZswapped:    8192 kB\n";
  struct Case {
    std::string text;
    const char* key;
    Counts expected;
  };
  // A key matches only a whole first word. "oom" gives 3, not the oom_kill or oom_group_kill
  // counts. "Zswap" gives 2048, not Zswapped's 8192. "xoom_kill" does not match "oom_kill".
  const std::vector<Case> cases{
      {events, "oom_kill", 2},
      {events, "oom", 3},  // a key is a whole name, not a prefix of a longer one
      {events, "oom_group_kill", 1},
      {"low 0\nmax 1", "oom_kill", std::nullopt},  // missing
      {"oom_kill x", "oom_kill", std::nullopt},
      {"xoom_kill 5", "oom_kill", std::nullopt},  // must start the line
      {meminfo, "Zswap", 2048},
      {meminfo, "Zswapped", 8192},
      {"oom_kill 18446744073709551616000", "oom_kill", kMax},
      {"", "oom_kill", std::nullopt},
  };
  // The 23-digit oom_kill value is larger than UINT64_MAX and is expected to saturate to kMax.
  for (const Case& c : cases) QCOMPARE(ParseKeyedCounter(c.text, c.key), c.expected);
}

void TestProcText::cgroupToAppUnit() {
  const std::string slice = "/user.slice/user-1000.slice/user@1000.service/app.slice";
  // Only the "0::" line of cgroup v2 is taken. v1 lines such as "12:memory:/x" are skipped, and
  // text with no such line gives an empty path.
  QCOMPARE(ParseCgroupPath("12:memory:/x\n0::" + slice + "/app-firefox-1234.scope\n"),
           slice + "/app-firefox-1234.scope");
  QCOMPARE(ParseCgroupPath("4:memory:/a\n1:cpu:/\n"), std::string());  // cgroup v1 only
  QCOMPARE(ParseCgroupPath(""), std::string());
  // AppSliceOf gives the prefix ending in app.slice when the path lies under it, and an empty
  // string for a session scope or for a slice under system.slice.
  QCOMPARE(AppSliceOf(slice + "/app-x-1.scope"), slice);
  QCOMPARE(AppSliceOf("/user.slice/user-1000.slice/session-2.scope"), std::string());
  QCOMPARE(AppSliceOf("/system.slice/my-app.slice"), std::string());

  struct Case {
    std::string path;
    std::string unit;
    std::vector<std::string> ids;
  };
  // Unit is the path component right below the given slice. The first candidate drops "app-", the
  // unit suffix and the trailing "-<number>" part. The second candidate also drops the first
  // dash-separated word, so the first row yields two ids.
  const std::vector<Case> cases{
      {slice + "/app-gnome-firefox-1234.scope", "app-gnome-firefox-1234.scope",
       {"gnome-firefox", "firefox"}},
      {slice + "/app-flatpak-org.mozilla.firefox-4242.scope/sub",
       "app-flatpak-org.mozilla.firefox-4242.scope",
       {"flatpak-org.mozilla.firefox", "org.mozilla.firefox"}},
      // An escaped dash belongs to the id and is not a place to split.
      {slice + "/app-gnome-code\\x2durl\\x2dhandler-77.scope", "app-gnome-code\\x2durl\\x2dhandler-77.scope",
       {"gnome-code-url-handler", "code-url-handler"}},
      {slice + "/app-org.kde.konsole@a1b2.service", "app-org.kde.konsole@a1b2.service",
       {"org.kde.konsole"}},
      {slice + "/app-slack.service", "app-slack.service", {"slack"}},
      {slice + "/xdg-desktop-portal.service", "", {}},         // not an application unit
      {slice + "/app-org.gnome.Terminal.slice/vte-1.scope", "", {}},
      {slice + "/app-1234.scope", "", {}},                     // no id before the random part
      {slice, "", {}},
      {"/user.slice/user-1001.slice/user@1001.service/app.slice/app-x-1.scope", "", {}},  // another user
      {slice + "x/app-x-1.scope", "", {}},
  };
  // An "@" instance part and a ".service" suffix are cut even without a trailing number. \x2d
  // escapes decode to dashes inside the id and are not split points. No unit comes from names not
  // starting with "app-", a nested slice, an id that is only the number, another user's slice, or
  // a path that merely starts with the slice text.
  for (const Case& c : cases) {
    const AppUnit unit = AppUnitOf(c.path, slice);
    QCOMPARE(unit.Unit, c.unit);
    QCOMPARE(unit.DesktopIds, c.ids);
  }
  // However many dashes a hostile name has, the candidates stay few.
  std::string many = slice + "/app-";
  for (int i = 0; i < 100; ++i) many += "a-";
  // With 100 dashes in the name the candidate list is still at most 8, so its length does not
  // follow the dash count.
  QVERIFY(AppUnitOf(many + "1.scope", slice).DesktopIds.size() <= 8);
}

void TestProcText::pressure() {
  struct Case {
    std::string text;
    std::optional<double> some;
    std::optional<double> full;
  };
  // Only the avg10 figure right after "some" or "full" is read. It must parse as a number from 0
  // to 100, so text, negatives, nan and 250 are rejected. A line whose first field is avg60 gives
  // nullopt.
  const std::vector<Case> cases{
      {"some avg10=12.50 avg60=3.00 avg300=1.00 total=123\nfull avg10=4.25 avg60=1.00 avg300=0.00 total=45\n",
       12.5, 4.25},
      {"some avg10=0.00 avg60=0.00 avg300=0.00 total=0\n", 0.0, std::nullopt},  // older kernels: no full
      {"", std::nullopt, std::nullopt},                                          // PSI off
      {"some avg10=abc\nfull avg10=250.00\n", std::nullopt, std::nullopt},       // not a share
      {"some avg10=-1\n", std::nullopt, std::nullopt},
      {"some avg10=nan total=1\n", std::nullopt, std::nullopt},
      {"some avg60=5.00 avg10=7.00\n", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    const Pressure p = ParsePressure(c.text);
    // A missing full line leaves FullAvg10 empty while SomeAvg10 is 0.0, so zero pressure and no
    // data stay distinct.
    QCOMPARE(p.SomeAvg10, c.some);
    QCOMPARE(p.FullAvg10, c.full);
  }
}

void TestProcText::zramAndSwaps() {
  // Only the first three columns are asserted: original, compressed and total used bytes. The
  // later columns are present but not checked.
  const ZramStat z = ParseZramMmStat("  4096000  1024000  1200000        0  1300000       10        0        0\n");
  QVERIFY(z.Valid);
  QCOMPARE(z.OriginalBytes, 4096000u);
  QCOMPARE(z.CompressedBytes, 1024000u);
  QCOMPARE(z.MemUsedBytes, 1200000u);
  // Fewer than three numbers, or a non-number among them, makes the stat invalid.
  for (const char* bad : {"", "1 2", "1 x 3", "garbage"}) QVERIFY2(!ParseZramMmStat(bad).Valid, bad);

  // The header row is skipped and "\040" in a path decodes to a blank. The line without enough
  // fields and the one with "x" as its size are dropped, leaving three areas.
  const std::vector<SwapArea> areas = ParseSwaps(
      "Filename\t\t\t\tType\t\tSize\t\tUsed\t\tPriority\n"
      "/dev/vda3                               partition\t8388604\t\t1024\t\t-2\n"
      "/swap\\040file                          file\t\t1048572\t\t0\t\t-3\n"
      "/dev/zram0                              partition\t4194300\t\t512\t\t100\n"
      "broken line\n/dev/sdb1 partition x 0 -1\n");
  QCOMPARE(areas.size(), 3u);
  QCOMPARE(areas[0].Path, std::string("/dev/vda3"));
  // IsPartition follows the Type column: "partition" for the first and third areas, "file" for the
  // second.
  QVERIFY(areas[0].IsPartition);
  QCOMPARE(areas[0].UsedKb, 1024u);
  QCOMPARE(areas[1].Path, std::string("/swap file"));
  QVERIFY(!areas[1].IsPartition);
  QCOMPARE(areas[2].SizeKb, 4194300u);
  // A header alone means no swap in use and an empty list.
  QVERIFY(ParseSwaps("Filename Type Size Used Priority\n").empty());  // no swap
}

void TestProcText::executableName() {
  using namespace std::string_literals;
  // Rows are {cmdline, comm, expected}. The s suffix keeps the embedded '\0' separators in each
  // std::string, which a plain literal would cut at the first NUL.
  const std::vector<std::tuple<std::string, std::string, std::string>> cases{
      {"/usr/lib/firefox/firefox\0-contentproc\0-childID\0"s, "Web Content\n", "firefox"},
      {"/opt/google/chrome/chrome --type=renderer --lang=en"s, "chrome\n", "chrome"},
      {"python3\0script.py\0"s, "python3\n", "python3"},
      {""s, "kworker/0:1\n", "kworker/0:1"},  // no command line: the comm
      {""s, "", ""},
      {"/usr/bin/\0"s, "bash\n", "bash"},
      {"C:\\windows\\system32\\services.exe\0"s, "services.exe\n", "services.exe"},
      {std::string(5000, 'x'), "", std::string(64, 'x')},
  };
  // A command line rewritten with blanks is cut at its first blank. An empty command line, or one
  // whose first argument ends in '/', falls back to comm without its newline. A 5000-byte name is
  // cut to 64.
  for (const auto& [cmdline, comm, expected] : cases) QCOMPARE(ExecutableName(cmdline, comm), expected);
}

void TestProcText::desktopName() {
  const std::string file =
      "# comment\n[Desktop Entry]\nType=Application\nName[de]=Feuerfuchs\nName=Firefox Web Browser\n"
      "Name[ru]=Веб-браузер Firefox\nExec=firefox %u\n\n[Desktop Action new-window]\nName=New Window\n";
  // "en" has no Name[en] key, so the plain Name is used. "ru" picks Name[ru], and an empty locale
  // also gets the plain Name.
  QCOMPARE(DesktopEntryName(file, "en"), std::string("Firefox Web Browser"));
  QCOMPARE(DesktopEntryName(file, "ru"), std::string("Веб-браузер Firefox"));
  QCOMPARE(DesktopEntryName(file, ""), std::string("Firefox Web Browser"));
  // An action's name is not the application's; a file with no entry group names nothing.
  QCOMPARE(DesktopEntryName("[Desktop Action x]\nName=New\n[Desktop Entry]\nType=Application\n", "en"),
           std::string());
  // A Name key before any group header lies outside the Desktop Entry group and yields nothing.
  QCOMPARE(DesktopEntryName("Name=Loose\n", "en"), std::string());
  // The CR before LF is not part of the value.
  QCOMPARE(DesktopEntryName("[Desktop Entry]\r\nName=Code\r\n", "en"), std::string("Code"));
  // A 10000-byte Name is cut to 256 bytes.
  QCOMPARE(DesktopEntryName("[Desktop Entry]\nName=" + std::string(10000, 'n'), "en").size(), 256u);
}

QTEST_GUILESS_MAIN(TestProcText)
#include "test_proc_text.moc"
