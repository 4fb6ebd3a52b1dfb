// SPDX-License-Identifier: MIT
// Playback from the main window: Open and Play, the end of a file, the states of the menus and
// icons, and played values that must not reach the maxima.
#include <QFileDialog>
#include <QtTest>

#include "support/fixtures.h"

namespace {

// Truncates any existing file, so a test can overwrite a path it has already used. A file that
// cannot be opened stops the whole run through qFatal instead of failing one case. The path is
// returned so the call can be assigned straight to chosenFile.
QString WriteFile(const QString& path, const QByteArray& content) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
    qFatal("cannot write %s", qPrintable(path));
  file.write(content);
  return path;
}

// Each line carries the time 10:00:SS, with the seconds wrapping at 60, and a physical total of
// firstPhysTotal + i. The other five numbers are fixed. Lines(3, 5000) gives totals 5000, 5001 and
// 5002, so after each tick Total tells which line was played.
QByteArray Lines(int count, int firstPhysTotal) {
  QByteArray content;
  for (int i = 0; i < count; ++i) {
    content += FormatRecordLine(QStringLiteral("10:00:%1").arg(i % 60, 2, 10, QLatin1Char('0')),
                                {firstPhysTotal + i, 100, 200, 50, 300, 150});
  }
  return content;
}

// Enabled states of Record, Play and Open, in that order. The tests expect {true, false, true}
// when idle with no playable file and {false, true, true} while playing.
QList<bool> Menus(TMainForm& form) {
  return {form.Record->isEnabled(), form.Play->isEnabled(), form.Open->isEnabled()};
}

// The icon the commands draw at (383, 3), as an index of ImageListRec; -1 when none matches.
QList<int> ShownIcons(TMainForm& form) {
  QList<int> icons;
  // Walks from LastSlot down to 0, so the list is in reverse slot order. It samples the pixel 8
  // right and 8 down from the icon's corner and compares it with pixel (8, 8) of every list image.
  // When several images match, the highest index wins.
  for (int slot = form.LastSlot; slot >= 0; --slot) {
    const QRgb shown = form.Panels[slot].Graph->canvas().Image().pixel(383 + 8, 3 + 8);
    int index = -1;
    for (int i = 0; i < form.ImageListRec.size(); ++i) {
      if (form.ImageListRec[i].pixel(8, 8) == shown) index = i;
    }
    icons << index;
  }
  return icons;
}

// Tests compare Total with this value to tell that playback has ended and live sampling has taken
// over.
constexpr int kLive = 1023;  // the fixture's live physical total

}  // namespace

class TestPlayback : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void openPlaysTheChosenFileAtOnce();
  void cancelledOpenChangesNothing();
  void playbackEnds_data();
  void playbackEnds();
  void playRestartsAndReplays();
  void playOfAMissingFileFallsBackToStopped();
  void openDuringPlaybackAlwaysOpensTheNewFile();
  void failedOpenDuringPlaybackEndsIt();
  void openDialogTakesATypedName_data();
  void openDialogTakesATypedName();
  void burstPastTheEndSamplesLive();
  void extremePlayedValuesLeaveTheMaximaAlone();
};

