// SPDX-License-Identifier: MIT
// Where the program keeps its files: beside an unpacked build, in the user's folders when installed.
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include "system/locations.h"

class TestLocations : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void initTestCase() {
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setApplicationName(QStringLiteral("kestrova"));
  }

  void unpackedBuildKeepsFilesBesideItself() {
    QTemporaryDir dir;
    const Locations paths = ResolveLocations(dir.path());
    const QString folder = dir.path() + QLatin1Char('/');
    QCOMPARE(paths.ExeFolder, folder);
    QCOMPARE(paths.SettingsFolder, folder);
    QCOMPARE(paths.RecordFolder, folder + QStringLiteral("Record/"));
    QCOMPARE(paths.ReadMePath, folder + QStringLiteral("ReadMe.txt"));
    QCOMPARE(paths.DefaultSoundPath, folder + QStringLiteral("sound.wav"));
  }

  void installedProgramUsesTheUsersFolders() {
    const Locations paths = ResolveLocations(QStringLiteral(KESTROVA_BINDIR));
    const QString config = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    QCOMPARE(paths.SettingsFolder, config + QLatin1Char('/'));
    QCOMPARE(paths.RecordFolder, data + QStringLiteral("/Record/"));
    QVERIFY(QFileInfo(paths.SettingsFolder).isDir());
    // The program's own sound is shared data, never a file beside /usr/bin/kestrova.
    QCOMPARE(paths.DefaultSoundPath, QStringLiteral(KESTROVA_SOUNDDIR "/sound.wav"));
  }
};

QTEST_GUILESS_MAIN(TestLocations)
#include "test_locations.moc"
