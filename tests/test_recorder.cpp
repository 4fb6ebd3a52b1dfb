// SPDX-License-Identifier: MIT
// Recording from the main window: the file and its lines, the menu states and icons, and a
// recording whose lines cannot be written.
#include <QtTest>

#include "support/fixtures.h"

namespace {

// The record-state icon a panel shows, as an index of ImageListRec; -1 when none matches.
int ShownIcon(TMainForm& form, int slot) {
  // A new panel puts its idle icon one row higher than the commands do.
  const QRgb shown = form.Panels[slot].Graph->canvas().Image().pixel(383 + 8, 3 + 8);
  // Each icon is sampled at its centre pixel and compared with the panel pixel at 391,11; icon 0
  // also matches on its pixel one row lower, because a new panel draws its idle icon one row up.
  // The lowest matching index wins.
  for (int i = 0; i < form.ImageListRec.size(); ++i) {
    const QImage& icon = form.ImageListRec[i];
    if (icon.pixel(8, 8) == shown || (i == 0 && icon.pixel(8, 9) == shown)) return i;
  }
  return -1;
}

// Slots are listed from LastSlot down to 0. The tests compare against lists with one value in
// every slot, so the order does not matter to them.
QList<int> ShownIcons(TMainForm& form) {
  QList<int> icons;
  for (int slot = form.LastSlot; slot >= 0; --slot) icons << ShownIcon(form, slot);
  return icons;
}

// A file that cannot be opened reads as an empty array, so a missing file compares equal to empty
// content.
QByteArray ReadAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

class TestRecorder : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void recordedFileMatchesTheFixture();
  void menusAndIconsFollowTheRecording();
  void twoRecordingsInOneSecondShareAFile();
  void folderIsCreatedOnEveryClick();
  void burstAppendsOneLinePerTick();
  void lostLinesAreShown_data();
  void lostLinesAreShown();
  void iconTurnsBackWhenLinesAreWrittenAgain();
};

void TestRecorder::recordedFileMatchesTheFixture() {
  MainFormFixture f;
  TMainForm& form = f.Create();
  form.RecordClick();
  const QString path =
      f.Folder() + QStringLiteral("Record/") + RecordFileName(QDate(2004, 11, 8), QTime(14, 5, 9));
  // The fixture clock stands at 14:05:09 on 2004-11-08, so the file name comes from that moment,
  // inside the Record folder.
  QCOMPARE(form.RecordFileName, path);
  // The command's own tick writes the first line at once.
  QCOMPARE(ReadAll(path), QByteArray("14:05:09 1023 412 2462 1875 3485 2287\r\n"));

  f.now = f.now.addSecs(1);
  f.memory.Set(1023, 400, 2462, 1800);
  form.TimerScrollTimer();
  form.TimerScrollTimer();
  f.now = f.now.addSecs(1);
  f.memory.Set(4095, 0, 0, 0);
  form.TimerScrollTimer();
  // The tick after this stopping click must add nothing, so the fixture file holds only the lines
  // written up to the stop.
  form.RecordClick();
  form.TimerScrollTimer();
  QCOMPARE(ReadAll(path), ReadAll(QStringLiteral(KESTROVA_TEST_DATA "/recorded.dat")));
  QCOMPARE(form.RecordLinesLost, 0);
}

void TestRecorder::menusAndIconsFollowTheRecording() {
  MainFormFixture f;
  TMainForm& form = f.Create();
  QVERIFY(form.LastSlot >= 0);
  auto menus = [&form] {
    return QList<bool>{form.Record->isEnabled(), form.Play->isEnabled(), form.Open->isEnabled()};
  };
  // Each panel shows the idle icon 0 before any recording starts.
  const QList<int> none(form.LastSlot + 1, 0);
  // Play is disabled because no file has been recorded yet. Open is disabled only while recording,
  // as checked below.
  QCOMPARE(menus(), (QList<bool>{true, false, true}));
  QCOMPARE(ShownIcons(form), none);

  form.RecordClick();
  QVERIFY(form.Recording && !form.Playing);
  QCOMPARE(form.RecordStateIcon, 1);
  QCOMPARE(menus(), (QList<bool>{true, false, false}));
  QCOMPARE(ShownIcons(form), QList<int>(form.LastSlot + 1, 1));
  const QString path = form.RecordFileName;

  form.RecordClick();
  QVERIFY(!form.Recording);
  QCOMPARE(form.RecordStateIcon, 0);
  QCOMPARE(menus(), (QList<bool>{true, true, true}));
  QCOMPARE(ShownIcons(form), none);
  QCOMPARE(form.RecordFileName, path);
  // Stopped: ticks write nothing more, and Play plays the file just written.
  const QByteArray recorded = ReadAll(path);
  form.TimerScrollTimer();
  QCOMPARE(ReadAll(path), recorded);
  form.PlayClick();
  QVERIFY(form.Playing);
  // Playback starts at the time of the first recorded line, 14:05:09.
  QCOMPARE(form.PlayTimeText, QStringLiteral("14:05:09"));
}

void TestRecorder::twoRecordingsInOneSecondShareAFile() {
  MainFormFixture f;
  TMainForm& form = f.Create();
  form.RecordClick();
  form.RecordClick();
  const QString first = form.RecordFileName;
  f.memory.Set(2000, 1000, 0, 0);
  // The clock has not moved, so this new recording gets the same name and appends to the file
  // instead of replacing it.
  form.RecordClick();
  QCOMPARE(form.RecordFileName, first);
  // Each line holds the time, the four memory figures, then first plus third and second plus
  // fourth. So 1023+2462=3485 and 412+1875=2287, and here 2000+0=2000 and 1000+0=1000.
  QCOMPARE(ReadAll(first), QByteArray("14:05:09 1023 412 2462 1875 3485 2287\r\n"
                                      "14:05:09 2000 1000 0 0 2000 1000\r\n"));
  QCOMPARE(QDir(f.Folder() + QStringLiteral("Record")).entryList(QDir::Files).size(), 1);
}

