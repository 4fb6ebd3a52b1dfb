// SPDX-License-Identifier: MIT
// The settings file through the main window: what a start reads and creates, what a close
// writes, and a start where no settings file can be written at all.
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QtTest>

#include "core/ini_file.h"
#include "forms/error_box.h"
#include "support/fixtures.h"

namespace {

using KeyValues = QMap<QString, QString>;

// The name is appended to the compile-time KESTROVA_TEST_DATA settings folder as given, with no
// check here that the file exists.
QString DataPath(const QString& name) {
  return QStringLiteral(KESTROVA_TEST_DATA "/settings/") + name;
}

// A fixture file with "@FOLDER@" standing for the folder the test runs in.
QByteArray Fixture(const QString& name, const QString& folder) {
  QFile file(DataPath(name));
  // A missing fixture gives a marker text instead of failing at once, so the comparison that uses
  // it fails and prints the fixture's name.
  if (!file.open(QIODevice::ReadOnly)) return "<missing fixture " + name.toUtf8() + ">";
  return file.readAll().replace("@FOLDER@", folder.toUtf8());
}

QByteArray ReadAll(const QString& path) {
  QFile file(path);
  // An unreadable or absent file gives a marker, not empty bytes, so it never equals an empty file
  // that a test expects. When no fixture is written, "before" holds this marker.
  if (!file.open(QIODevice::ReadOnly)) return "<unreadable>";
  return file.readAll();
}

bool WriteAll(const QString& path, const QByteArray& content) {
  QFile file(path);
  // Success needs both the open and a complete write, so a short write counts as failure. Truncate
  // makes shorter content fully replace a longer file.
  return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
         file.write(content) == content.size();
}

// The sixteen settings as the window holds them, and the language actually in force.
KeyValues StateOf(TMainForm& f) {
  // Booleans become "1" or "0" and integers become decimal, the form a save writes, so this map
  // can be compared key by key with values read back from the file.
  auto b = [](bool value) { return value ? QStringLiteral("1") : QStringLiteral("0"); };
  auto n = [](int value) { return QString::number(value); };
  // The first sixteen names are "Section.Key" names from the file. "in force" is English only on
  // an exact caption match, Russian on a caption prefix, and "none" otherwise. "in force" and
  // "window on top" have no dot, so the file comparisons skip them.
  return {
      {"View.PhysMemory", b(f.PhysMemory->isChecked())},
      {"View.PageMemory", b(f.PageFile->isChecked())},
      {"View.VirtualMemory", b(f.VirtualMemory->isChecked())},
      {"Options.PhysMemory", n(f.Config.Limit[MemoryKind::Physical])},
      {"Options.PageMemory", n(f.Config.Limit[MemoryKind::PageFile])},
      {"Options.VirtualMemory", n(f.Config.Limit[MemoryKind::Virtual])},
      {"Options.Frequency", n(f.Config.Frequency)},
      {"Options.Sound", b(f.Config.Sound)},
      {"Options.CropUp", b(f.Config.BringBack)},
      {"Options.StayOnTop", b(f.Config.StayOnTop)},
      {"Options.ColorNormal", n(f.Config.ColorNormal)},
      {"Options.ColorWarning", n(f.Config.ColorWarning)},
      {"Options.ColorPlay", n(f.Config.ColorPlay)},
      {"Options.PathSound", f.Config.SoundPath},
      {"Language.English", b(f.English->isChecked())},
      {"Language.Russian", b(f.Russian->isChecked())},
      {"in force",
       f.Kinds[MemoryKind::Physical].CaptionText == QStringLiteral("Phys Memory Used - ")
           ? "English"
       : f.Kinds[MemoryKind::Physical].CaptionText.startsWith(QStringLiteral("Занято")) ? "Russian"
                                                                                        : "none"},
      {"window on top", b(f.windowFlags().testFlag(Qt::WindowStaysOnTopHint))},
  };
}

KeyValues Defaults(const QString& folder) {
  // This is the state of a start that read nothing. The default sound path lies in the given
  // folder, which is why callers pass the fixture's folder and not the settings folder.
  return {
      {"View.PhysMemory", "1"},         {"View.PageMemory", "1"},
      {"View.VirtualMemory", "1"},      {"Options.PhysMemory", "0"},
      {"Options.PageMemory", "0"},      {"Options.VirtualMemory", "0"},
      {"Options.Frequency", "1000"},    {"Options.Sound", "1"},
      {"Options.CropUp", "1"},          {"Options.StayOnTop", "1"},
      {"Options.ColorNormal", "65535"}, {"Options.ColorWarning", "255"},
      {"Options.ColorPlay", "4259584"}, {"Options.PathSound", folder + "sound.wav"},
      {"Language.English", "1"},        {"Language.Russian", "0"},
      {"in force", "English"},          {"window on top", "1"},
  };
}

// A complete file whose every value is already written as a save writes it, so a close that
// changed nothing leaves it byte for byte.
QByteArray SavedForm(const QByteArray& pathSound) {
  // PageMemory, Frequency and the language differ from the defaults, so a file that was read can
  // be told from a fall back to defaults. For example, Frequency is 250 when the file is taken and
  // 1000 when it is refused.
  return "[View]\nPhysMemory=1\nPageMemory=0\nVirtualMemory=1\n[Options]\nPhysMemory=0\n"
         "PageMemory=0\nVirtualMemory=0\nFrequency=250\nSound=1\nCropUp=1\nStayOnTop=1\n"
         "ColorNormal=65535\nColorWarning=255\nColorPlay=4259584\nPathSound=" +
         pathSound + "\n[Language]\nEnglish=0\nRussian=1\n";
}

// Catches what would go to the standard error box.
class ErrorBoxCatcher {
 public:
  // The handler appends messages in order, so tests can both count them and check which one came
  // first.
  ErrorBoxCatcher() {
    SetErrorBoxHandler([this](const QString& message) { messages.push_back(message); });
  }
  // The handler captures this catcher's pointer, so it is replaced before the catcher is
  // destroyed.
  ~ErrorBoxCatcher() { SetErrorBoxHandler(nullptr); }
  QStringList messages;
};

// Gives a locked folder its permissions back, so the temporary folder can be removed.
struct UnlockOnExit {
  ~UnlockOnExit() {
    // An empty folder means nothing was locked. Only the read-only-folder row of
    // noWritableSettingsFile sets one.
    if (!folder.isEmpty()) {
      QFile::setPermissions(
          folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
  }
  // This is set only after mkdir succeeds and before write permission is removed. Because it is
  // declared after the fixture, it is destroyed first, and the folder is writable again before the
  // fixture ends.
  QString folder;
};

}  // namespace

// Each slot drives a real main window through MainFormFixture and checks the options.ini that it
// reads and writes. Each _data slot feeds rows to the slot that follows it.
class TestSettings : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void startAndClose_data();
  void startAndClose();
  void hiddenPanelIsSavedAndStaysHidden();
  void noWritableSettingsFile_data();
  void noWritableSettingsFile();
  void stayOnTopChangeKeepsTheWindowShown();
  void filesFromOtherEditors_data();
  void filesFromOtherEditors();
  void saveThatWouldPassTheReadLimitIsRefused();
  void handEditsWhileRunningSurvive_data();
  void handEditsWhileRunningSurvive();
};

void TestSettings::startAndClose_data() {
  QTest::addColumn<QString>("fixture");     // empty: no options.ini at start
  QTest::addColumn<KeyValues>("changed");   // what differs from the defaults
  QTest::addColumn<QString>("afterStart");  // the file after the start; empty: unchanged
  QTest::addColumn<QString>("afterClose");  // the file after closing; empty: not compared
  const KeyValues russian{
      {"Language.English", "0"}, {"Language.Russian", "1"}, {"in force", "Russian"}};
  // With no file, the start itself writes the defaults, so the file after the start is compared
  // with default.ini.
  QTest::newRow("no file: created with the defaults") << QString() << KeyValues() << "default.ini"
                                                      << "default.ini";
  // An empty afterStart means the start must leave the bytes exactly as they were. The close then
  // writes every key.
  QTest::newRow("empty file: untouched at start, completed at close")
      << "empty.ini" << KeyValues() << ""
      << "default.ini";
  // When both flags are equal, 0/0 falls to Russian and 1/1 falls to English, so exactly one
  // language ends up checked either way.
  QTest::newRow("English and Russian both 0: Russian") << "both_false.ini" << russian << ""
                                                       << "";
  QTest::newRow("English and Russian both 1: English") << "both_true.ini" << KeyValues() << ""
                                                       << "";
  QTest::newRow("StayOnTop 0") << "stay_on_top_off.ini"
                               << KeyValues{{"Options.StayOnTop", "0"}, {"window on top", "0"}}
                               << ""
                               << "";
  // This row and the Sound rows below expect the default state after the read, so these spellings
  // are not taken as other values.
  QTest::newRow("Frequency in hexadecimal") << "frequency_hex.ini" << KeyValues() << ""
                                            << "";
  QTest::newRow("Frequency in letters") << "frequency_letters.ini" << KeyValues() << ""
                                        << "";
  QTest::newRow("Sound 2") << "sound_two.ini" << KeyValues() << ""
                           << "";
  QTest::newRow("Sound in letters") << "sound_letters.ini" << KeyValues() << ""
                                    << "";
  // An empty PathSound stays empty rather than being replaced by the default path.
  QTest::newRow("PathSound empty")
      << "path_sound_empty.ini" << KeyValues{{"Options.PathSound", ""}} << ""
      << "";
  // Section and key names in mixed case are still matched, and the close writes the file expected
  // in other_case.saved.ini.
  QTest::newRow("names in other letter case")
      << "other_case.ini" << KeyValues{{"View.PhysMemory", "0"},
                                       {"Options.Frequency", "250"},
                                       {"Options.PathSound", "/srv/a.wav"},
                                       {"Language.English", "0"},
                                       {"Language.Russian", "1"},
                                       {"in force", "Russian"}}
      << ""
      << "other_case.saved.ini";
  // Here afterClose is the input fixture itself, so the close must leave the file byte for byte.
  QTest::newRow("comments, unknown keys and sections survive byte for byte")
      << "hand_edited.ini" << KeyValues() << ""
      << "hand_edited.ini";
  // The close is compared with crlf.saved.ini, so any line ends and unchanged bytes that differ
  // from it fail the row.
  QTest::newRow("CR LF file keeps its line ends") << "crlf.ini"
                                                  << KeyValues{{"Options.Frequency", "500"},
                                                               {"Language.English", "0"},
                                                               {"Language.Russian", "1"},
                                                               {"in force", "Russian"}}
                                                  << ""
                                                  << "crlf.saved.ini";
  // Each key gets its own value, including a negative limit, INT_MAX and a non-ASCII path, so two
  // keys read into one field would show. StayOnTop 0 must also clear the window flag.
  QTest::newRow("every key read into its own field")
      << "all_changed.ini"
      << KeyValues{{"View.PhysMemory", "0"},
                   {"View.VirtualMemory", "0"},
                   {"Options.PhysMemory", "900"},
                   {"Options.PageMemory", "-5"},
                   {"Options.VirtualMemory", "2147483647"},
                   {"Options.Frequency", "50"},
                   {"Options.Sound", "0"},
                   {"Options.CropUp", "0"},
                   {"Options.StayOnTop", "0"},
                   {"Options.ColorNormal", "16711680"},
                   {"Options.ColorWarning", "65280"},
                   {"Options.ColorPlay", "-1"},
                   {"Options.PathSound", QStringLiteral("/home/пользователь/звук.wav")},
                   {"window on top", "0"}}
      << ""
      << "";
}

void TestSettings::startAndClose() {
  QFETCH(QString, fixture);
  QFETCH(KeyValues, changed);
  QFETCH(QString, afterStart);
  QFETCH(QString, afterClose);
  ErrorBoxCatcher errors;
  MainFormFixture fx;
  const QString folder = fx.Folder();
  const QString path = folder + QStringLiteral("options.ini");
  if (!fixture.isEmpty()) QVERIFY(WriteAll(path, Fixture(fixture, folder)));
  const QByteArray before = ReadAll(path);

  TMainForm& form = fx.Create();
  // The settings path is expected to be options.ini inside the fixture's folder.
  QCOMPARE(form.SettingsPath, path);
  KeyValues expected = Defaults(folder);
  // Row values override the defaults key by key. For example, the russian set turns
  // Language.English to 0 and Language.Russian to 1, and it sets "in force" to Russian.
  for (auto it = changed.cbegin(); it != changed.cend(); ++it) expected[it.key()] = it.value();
  const KeyValues state = StateOf(form);
  QCOMPARE(state, expected);
  // Exactly one language is checked, whatever the file said.
  QVERIFY(form.English->isChecked() != form.Russian->isChecked());
  QCOMPARE(ReadAll(path), afterStart.isEmpty() ? before : Fixture(afterStart, folder));

  form.close();
  // A close in these rows must report nothing.
  QCOMPARE(errors.messages, QStringList());
  const QByteArray saved = ReadAll(path);
  // Rows with an empty afterClose skip the byte comparison but still get the key-by-key check
  // below.
  if (!afterClose.isEmpty()) QCOMPARE(saved, Fixture(afterClose, folder));
  // Whatever the spelling in the file, the saved values are the state's.
  const IniFile ini = IniFile::FromContent(saved);
  for (auto it = state.cbegin(); it != state.cend(); ++it) {
    const QStringList name = it.key().split(QLatin1Char('.'));
    // Names without a section, such as "in force", split into one part and are not in the file.
    if (name.size() != 2) continue;
    // A missing key reads as <missing> and fails, so every one of the sixteen keys must have been
    // written.
    QCOMPARE(ini.ReadString(name[0], name[1], QStringLiteral("<missing>")), it.value());
  }
}

void TestSettings::hiddenPanelIsSavedAndStaysHidden() {
  ErrorBoxCatcher errors;
  MainFormFixture fx;
  const QString path = fx.Folder() + QStringLiteral("options.ini");
  TMainForm& form = fx.Create();
  // LastSlot starts at 2 with the defaults, and it is expected to be 1 once the page file panel is
  // hidden at the next start.
  QCOMPARE(form.LastSlot, 2);
  // The click handler is called directly without showing the window, and it unchecks PageFile.
  form.PageFileClick();
  QVERIFY(!form.PageFile->isChecked());
  form.close();
  QCOMPARE(errors.messages, QStringList());
  // Only the View section is checked, and it must open the newly created file.
  QVERIFY(ReadAll(path).startsWith("[View]\nPhysMemory=1\nPageMemory=0\nVirtualMemory=1\n"));

  // Destroy and then Create starts a new window on the same folder, so the second start reads what
  // the close wrote.
  fx.Destroy();
  TMainForm& again = fx.Create();
  QVERIFY(!again.PageFile->isChecked());
  QVERIFY(!again.Kinds[MemoryKind::PageFile].Shown);
  QCOMPARE(again.LastSlot, 1);
  QCOMPARE(again.height(), 44 + 160 * 2);
}

void TestSettings::noWritableSettingsFile_data() {
  QTest::addColumn<QString>("situation");
  // A plain file sits where the settings folder should be, so nothing can be created under it.
  QTest::newRow("settings folder is a file") << "folder is a file";
  QTest::newRow("settings folder without write permission") << "read-only folder";
  // The file exists but is empty and read-only, so the start runs on the defaults and the save
  // fails.
  QTest::newRow("read-only empty settings file") << "read-only file";
}

// The program starts with every default and samples every second; the failed save is
// reported in the standard error box and nothing on disk changes.
void TestSettings::noWritableSettingsFile() {
  QFETCH(QString, situation);
  ErrorBoxCatcher errors;
  MainFormFixture fx;
  UnlockOnExit unlock;
  // This is a copy. fx.Folder() keeps the fixture's folder, which Defaults still needs because the
  // default sound path does not follow SettingsFolder.
  QString folder = fx.Folder();
  if (situation == "folder is a file") {
    QVERIFY(WriteAll(folder + "blocker", "x"));
    // The trailing slash is needed because later paths are built by appending file names.
    folder += QStringLiteral("blocker/");
  } else if (situation == "read-only folder") {
    if (geteuid() == 0) QSKIP("permissions do not bind root");
    folder += QStringLiteral("locked/");
    QVERIFY(QDir().mkdir(folder));
    unlock.folder = folder;
    // Read and execute without write, so no file can be created inside.
    QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
  } else {
    QVERIFY(WriteAll(folder + "options.ini", QByteArray()));
    QVERIFY(QFile::setPermissions(folder + "options.ini", QFileDevice::ReadOwner));
  }
  // The window's settings folder is set before the window exists, so the start uses the blocked
  // place.
  fx.services.Paths.SettingsFolder = folder;
  const QString path = folder + QStringLiteral("options.ini");
  // Only the read-only-file row has a settings file beforehand.
  const bool existed = QFile::exists(path);

  TMainForm& form = fx.Create();
  QCOMPARE(errors.messages, QStringList());  // a start reports nothing
  QCOMPARE(StateOf(form), Defaults(fx.Folder()));
  // Sampling still runs at the default 1000 ms, and the memory source is expected to be read again
  // within 3 s.
  QCOMPARE(form.TimerScroll->interval(), 1000);
  QVERIFY(form.TimerScroll->isActive());
  const int reads = fx.memory.reads;
  QTRY_VERIFY_WITH_TIMEOUT(fx.memory.reads > reads, 3000);

  form.close();
  // There must be exactly one message, from the failed save at close, and it must name
  // options.ini.
  QCOMPARE(errors.messages.size(), 1);
  QVERIFY2(errors.messages[0].contains(QStringLiteral("options.ini")),
           qPrintable(errors.messages[0]));
  // No file is created, and an existing file stays empty. If the file became unreadable, ReadAll's
  // marker would fail this check.
  QCOMPARE(QFile::exists(path), existed);
  if (existed) QCOMPARE(ReadAll(path), QByteArray());
}

void TestSettings::stayOnTopChangeKeepsTheWindowShown() {
  MainFormFixture fx;
  TMainForm& form = fx.Create();
  // The defaults put the window on top.
  QVERIFY(form.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  const QPoint position = form.pos();
  form.Config.StayOnTop = false;
  // Changing window flags hides a shown Qt widget, so visibility and position are checked after
  // the flag is applied.
  form.ApplyStayOnTop();
  QVERIFY(!form.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  QVERIFY(form.isVisible());
  QCOMPARE(form.pos(), position);
  // The frameless hint must survive the change of the on-top flag.
  QVERIFY(form.windowFlags().testFlag(Qt::FramelessWindowHint));
  // A window hidden to the tray stays hidden.
  form.hide();
  form.Config.StayOnTop = true;
  form.ApplyStayOnTop();
  QVERIFY(form.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  QVERIFY(!form.isVisible());
}

void TestSettings::filesFromOtherEditors_data() {
  QTest::addColumn<QByteArray>("content");
  QTest::addColumn<int>("frequency");      // as read
  QTest::addColumn<QString>("startError");  // in the message at start; empty: no message
  const QByteArray saved = SavedForm("/srv/a.wav");
  // The whole saved form is encoded as UTF-16, with or without a byte order mark, to produce files
  // that the reader refuses.
  auto utf16 = [&](QStringConverter::Encoding encoding, bool mark) {
    QStringEncoder encoder(encoding, mark ? QStringConverter::Flag::WriteBom
                                          : QStringConverter::Flag::Default);
    return QByteArray(encoder(QString::fromUtf8(saved)));
  };
  // Lone CR line ends are still read, and Frequency 250 shows that the file was taken.
  QTest::newRow("CR line ends") << QByteArray(saved).replace('\n', '\r') << 250 << QString();
  // Bytes in PathSound that are not valid UTF-8 must not stop the read, and the close must keep
  // them unchanged.
  QTest::newRow("a sound path that is not UTF-8")
      << SavedForm("/srv/b\xE9r\xFF.wav") << 250 << QString();
  QTest::newRow("UTF-16 with a mark") << utf16(QStringConverter::Utf16LE, true) << 1000
                                      << "UTF-16";
  QTest::newRow("UTF-16 big-endian without a mark") << utf16(QStringConverter::Utf16BE, false)
                                                    << 1000 << "UTF-16";
  // The comment line alone is kMaxFileSize bytes, so the file passes the limit by the saved form's
  // size plus two.
  QTest::newRow("larger than 1 MiB")
      << saved + ';' + QByteArray(IniFile::kMaxFileSize, 'x') + '\n' << 1000 << "1 MiB";
}

// What the reader takes is read, and a close keeps every byte the program did not change; what
// it refuses is said at start, runs on the defaults, and is never written over.
void TestSettings::filesFromOtherEditors() {
  QFETCH(QByteArray, content);
  QFETCH(int, frequency);
  QFETCH(QString, startError);
  ErrorBoxCatcher errors;
  MainFormFixture fx;
  const QString path = fx.Folder() + QStringLiteral("options.ini");
  QVERIFY(WriteAll(path, content));
  TMainForm& form = fx.Create();
  // Frequency shows whether the file was read (250) or refused (1000, the default).
  QCOMPARE(form.Config.Frequency, frequency);
  // SavedForm selects Russian, so English is unchecked only when the file was read. A refused file
  // leaves the default English checked.
  QCOMPARE(form.English->isChecked(), startError.isEmpty() ? false : true);
  // Neither a read nor a refusal writes anything at start.
  QCOMPARE(ReadAll(path), content);
  if (startError.isEmpty()) {
    // A short wait lets any message queued during the start arrive before the test checks that
    // there is none.
    QTest::qWait(50);
    QCOMPARE(errors.messages, QStringList());
  } else {
    QTRY_COMPARE(errors.messages.size(), 1);  // at start, before any close
    QVERIFY2(errors.messages[0].contains(path) && errors.messages[0].contains(startError),
             qPrintable(errors.messages[0]));
  }
  form.close();
  QCOMPARE(errors.messages.size(), startError.isEmpty() ? 0 : 2);  // the refused save, too
  // For a file that was read, nothing changed and nothing is rewritten. For a refused one, the
  // save is refused. Either way, the bytes stay as written.
  QCOMPARE(ReadAll(path), content);
}

// The limit that a start reads is the limit a save writes: a save that would pass it is
// refused and said, and the file keeps what the next start can read.
void TestSettings::saveThatWouldPassTheReadLimitIsRefused() {
  ErrorBoxCatcher errors;
  MainFormFixture fx;
  const QString path = fx.Folder() + QStringLiteral("options.ini");
  QByteArray content = SavedForm("/srv/a.wav") + ';';
  // The file ends 9 bytes under kMaxFileSize (10 under, plus the newline), so the start reads it.
  content += QByteArray(IniFile::kMaxFileSize - content.size() - 10, 'x') + '\n';
  QVERIFY(WriteAll(path, content));
  TMainForm& form = fx.Create();
  QCOMPARE(form.Config.Frequency, 250);
  // This path is 36 bytes longer than /srv/a.wav, so a save would pass the limit.
  form.Config.SoundPath = QStringLiteral("/srv/a-much-longer-name-of-a-warning-sound.wav");
  form.close();
  QCOMPARE(errors.messages.size(), 1);
  QVERIFY2(errors.messages[0].contains(QStringLiteral("1 MiB")), qPrintable(errors.messages[0]));
  // The refused save leaves the file exactly as it was.
  QCOMPARE(ReadAll(path), content);

  fx.Destroy();
  // A new start reads the old file within the limit and adds no message, so the count stays at
  // one.
  TMainForm& again = fx.Create();
  QCOMPARE(again.Config.Frequency, 250);
  QCOMPARE(again.Config.SoundPath, QStringLiteral("/srv/a.wav"));
  QTest::qWait(50);
  QCOMPARE(errors.messages.size(), 1);
}

void TestSettings::handEditsWhileRunningSurvive_data() {
  QTest::addColumn<QByteArray>("from");     // the hand edit, made while the window runs:
  QTest::addColumn<QByteArray>("to");       // these bytes of the file replaced
  QTest::addColumn<QString>("change");      // what the program changes after that
  QTest::addColumn<KeyValues>("expected");  // keys of the file after two saves and the close
  // Each row replaces bytes in the file that the start just wrote with the defaults, so "from"
  // must appear in that file as a save writes it.
  QTest::newRow("an untouched key keeps the hand edit")
      << QByteArray("Frequency=1000") << QByteArray("Frequency=500") << "nothing"
      << KeyValues{{"Options.Frequency", "500"}, {"Options.Sound", "1"}};
  QTest::newRow("the hand edit survives a change to another key")
      << QByteArray("Frequency=1000") << QByteArray("Frequency=500") << "sound off"
      << KeyValues{{"Options.Frequency", "500"}, {"Options.Sound", "0"}};
  // An empty PathSound is added by hand, then the program turns Sound off, and only Sound is
  // checked.
  QTest::newRow("a key the program changed takes the program's value")
      << QByteArray("Sound=1") << QByteArray("Sound=1\nPathSound=") << "sound off"
      << KeyValues{{"Options.Sound", "0"}};
  // The [Options] prefix makes "from" match only the Options section's PhysMemory. The program's
  // 900 wins over the hand-written 77.
  QTest::newRow("the same key changed by hand and by the program: the program's")
      << QByteArray("[Options]\nPhysMemory=0") << QByteArray("[Options]\nPhysMemory=77")
      << "limit 900" << KeyValues{{"Options.PhysMemory", "900"}};
  // The StayOnTop line is removed entirely, and a later save is expected to put it back with 1.
  QTest::newRow("a key taken out by hand is written again")
      << QByteArray("StayOnTop=1\n") << QByteArray() << "nothing"
      << KeyValues{{"Options.StayOnTop", "1"}};
  QTest::newRow("the language switched by hand stays switched")
      << QByteArray("English=1\nRussian=0") << QByteArray("English=0\nRussian=1") << "nothing"
      << KeyValues{{"Language.English", "0"}, {"Language.Russian", "1"}};
  // Including [Options] picks the View section's VirtualMemory line. The window then hides the
  // page panel, and both View keys must end up 0.
  QTest::newRow("a View change in the window is written over a hand edit of another view")
      << QByteArray("VirtualMemory=1\n[Options]") << QByteArray("VirtualMemory=0\n[Options]")
      << "hide page" << KeyValues{{"View.PageMemory", "0"}, {"View.VirtualMemory", "0"}};
}

// A save writes what the program changed since it read the file; what someone else wrote in
// the meantime to the other keys stays, at every later save too.
void TestSettings::handEditsWhileRunningSurvive() {
  QFETCH(QByteArray, from);
  QFETCH(QByteArray, to);
  QFETCH(QString, change);
  QFETCH(KeyValues, expected);
  ErrorBoxCatcher errors;
  MainFormFixture fx;
  const QString path = fx.Folder() + QStringLiteral("options.ini");
  TMainForm& form = fx.Create();
  // No file existed before, so this is the file the start created with the defaults.
  QByteArray content = ReadAll(path);
  QVERIFY(content.contains(from));
  // replace changes every occurrence in place, and the changed bytes are written back.
  QVERIFY(WriteAll(path, content.replace(from, to)));

  if (change == "sound off") form.Config.Sound = false;
  if (change == "limit 900") form.Config.Limit[MemoryKind::Physical] = 900;
  if (change == "hide page") form.PageFileClick();
  // Two saves in a row check that a hand edit kept by the first save is still kept by the second.
  form.SaveSettings();
  form.SaveSettings();
  // The close saves once more, and none of the three saves may report an error.
  form.close();
  QCOMPARE(errors.messages, QStringList());
  // This time the file is read from disk by its path, not parsed from bytes as in startAndClose.
  const IniFile ini(path);
  for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
    const QStringList name = it.key().split(QLatin1Char('.'));
    QCOMPARE(ini.ReadString(name[0], name[1], QStringLiteral("<missing>")), it.value());
  }
}

// QTEST_MAIN creates a full application, which the window tests need, unlike the GUI-less main of
// the session tests.
QTEST_MAIN(TestSettings)
#include "test_settings.moc"