void TestPlayback::openPlaysTheChosenFileAtOnce() {
  MainFormFixture f;
  QStringList asked;
  // The lambda records the dialog's arguments and returns chosenFile. Because chosenFile is
  // captured by reference, a path set after Create still reaches OpenClick.
  f.services.ChooseOpenFile = [&](QWidget*, const QString& title, const QString& folder,
                                  const QString& filter) {
    asked << title << folder << filter;
    return f.chosenFile;
  };
  TMainForm& form = f.Create();
  // Taken before any file is played, so the last check shows that played lines left the physical
  // maximum unchanged.
  const int physMax = form.Kinds[MemoryKind::Physical].MaxUsed;
  f.chosenFile = WriteFile(f.Folder() + QStringLiteral("a.dat"), Lines(3, 5000));
  form.OpenClick();
  QCOMPARE(asked, (QStringList{QStringLiteral("Open graphic"),
                               f.Folder() + QStringLiteral("Record"), QStringLiteral("*dat")}));
  QVERIFY(form.Playing && !form.Recording);
  QCOMPARE(form.RecordFileName, f.chosenFile);
  QCOMPARE(form.Kinds[MemoryKind::Physical].Total, 5000);
  QCOMPARE(form.PlayTimeText, QStringLiteral("10:00:00"));
  QCOMPARE(Menus(form), (QList<bool>{false, true, true}));
  // Open draws the same state index on every shown slot, which ShownIcons checks next.
  QCOMPARE(form.RecordStateIcon, 2);
  QCOMPARE(ShownIcons(form), QList<int>(form.LastSlot + 1, 2));
  form.TimerScrollTimer();
  QCOMPARE(form.Kinds[MemoryKind::Physical].Total, 5001);
  QCOMPARE(form.PlayTimeText, QStringLiteral("10:00:01"));
  QCOMPARE(form.Kinds[MemoryKind::Physical].MaxUsed, physMax);
}

void TestPlayback::cancelledOpenChangesNothing() {
  MainFormFixture f;
  TMainForm& form = f.Create();
  // chosenFile is still empty here, so the fake dialog answers as a cancel.
  form.OpenClick();
  QVERIFY(!form.Playing);
  QVERIFY(form.RecordFileName.isEmpty());
  QCOMPARE(Menus(form), (QList<bool>{true, false, true}));

  f.chosenFile = WriteFile(f.Folder() + QStringLiteral("a.dat"), Lines(3, 5000));
  form.OpenClick();
  const QString playing = form.RecordFileName;
  // A second cancel, this time during playback: the file being played and its position must
  // survive it.
  f.chosenFile.clear();
  form.OpenClick();
  QVERIFY(form.Playing);
  QCOMPARE(form.RecordFileName, playing);
  QCOMPARE(form.Kinds[MemoryKind::Physical].Total, 5000);  // no tick was run
  form.TimerScrollTimer();
  QCOMPARE(form.Kinds[MemoryKind::Physical].Total, 5001);
}

// Each physTotals entry is read after one call: the first after OpenClick, the rest after ticks.
// With one line, Open shows 5000, the next tick meets the end and repeats 5000, and the tick after
// that handles the end and goes live.
void TestPlayback::playbackEnds_data() {
  QTest::addColumn<QByteArray>("content");
  QTest::addColumn<QList<int>>("physTotals");  // after the opening tick and each later one
  QTest::addColumn<QList<bool>>("playing");
  QTest::newRow("one line: shown twice, then live")
      << Lines(1, 5000) << QList<int>{5000, 5000, kLive} << QList<bool>{true, true, false};
  QTest::newRow("two lines") << Lines(2, 5000) << QList<int>{5000, 5001, 5001, kLive}
                             << QList<bool>{true, true, true, false};
  // chopped(2) drops the final line end. The end is then met on the same read as the last line, so
  // no value is repeated before going live.
  QTest::newRow("no line end after the last number")
      << Lines(2, 5000).chopped(2) << QList<int>{5000, 5001, kLive}
      << QList<bool>{true, true, false};
  // An empty file leaves Total at the live value, but Playing stays true until the next tick
  // handles the end.
  QTest::newRow("empty: nothing read, then live")
      << QByteArray() << QList<int>{kLive, kLive} << QList<bool>{true, false};
  // The tick that reaches the unreadable line keeps the previous total, 5000. The tick after it
  // reads the 6000 line, so playback goes on past the bad line.
  QTest::newRow("an unreadable line does not freeze the playback")
      << Lines(1, 5000) + "2:00:00 PM 1 2 3 4 5\r\n" + Lines(1, 6000)
      << QList<int>{5000, 5000, 6000, 6000, kLive} << QList<bool>{true, true, true, true, false};
}