void TestRecorder::folderIsCreatedOnEveryClick() {
  MainFormFixture f;
  TMainForm& form = f.Create();
  const QString folder = f.Folder() + QStringLiteral("Record");
  QVERIFY(!QFileInfo::exists(folder));
  form.RecordClick();
  QVERIFY(QFileInfo(folder).isDir());
  // Deleted during the recording: not made again by the ticks, but by the stopping click.
  QVERIFY(QDir(folder).removeRecursively());
  form.TimerScrollTimer();
  // A recording tick does not create the folder again.
  QVERIFY(!QFileInfo::exists(folder));
  form.RecordClick();
  QVERIFY(QFileInfo(folder).isDir());
  QVERIFY(!form.Recording);
}

void TestRecorder::burstAppendsOneLinePerTick() {
  MainFormFixture f;
  TMainForm& form = f.Create();
  form.RecordClick();
  form.GraphImageMouseDown(Qt::RightButton);
  form.RecordClick();
  const QByteArray content = ReadAll(form.RecordFileName);
  // Counting CRLF and bare LF alike shows that every line ends in CRLF and no bare LF appears.
  QCOMPARE(content.count("\r\n"), 251);
  QCOMPARE(content.count('\n'), 251);
}

void TestRecorder::lostLinesAreShown_data() {
  QTest::addColumn<QString>("obstacle");
  QTest::newRow("folder cannot be created") << QStringLiteral("folder");
  QTest::newRow("name taken by a folder") << QStringLiteral("name");
  QTest::newRow("disk full") << QStringLiteral("full");
}

void TestRecorder::lostLinesAreShown() {
  QFETCH(QString, obstacle);
  MainFormFixture f;
  const QString folder = f.Folder() + QStringLiteral("Record");
  const QString name =
      folder + QLatin1Char('/') + RecordFileName(QDate(2004, 11, 8), QTime(14, 5, 9));
  // A plain file takes the folder's path, so the Record folder cannot be made there.
  if (obstacle == QLatin1String("folder")) {
    QFile blocker(folder);
    QVERIFY(blocker.open(QIODevice::WriteOnly));
  } else if (obstacle == QLatin1String("name")) {
    // A directory takes the record file's own name, so opening it for appending fails.
    QVERIFY(QDir().mkpath(name));
  }
  TMainForm& form = f.Create();
  if (obstacle == QLatin1String("full")) {
    form.RecordClick();
    // This is changed after the starting click, whose line already went to the real file, so only
    // the two ticks below are lost.
    form.RecordFileName = QStringLiteral("/dev/full");  // every write: no space left
    form.TimerScrollTimer();
    form.TimerScrollTimer();
  } else {
    form.RecordClick();
    form.TimerScrollTimer();
  }
  // Still recording (the next tick may succeed), but visibly not normal.
  QVERIFY(form.Recording);
  // Two lines are lost in each case. For folder and name, that is the starting click's line plus
  // one tick; for full, it is the two ticks.
  QCOMPARE(form.RecordLinesLost, 2);
  QVERIFY(form.RecordLossReported);
  // Icon 3 marks a recording that is losing lines.
  QCOMPARE(form.RecordStateIcon, 3);
  QCOMPARE(ShownIcons(form), QList<int>(form.LastSlot + 1, 3));
  QCOMPARE(form.Play->isEnabled(), false);

  // Stopping looks as ever; a new recording starts with a clean slate.
  form.RecordClick();
  // Stopping clears the loss icon, and Play is enabled even though lines were lost.
  QCOMPARE(ShownIcons(form), QList<int>(form.LastSlot + 1, 0));
  QVERIFY(form.Play->isEnabled());
  if (obstacle == QLatin1String("name")) QVERIFY(QDir(name).removeRecursively());
  if (obstacle == QLatin1String("folder")) {
    QVERIFY(QFile::remove(folder));
    QVERIFY(QDir().mkdir(folder));
  }
  if (obstacle != QLatin1String("full")) {
    form.RecordClick();
    // Starting a new recording resets both the lost count and the reported flag.
    QCOMPARE(form.RecordLinesLost, 0);
    QVERIFY(!form.RecordLossReported);
    QCOMPARE(ShownIcons(form), QList<int>(form.LastSlot + 1, 1));
  }
}

void TestRecorder::iconTurnsBackWhenLinesAreWrittenAgain() {
  MainFormFixture f;
  TMainForm& form = f.Create();
  form.RecordClick();
  const QString path = form.RecordFileName;
  // Putting a directory in the file's place makes the next tick fail to write.
  QVERIFY(QFile::remove(path));
  QVERIFY(QDir().mkdir(path));
  form.TimerScrollTimer();
  QCOMPARE(ShownIcons(form), QList<int>(form.LastSlot + 1, 3));
  // Once the directory is gone, the next tick can create the file again.
  QVERIFY(QDir(path).removeRecursively());
  form.TimerScrollTimer();
  QCOMPARE(form.RecordStateIcon, 1);
  QCOMPARE(ShownIcons(form), QList<int>(form.LastSlot + 1, 1));
  // The lost count keeps the one failed tick, even though the icon is back to 1.
  QCOMPARE(form.RecordLinesLost, 1);
  // The first line went with the removed file, so only the recovered tick's line is there.
  QCOMPARE(ReadAll(path).count("\r\n"), 1);
}

QTEST_MAIN(TestRecorder)
#include "test_recorder.moc"