void TestPlayback::playbackEnds() {
  QFETCH(QByteArray, content);
  QFETCH(QList<int>, physTotals);
  QFETCH(QList<bool>, playing);
  MainFormFixture f;
  TMainForm& form = f.Create();
  f.chosenFile = WriteFile(f.Folder() + QStringLiteral("a.dat"), content);
  QList<int> seenTotals;
  QList<bool> seenPlaying;
  for (int i = 0; i < physTotals.size(); ++i) {
    if (i == 0)
      form.OpenClick();
    else
      form.TimerScrollTimer();
    seenTotals << form.Kinds[MemoryKind::Physical].Total;
    seenPlaying << form.Playing;
  }
  QCOMPARE(seenTotals, physTotals);
  QCOMPARE(seenPlaying, playing);
  QCOMPARE(Menus(form), (QList<bool>{true, true, true}));
  QCOMPARE(ShownIcons(form), QList<int>(form.LastSlot + 1, 0));
  // Ending playback closes the stream, so Play must open the file again.
  QVERIFY(!form.PlayStream.IsOpen());
  // Ended once: later ticks leave the menus and icons to the commands.
  form.RecordClick();
  form.TimerScrollTimer();
  QCOMPARE(ShownIcons(form), QList<int>(form.LastSlot + 1, 1));
  QCOMPARE(Menus(form), (QList<bool>{true, false, false}));
}

void TestPlayback::playRestartsAndReplays() {
  MainFormFixture f;
  TMainForm& form = f.Create();
  f.chosenFile = WriteFile(f.Folder() + QStringLiteral("a.dat"), Lines(2, 5000));
  form.OpenClick();
  form.TimerScrollTimer();
  QCOMPARE(form.Kinds[MemoryKind::Physical].Total, 5001);
  // PlayClick toggles. Stopping puts the live total back at once, without waiting for a tick.
  form.PlayClick();  // stop: live at once
  QVERIFY(!form.Playing);
  QCOMPARE(form.Kinds[MemoryKind::Physical].Total, kLive);
  QCOMPARE(Menus(form), (QList<bool>{true, true, true}));
  QCOMPARE(ShownIcons(form), QList<int>(form.LastSlot + 1, 0));
  form.PlayClick();  // start again from the first line
  QVERIFY(form.Playing);
  QCOMPARE(form.Kinds[MemoryKind::Physical].Total, 5000);
  QCOMPARE(Menus(form), (QList<bool>{false, true, true}));
  QCOMPARE(ShownIcons(form), QList<int>(form.LastSlot + 1, 2));
  for (int i = 0; i < 3; ++i) form.TimerScrollTimer();
  QVERIFY(!form.Playing);
  form.PlayClick();  // after the end, the same file plays again
  QVERIFY(form.Playing);
  QCOMPARE(form.Kinds[MemoryKind::Physical].Total, 5000);
}

void TestPlayback::playOfAMissingFileFallsBackToStopped() {
  MainFormFixture f;
  TMainForm& form = f.Create();
  f.chosenFile = f.Folder() + QStringLiteral("missing.dat");
  form.OpenClick();
  // Open keeps the name even though the file does not open, yet Play stays disabled.
  QVERIFY(!form.Playing);
  QCOMPARE(form.RecordFileName, f.chosenFile);
  QCOMPARE(Menus(form), (QList<bool>{true, false, true}));
  // PlayClick is called directly, past the disabled menu item, to show it falls back to the
  // stopped state.
  form.PlayClick();
  QVERIFY(!form.Playing);
  QCOMPARE(form.RecordStateIcon, 0);
  QCOMPARE(Menus(form), (QList<bool>{true, false, true}));
  QCOMPARE(form.Kinds[MemoryKind::Physical].Total, kLive);
  // The file appears later: Play tries it again.
  WriteFile(f.chosenFile, Lines(1, 5000));
  form.PlayClick();
  QVERIFY(form.Playing);
  QCOMPARE(form.Kinds[MemoryKind::Physical].Total, 5000);
}

void TestPlayback::openDuringPlaybackAlwaysOpensTheNewFile() {
  MainFormFixture f;
  TMainForm& form = f.Create();
  f.chosenFile = WriteFile(f.Folder() + QStringLiteral("a.dat"), Lines(1, 5000));
  form.OpenClick();
  form.TimerScrollTimer();  // this read met the end of the file; the end is not handled yet
  // The stream already reports its end. The new file must not inherit that pending end and stop at
  // once.
  QVERIFY(form.PlayStream.Eof());
  f.chosenFile = WriteFile(f.Folder() + QStringLiteral("b.dat"), Lines(2, 7000));
  form.OpenClick();
  QVERIFY(form.Playing);
  QCOMPARE(form.Kinds[MemoryKind::Physical].Total, 7000);
  form.TimerScrollTimer();
  QVERIFY(form.Playing);
  QCOMPARE(form.Kinds[MemoryKind::Physical].Total, 7001);
}

void TestPlayback::failedOpenDuringPlaybackEndsIt() {
  MainFormFixture f;
  TMainForm& form = f.Create();
  f.chosenFile = WriteFile(f.Folder() + QStringLiteral("a.dat"), Lines(5, 5000));
  form.OpenClick();
  f.chosenFile = f.Folder() + QStringLiteral("missing.dat");
  form.OpenClick();
  // The missing name replaces the old one. Within the next two ticks playback ends and live values
  // return.
  QCOMPARE(form.RecordFileName, f.chosenFile);
  form.TimerScrollTimer();
  form.TimerScrollTimer();
  QVERIFY(!form.Playing);
  QCOMPARE(form.Kinds[MemoryKind::Physical].Total, kLive);
  QCOMPARE(Menus(form), (QList<bool>{true, true, true}));
}

void TestPlayback::openDialogTakesATypedName_data() {
  QTest::addColumn<QString>("typed");
  QTest::addColumn<QString>("file");  // the file the command took, in the record folder
  QTest::addColumn<bool>("playing");
  QTest::newRow("without extension") << "test100" << "test100.dat" << true;
  QTest::newRow("with extension") << "test100.dat" << "test100.dat" << true;
  // As any file that does not open: the name is kept for Play, nothing else changes.
  QTest::newRow("a name that does not exist") << "nothere" << "nothere.dat" << false;
}

// The real open dialog: a typed name need not exist, and gets ".dat" when it has no extension.
void TestPlayback::openDialogTakesATypedName() {
  QFETCH(QString, typed);
  QFETCH(QString, file);
  QFETCH(bool, playing);
  MainFormFixture f;
  // With no ChooseOpenFile service, OpenClick shows the real file dialog and blocks in its event
  // loop.
  f.services.ChooseOpenFile = nullptr;
  TMainForm& form = f.Create();
  const QString folder = f.Folder() + QStringLiteral("Record");
  QVERIFY(QDir().mkpath(folder));
  WriteFile(folder + QStringLiteral("/test100.dat"), Lines(3, 5000));

  QString title, suffix, startFolder;
  QStringList boxes;  // anything else modal that came up, such as "file not found"
  // A zero-delay single shot runs inside the modal dialog's event loop and finds the dialog as the
  // active modal widget. If no file dialog is found, the title stays empty and the compare below
  // fails.
  QTimer::singleShot(0, &form, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!dialog) return;
    title = dialog->windowTitle();
    suffix = dialog->defaultSuffix();
    startFolder = dialog->directory().absolutePath();
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    // Without the name field there is nothing to type into, so the dialog is rejected and the file
    // name check fails instead of the test hanging.
    if (!name) return dialog->reject();
    QTest::keyClicks(name, typed);
    // As the Open button does (Return could go to the list of completions instead).
    static_cast<QDialog*>(dialog)->accept();
  });
  // Whatever is still open after a while is closed, so a refusal cannot hang the test.
  QTimer watchdog;
  watchdog.setSingleShot(true);
  // Each modal widget is logged by class name and title before it is closed, so the compare with
  // an empty list shows what came up.
  connect(&watchdog, &QTimer::timeout, &form, [&] {
    // Looping matters, because closing one modal widget can leave another one active.
    while (QWidget* modal = QApplication::activeModalWidget()) {
      boxes << QString::fromLatin1(modal->metaObject()->className()) + QStringLiteral(": ") +
                   modal->windowTitle();
      modal->close();
    }
  });
  watchdog.start(10000);
  form.OpenClick();
  QCOMPARE(title, QStringLiteral("Open graphic"));
  QCOMPARE(suffix, QStringLiteral("dat"));
  QCOMPARE(startFolder, folder);
  QCOMPARE(boxes, QStringList());
  QCOMPARE(form.RecordFileName, folder + QLatin1Char('/') + file);
  QCOMPARE(form.Playing, playing);
  // A file that did not open leaves live sampling in place.
  QCOMPARE(form.Kinds[MemoryKind::Physical].Total, playing ? 5000 : kLive);
}

void TestPlayback::burstPastTheEndSamplesLive() {
  MainFormFixture f;
  TMainForm& form = f.Create();
  f.chosenFile = WriteFile(f.Folder() + QStringLiteral("a.dat"), Lines(100, 5000));
  form.OpenClick();
  const int readsBefore = f.memory.reads;
  // The handler is called directly with the right button. This runs the same 250-tick burst as a
  // right press on a graph.
  form.GraphImageMouseDown(Qt::RightButton);
  QVERIFY(!form.Playing);
  QCOMPARE(form.Kinds[MemoryKind::Physical].Total, kLive);
  // 99 lines left, the repeat, then the rest of the 250 ticks sample live.
  QCOMPARE(f.memory.reads - readsBefore, 250 - 99 - 1);
  // The burst handled the end itself, so the menus are back to the stopped state.
  QCOMPARE(Menus(form), (QList<bool>{true, true, true}));
}

void TestPlayback::extremePlayedValuesLeaveTheMaximaAlone() {
  MainFormFixture f;
  TMainForm& form = f.Create();
  const QList<int> maxima{form.Kinds[MemoryKind::Physical].MaxUsed,
                          form.Kinds[MemoryKind::PageFile].MaxUsed,
                          form.Kinds[MemoryKind::Virtual].MaxUsed};
  // Three lines hold 32-bit extreme values, some negative, to show that played numbers never reach
  // the maxima.
  f.chosenFile = WriteFile(f.Folder() + QStringLiteral("a.dat"),
                           "1 100 300 0 5 2147483647 -2147483648\r\n"
                           "2 -2147483648 2147483647 2147483647 -2147483648 0 0\r\n"
                           "3 0 0 -1 -1 2147483647 2147483647\r\n");
  form.OpenClick();
  // The hint is set from the first line right after Open, before any tick.
  QCOMPARE(form.TrayIcon_->Hint(),
           QStringLiteral("Phys Used--200MB,Page Used--5MB,Virtual Used-2147483647MB"));
  // Four ticks read the last two lines, repeat the last one at the end, and then handle the end,
  // so Playing is false afterwards.
  for (int i = 0; i < 4; ++i) form.TimerScrollTimer();
  QVERIFY(!form.Playing);
  QCOMPARE((QList<int>{form.Kinds[MemoryKind::Physical].MaxUsed,
                       form.Kinds[MemoryKind::PageFile].MaxUsed,
                       form.Kinds[MemoryKind::Virtual].MaxUsed}),
           maxima);
}

QTEST_MAIN(TestPlayback)
#include "test_playback.moc"
