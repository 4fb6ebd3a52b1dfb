// SPDX-License-Identifier: MIT
// The Drive Information dialog: the drive-type rule, the megabyte rule, the kernel's flags of a
// block device, and the dialog over fake and over this machine's real volumes.
#include <QProcess>
#include <QtTest>

#include "forms/Drives.h"
#include "support/fixtures.h"
#include "system/drives.h"
#include "system/shell.h"

// Registers DriveType with Qt's meta-type system, so that driveType_data can hold it in a QTest
// column and QTEST can compare it.
Q_DECLARE_METATYPE(DriveType)

namespace {

// Volumes set by the test; Query answers from the same list and counts the reads.
class FakeDrives : public DriveSource {
 public:
  // Returns the test's current list on each call, so edits a test makes to volumes between clicks
  // show in the next listing or query.
  QVector<DriveVolume> Volumes() override { return volumes; }
  // Records every mount point it is asked for before answering, so tests can count reads with
  // queries.size() and check their order. A mount point not in the list gets a default volume that
  // carries only that mount point.
  DriveVolume Query(const QString& mountPoint) override {
    queries.push_back(mountPoint);
    for (const DriveVolume& volume : volumes) {
      if (volume.MountPoint == mountPoint) return volume;
    }
    // Only MountPoint is set, so every other field keeps DriveVolume's defaults; this stands for a
    // volume that has gone away.
    DriveVolume gone;
    gone.MountPoint = mountPoint;
    return gone;
  }
  QVector<DriveVolume> volumes;
  QStringList queries;
};

// Knows the programs of `installed` and records what would have been started or opened.
class FakeShell : public ShellLauncher {
 public:
  // Opens nothing: it records the URL and reports success.
  bool OpenUrl(const QUrl& url) override {
    opened.push_back(url);
    return true;
  }
  // A name in installed resolves to a path under /opt/bin, so "kinfocenter" gives
  // "/opt/bin/kinfocenter". Any other name gives an empty string, which means the program was not
  // found.
  QString FindProgram(const QString& name) override {
    return installed.contains(name) ? QStringLiteral("/opt/bin/") + name : QString();
  }
  // Stores the path and its arguments at the same index in two parallel lists, so
  // startedArguments.value(0) belongs to started[0]. It always reports success.
  bool StartProgram(const QString& path, const QStringList& arguments) override {
    started.push_back(path);
    startedArguments.push_back(arguments);
    return true;
  }
  QStringList installed;
  QList<QUrl> opened;
  QStringList started;
  QList<QStringList> startedArguments;
};

// Builds a volume with every figure given and Ready always true. Tests that need a failed read set
// Ready to false afterwards.
DriveVolume Volume(const QString& mountPoint, DriveType type, const QString& label,
                   const QString& fs, int64_t available, int64_t total) {
  DriveVolume volume;
  volume.MountPoint = mountPoint;
  volume.Type = type;
  volume.Ready = true;
  volume.Label = label;
  volume.FileSystem = fs;
  volume.BytesAvailable = available;
  volume.BytesTotal = total;
  return volume;
}

// One mebibyte, the unit the dialog's "MB" figures count in. The megabytes rows show 1048575 bytes
// as 0 and 1048576 bytes as 1.
constexpr int64_t kMiB = 1048576;

// Collects column 0 of each child of the single top-level node, one "mount point(type)" text per
// volume, in tree order.
QStringList NodeTexts(const TFormDrive& dialog) {
  QStringList texts;
  const QTreeWidgetItem* root = dialog.TreeView->topLevelItem(0);
  for (int i = 0; i < root->childCount(); ++i) texts << root->child(i)->text(0);
  return texts;
}

// The six value labels in the order they appear: mount point, volume name, file system, used, free
// and capacity. Tests compare this list as a whole.
QStringList ValueTexts(const TFormDrive& dialog) {
  return {dialog.LabelDrive1->text(), dialog.Label->text(),     dialog.LabelSystem->text(),
          dialog.LabelUsed1->text(),  dialog.LabelFree1->text(), dialog.LabelCapacity1->text()};
}

// Near the text's start: a long mount point makes the row wider than the view.
void ClickNode(TFormDrive& dialog, QTreeWidgetItem* node) {
  // The click lands at the row's centre or 8 pixels past its left edge, whichever is less. A row
  // wider than the viewport is then still hit in its visible part: with the left edge at 20 and
  // the centre at 400, x is 28.
  const QRect row = dialog.TreeView->visualItemRect(node);
  QTest::mouseClick(dialog.TreeView->viewport(), Qt::LeftButton, {},
                    QPoint(std::min(row.center().x(), row.left() + 8), row.center().y()));
}

// A main window over fakes with a Drive Information dialog shown on it.
struct DialogFixture {
  DialogFixture() {
    // The three volumes cover edge cases. The root's figures are whole megabytes plus a few bytes
    // (1000 MiB + 5) to show truncation. The stick has one byte short of 1 MiB free and no label.
    // The share reports zero for both figures.
    drives.volumes = {
        Volume(QStringLiteral("/"), DriveType::Local, QStringLiteral("root"),
               QStringLiteral("ext4"), 1000 * kMiB + 5, 4000 * kMiB + 7),
        Volume(QStringLiteral("/media/stick"), DriveType::Removable, QString(),
               QStringLiteral("vfat"), kMiB - 1, kMiB),
        Volume(QStringLiteral("/mnt/share"), DriveType::Network, QStringLiteral("share"),
               QStringLiteral("nfs4"), 0, 0),
    };
    // The fakes are put into the services before Create() builds the main window.
    fixture.services.Drives = &drives;
    fixture.services.Shell = &shell;
    fixture.Create();
  }
  // Each call makes a new dialog, parented to the main window, and stores it in dialog. If the
  // dialog is not exposed, the fixture only warns, so the test's own checks report what went
  // wrong.
  TFormDrive& Open() {
    dialog = new TFormDrive(&fixture.form());
    dialog->show();
    if (!QTest::qWaitForWindowExposed(dialog)) qWarning("dialog not exposed");
    return *dialog;
  }
  // The index-th child of the root node, that is, the index-th volume row.
  QTreeWidgetItem* Node(int index) { return dialog->TreeView->topLevelItem(0)->child(index); }

  MainFormFixture fixture;
  FakeDrives drives;
  FakeShell shell;
  // A QPointer turns null once the widget is deleted, which lets tests see that a closed dialog
  // was freed.
  QPointer<TFormDrive> dialog;
};

}  // namespace

class TestDrives : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void driveType_data();
  void driveType();
  void megabytes_data();
  void megabytes();
  void blockDeviceFlags_data();
  void blockDeviceFlags();
  void systemInfoPanel_data();
  void systemInfoPanel();

  void languages_data();
  void languages();
  void openedAfterASwitchShowsTheOtherLanguage();
  void clickShowsFreshFigures();
  void failedQueryShowsEmptyTextsAndZeros();
  void rootOrNothingChangesNoLabel();
  void clickOnTheEmptySpaceShowsTheSelectedDrive();
  void keyboardSelectionDoesNotRefresh();
  void rootNeverCollapses();
  void longMountPointStaysInsideTheFrame();
  void systemInfoClosesWhateverTheOutcome();
  void openedFromTheMenuIsFreedOnClose();

  void realRootVolumeAgreesWithDf();
  void realSourceListsInOrderAndRefusesOtherPaths();
};

// Each row gives a file-system type, a device, the removable and USB flags, and the type
// ClassifyDrive must return. Network types win over both flags. Optical comes from the file system
// or an sr drive device. An unknown type falls back to Local, and an empty type or a kernel
// interface gives None.
void TestDrives::driveType_data() {
  QTest::addColumn<QString>("fs");
  QTest::addColumn<QString>("device");
  QTest::addColumn<bool>("removable");
  QTest::addColumn<bool>("usb");
  QTest::addColumn<DriveType>("type");
  // Short aliases keep each row on a single line.
  const auto L = DriveType::Local, R = DriveType::Removable, N = DriveType::Network,
             O = DriveType::Optical, M = DriveType::Ram, X = DriveType::None;
  QTest::newRow("ext4 on a disk") << "ext4" << "/dev/sda2" << false << false << L;
  QTest::newRow("btrfs on nvme") << "btrfs" << "/dev/nvme0n1p3" << false << false << L;
  QTest::newRow("overlay root of a container") << "overlay" << "overlay" << false << false << L;
  QTest::newRow("usb stick, removable flag") << "vfat" << "/dev/sdb1" << true << false << R;
  QTest::newRow("usb disk, on usb only") << "exfat" << "/dev/sdc1" << false << true << R;
  QTest::newRow("nfs") << "nfs" << "server:/export" << false << false << N;
  QTest::newRow("nfs4") << "nfs4" << "server:/export" << false << false << N;
  QTest::newRow("cifs") << "cifs" << "//server/share" << false << false << N;
  QTest::newRow("smb3") << "smb3" << "//server/share" << false << false << N;
  QTest::newRow("sshfs as fuse names it") << "fuse.sshfs" << "me@host:/" << false << false << N;
  QTest::newRow("sshfs bare") << "sshfs" << "me@host:/" << false << false << N;
  QTest::newRow("network wins over usb flags") << "cifs" << "//s/x" << true << true << N;
  QTest::newRow("iso9660 on /dev/sr0") << "iso9660" << "/dev/sr0" << true << false << O;
  QTest::newRow("udf") << "udf" << "/dev/sr1" << false << false << O;
  QTest::newRow("iso image on a loop device") << "iso9660" << "/dev/loop3" << false << false << O;
  QTest::newRow("other fs on /dev/sr0") << "hfsplus" << "/dev/sr0" << false << false << O;
  // "/dev/srx" checks that the sr prefix without a drive number is not treated as optical.
  QTest::newRow("sr prefix alone is no drive name") << "ext4" << "/dev/srx" << false << false
                                                    << L;
  QTest::newRow("tmpfs") << "tmpfs" << "tmpfs" << false << false << M;
  QTest::newRow("ramfs") << "ramfs" << "none" << false << false << M;
  // Matching the type ignores case.
  QTest::newRow("upper case type") << "TMPFS" << "tmpfs" << false << false << M;
  QTest::newRow("unknown type") << "zork" << "/dev/sdz9" << false << false << L;
  QTest::newRow("fuse helper not known") << "fuse.gocryptfs" << "x" << false << false << L;
  QTest::newRow("no file system") << "" << "/dev/sda1" << false << false << X;
  QTest::newRow("kernel interface") << "cgroup2" << "cgroup2" << false << false << X;
}

void TestDrives::driveType() {
  QFETCH(QString, fs);
  QFETCH(QString, device);
  QFETCH(bool, removable);
  QFETCH(bool, usb);
  // The four facts are passed in braces, in the order of the columns.
  QTEST(ClassifyDrive({fs, device, removable, usb}), "type");
}

// The rows sit on the edges of the whole-megabyte rule. Below 1 MiB truncates to 0, and a failed
// query (-1) and 0 both give 0. 2^53 bytes divided by 2^20 gives 2^33 MB, which needs more than 32
// bits.
void TestDrives::megabytes_data() {
  QTest::addColumn<qint64>("bytes");
  QTest::addColumn<qint64>("megabytes");
  QTest::newRow("one byte less than 1 MiB") << qint64(kMiB - 1) << qint64(0);
  QTest::newRow("exactly 1 MiB") << qint64(kMiB) << qint64(1);
  QTest::newRow("failed query") << qint64(-1) << qint64(0);
  QTest::newRow("empty") << qint64(0) << qint64(0);
  QTest::newRow("8 PiB cloud mount, no 32-bit wrap") << (qint64(1) << 53) << (qint64(1) << 33);
}

void TestDrives::megabytes() {
  QFETCH(qint64, bytes);
  // The cast makes QTEST compare a qint64 with the qint64 column.
  QTEST(qint64(WholeMegabytes(bytes)), "megabytes");
}

// The flags each device is expected to yield from the tree built below. A partition takes
// removable from its disk. sdb counts as USB because its disk sits under a usb2 folder. A device
// that sysfs does not know, and a source that is no device, give both flags false.
void TestDrives::blockDeviceFlags_data() {
  QTest::addColumn<QString>("device");
  QTest::addColumn<bool>("removable");
  QTest::addColumn<bool>("usb");
  // See the tree built in blockDeviceFlags().
  QTest::newRow("partition of a fixed sata disk") << "/dev/sda1" << false << false;
  QTest::newRow("partition of a usb disk") << "/dev/sdb1" << false << true;
  QTest::newRow("partition of a card reader disk") << "/dev/sdc1" << true << false;
  QTest::newRow("whole removable disk") << "/dev/sdc" << true << false;
  QTest::newRow("unknown to sysfs") << "/dev/sdq7" << false << false;
  QTest::newRow("not a device") << "server:/export" << false << false;
}

// Builds a fake sysfs in a temporary folder and passes its path to BlockDeviceFacts as the root,
// so the machine's own /sys is not the one read.
void TestDrives::blockDeviceFlags() {
  QTemporaryDir sys;
  const QString root = sys.path();
  // The kernel's layout: /sys/class/block/<name> links to the device's folder, a partition's
  // folder sits inside its disk's and has a "partition" file; the disk has "removable".
  auto disk = [&](const QString& path, const QString& name, const char* removable) {
    // folder is the disk's own folder, for example root plus ".../block/sda"; the partition folder
    // sda1 is created inside it by the same mkpath.
    const QString folder = root + path + QLatin1Char('/') + name;
    QVERIFY(QDir().mkpath(folder + QLatin1Char('/') + name + QLatin1Char('1')));
    QFile flag(folder + QStringLiteral("/removable"));
    QVERIFY(flag.open(QIODevice::WriteOnly));
    // Written the way the kernel writes it: "0\n" or "1\n".
    flag.write(removable);
    flag.close();
    QFile partition(folder + QLatin1Char('/') + name + QStringLiteral("1/partition"));
    QVERIFY(partition.open(QIODevice::WriteOnly));
    partition.write("1\n");
    partition.close();
    // mkpath also succeeds when the folder already exists, so calling it once per disk does no
    // harm.
    QVERIFY(QDir().mkpath(root + QStringLiteral("/class/block")));
    // Two links per disk, one for the whole disk and one for its first partition, because
    // class/block lists both.
    QVERIFY(QFile::link(folder, root + QStringLiteral("/class/block/") + name));
    QVERIFY(QFile::link(folder + QLatin1Char('/') + name + QLatin1Char('1'),
                        root + QStringLiteral("/class/block/") + name + QLatin1Char('1')));
  };
  // sda sits under an ata host with removable set to 0: a fixed disk.
  disk(QStringLiteral("/devices/pci0000:00/0000:00:17.0/ata1/host0/target0:0:0/0:0:0:0/block"),
       QStringLiteral("sda"), "0\n");
  // sdb sits under a usb2 branch yet has removable set to 0, so only the path can mark it as USB.
  disk(QStringLiteral("/devices/pci0000:00/0000:00:14.0/usb2/2-1/2-1:1.0/host6/block"),
       QStringLiteral("sdb"), "0\n");
  // sdc has removable set to 1 and no usb folder on its path.
  disk(QStringLiteral("/devices/pci0000:00/0000:00:1c.0/host7/block"), QStringLiteral("sdc"),
       "1\n");

  QFETCH(QString, device);
  // The file-system type passes through unchanged, as the last check confirms.
  const DriveFacts facts = BlockDeviceFacts(QStringLiteral("ext4"), device, root);
  QTEST(facts.RemovableFlag, "removable");
  QTEST(facts.OnUsb, "usb");
  QCOMPARE(facts.FileSystem, QStringLiteral("ext4"));
}

// Each row lists the installed programs and the one expected to start. The kde row also lists
// hardinfo yet expects kinfocenter, so an earlier choice wins. Only gnome-control-center is given
// an argument.
void TestDrives::systemInfoPanel_data() {
  QTest::addColumn<QStringList>("installed");
  QTest::addColumn<QString>("started");
  QTest::addColumn<QStringList>("arguments");
  QTest::newRow("gnome") << QStringList{"gnome-control-center", "kinfocenter"}
                         << "/opt/bin/gnome-control-center" << QStringList{"info-overview"};
  QTest::newRow("kde") << QStringList{"kinfocenter", "hardinfo"} << "/opt/bin/kinfocenter"
                       << QStringList{};
  QTest::newRow("xfce") << QStringList{"xfce4-about"} << "/opt/bin/xfce4-about" << QStringList{};
  QTest::newRow("neutral") << QStringList{"hardinfo"} << "/opt/bin/hardinfo" << QStringList{};
  QTest::newRow("none") << QStringList{"sh"} << QString() << QStringList{};
}

void TestDrives::systemInfoPanel() {
  FakeShell shell;
  QFETCH(QStringList, installed);
  shell.installed = installed;
  QFETCH(QString, started);
  // Returns true exactly when a program is expected to start.
  QCOMPARE(StartSystemInfoPanel(shell), !started.isEmpty());
  if (started.isEmpty()) {
    QVERIFY(shell.started.isEmpty());
    return;
  }
  // Exactly one program was started.
  QCOMPARE(shell.started, QStringList{started});
  QTEST(shell.startedArguments.value(0), "arguments");
}

// For each language, the row holds the window title, seven caption and button texts, the volume
// node texts and the unit suffix put after each figure.
void TestDrives::languages_data() {
  QTest::addColumn<bool>("english");
  QTest::addColumn<QString>("caption");
  QTest::addColumn<QStringList>("labels");
  QTest::addColumn<QStringList>("nodes");
  QTest::addColumn<QString>("unit");
  QTest::newRow("English") << true << "Drive Information"
                           << QStringList{"Drive:", "System:", "Used Space:", "Free Space:",
                                          "Capacity:", "System Info", "OK"}
                           << QStringList{"/(Local Drive)", "/media/stick(Removable Drive)",
                                          "/mnt/share(Network Drive)"}
                           << " MB";
  QTest::newRow("Russian") << false << "Информация О Дисках"
                           << QStringList{"Диск:", "Система:", "Занято:", "Свободно:",
                                          "Ёмкость:", "О Системе", "OK"}
                           << QStringList{"/(Локальный Диск)", "/media/stick(Съёмный Диск)",
                                          "/mnt/share(Сетевой Диск)"}
                           // Latin M, Cyrillic Be.
                           << QString::fromUtf8(" M\xD0\x91");
}

void TestDrives::languages() {
  DialogFixture f;
  QFETCH(bool, english);
  // The language is switched on the main form before the dialog exists.
  english ? f.fixture.form().EnglishClick() : f.fixture.form().RussianClick();
  TFormDrive& dialog = f.Open();
  QTEST(dialog.windowTitle(), "caption");
  const QStringList labels{dialog.LabelDrive->text(),    dialog.Label1->text(),
                           dialog.LabelUsed->text(),     dialog.LabelFree->text(),
                           dialog.LabelCapacity->text(), dialog.SpeedButtonSys->text(),
                           dialog.SpeedButtonOk->text()};
  QTEST(labels, "labels");
  // The root node reads "My Drive" in both languages.
  QCOMPARE(dialog.TreeView->topLevelItem(0)->text(0), QStringLiteral("My Drive"));
  QTEST(NodeTexts(dialog), "nodes");
  // No fixture volume is optical or RAM, so TypeText is called directly.
  QCOMPARE(dialog.TypeText(DriveType::Optical),
           english ? QStringLiteral("(Optical Drive)") : QStringLiteral("(Оптический Диск)"));
  QCOMPARE(dialog.TypeText(DriveType::Ram),
           english ? QStringLiteral("(RAM Drive)") : QStringLiteral("(RAM Диск)"));
  ClickNode(dialog, f.Node(0));
  QFETCH(QString, unit);
  // The root's 4000 MiB + 7 bytes truncates to 4000.
  QCOMPARE(dialog.LabelCapacity1->text(), QStringLiteral("4000") + unit);
  // Whatever the system font, no caption runs into its value and no value out of the frame.
  const QList<std::pair<QLabel*, QLabel*>> rows{{dialog.LabelDrive, dialog.LabelDrive1},
                                                {dialog.Label1, dialog.LabelSystem},
                                                {dialog.LabelUsed, dialog.LabelUsed1},
                                                {dialog.LabelFree, dialog.LabelFree1},
                                                {dialog.LabelCapacity, dialog.LabelCapacity1}};
  // In every row, the caption ends to the left of its value, and the value ends inside the bevel
  // frame.
  for (const auto& [caption, value] : rows) {
    QVERIFY2(caption->geometry().right() < value->x(), qPrintable(caption->text()));
    QVERIFY2(value->geometry().right() < dialog.Bevel1->geometry().right(),
             qPrintable(value->text()));
  }
}

void TestDrives::openedAfterASwitchShowsTheOtherLanguage() {
  DialogFixture f;
  TMainForm& form = f.fixture.form();
  form.EnglishClick();
  f.Open();
  QCOMPARE(f.dialog->windowTitle(), QStringLiteral("Drive Information"));
  // The switch happens while the dialog is already open.
  form.RussianClick();
  // An open dialog keeps the language it was opened with.
  QCOMPARE(f.dialog->SpeedButtonSys->text(), QStringLiteral("System Info"));
  f.dialog->close();
  // A dialog opened after the switch is built in Russian.
  TFormDrive& reopened = f.Open();
  QCOMPARE(reopened.windowTitle(), QStringLiteral("Информация О Дисках"));
  QCOMPARE(NodeTexts(reopened).value(0), QStringLiteral("/(Локальный Диск)"));
}

void TestDrives::clickShowsFreshFigures() {
  DialogFixture f;
  TFormDrive& dialog = f.Open();
  // Available is 1000 MiB + 5, shown as 1000; total is 4000 MiB + 7, shown as 4000; used is 4000 −
  // 1000 = 3000.
  ClickNode(dialog, f.Node(0));
  // Truncated to whole MB first; used is the difference of the truncated figures.
  QCOMPARE(ValueTexts(dialog), (QStringList{"/", "[root]", "ext4", "3000 MB", "1000 MB",
                                            "4000 MB"}));
  // One click gives one query, and opening the dialog called Query for nothing.
  QCOMPARE(f.drives.queries, QStringList{"/"});

  // One byte short of a megabyte free is 0; a volume without a name shows "[]".
  ClickNode(dialog, f.Node(1));
  // Free is 1 MiB − 1, truncated to 0, so used is 1 − 0 = 1.
  QCOMPARE(ValueTexts(dialog), (QStringList{"/media/stick", "[]", "vfat", "1 MB", "0 MB",
                                            "1 MB"}));

  // The same node clicked again after the volume changed: read afresh, nothing cached.
  f.drives.volumes[1].BytesAvailable = kMiB;
  f.drives.volumes[1].Label = QStringLiteral("STICK");
  ClickNode(dialog, f.Node(1));
  // Now free is 1 MiB, so used is 1 − 1 = 0, and the new label appears in brackets.
  QCOMPARE(ValueTexts(dialog), (QStringList{"/media/stick", "[STICK]", "vfat", "0 MB", "1 MB",
                                            "1 MB"}));
  // Three clicks, three queries.
  QCOMPARE(f.drives.queries.size(), 3);
}

void TestDrives::failedQueryShowsEmptyTextsAndZeros() {
  DialogFixture f;
  TFormDrive& dialog = f.Open();
  ClickNode(dialog, f.Node(0));
  // The volume went away (or cannot be read) while the dialog is open.
  f.drives.volumes[0].Ready = false;
  f.drives.volumes[0].BytesAvailable = -1;
  f.drives.volumes[0].BytesTotal = -1;
  ClickNode(dialog, f.Node(0));
  // With Ready false, the name and the file system are empty. Each −1 figure reads as 0 MB, so
  // used is 0 − 0.
  QCOMPARE(ValueTexts(dialog), (QStringList{"/", "", "", "0 MB", "0 MB", "0 MB"}));
}

void TestDrives::rootOrNothingChangesNoLabel() {
  DialogFixture f;
  TFormDrive& dialog = f.Open();
  // Six single spaces: the value texts before any drive has been shown.
  const QStringList blank(6, QStringLiteral(" "));
  QCOMPARE(ValueTexts(dialog), blank);
  // The handler is called directly while no item is selected.
  dialog.TreeViewClick();  // nothing selected
  QTreeWidgetItem* root = dialog.TreeView->topLevelItem(0);
  ClickNode(dialog, root);
  QCOMPARE(ValueTexts(dialog), blank);

  ClickNode(dialog, f.Node(0));
  const QStringList shown = ValueTexts(dialog);
  QCOMPARE(shown.value(0), QStringLiteral("/"));
  // Clicking the root after a drive leaves that drive's values in place, and no new query is made.
  ClickNode(dialog, root);
  QCOMPARE(ValueTexts(dialog), shown);
  QCOMPARE(f.drives.queries.size(), 1);
}

// Anywhere in the tree, also on the empty space below the nodes, a click shows the selected
// drive afresh; a click of another button does not.
void TestDrives::clickOnTheEmptySpaceShowsTheSelectedDrive() {
  DialogFixture f;
  TFormDrive& dialog = f.Open();
  // A point 3 pixels above the viewport's bottom edge, which the next check confirms lies on no
  // item.
  const QPoint below(5, dialog.TreeView->viewport()->height() - 3);
  QVERIFY(!dialog.TreeView->itemAt(below));
  QTest::mouseClick(dialog.TreeView->viewport(), Qt::LeftButton, {}, below);
  QCOMPARE(ValueTexts(dialog), QStringList(6, QStringLiteral(" ")));  // nothing selected yet
  QVERIFY(f.drives.queries.isEmpty());

  ClickNode(dialog, f.Node(0));
  f.drives.volumes[0].BytesAvailable = 2000 * kMiB;
  // Free was changed to 2000 MiB, so the refresh shows used as 4000 − 2000 = 2000.
  QTest::mouseClick(dialog.TreeView->viewport(), Qt::LeftButton, {}, below);
  QCOMPARE(ValueTexts(dialog), (QStringList{"/", "[root]", "ext4", "2000 MB", "2000 MB",
                                            "4000 MB"}));
  QCOMPARE(dialog.TreeView->currentItem(), f.Node(0));  // the selection stays
  QCOMPARE(f.drives.queries, (QStringList{"/", "/"}));
  // A right-button click at the same spot does not refresh.
  QTest::mouseClick(dialog.TreeView->viewport(), Qt::RightButton, {}, below);
  QCOMPARE(f.drives.queries.size(), 2);
}

void TestDrives::keyboardSelectionDoesNotRefresh() {
  DialogFixture f;
  TFormDrive& dialog = f.Open();
  ClickNode(dialog, f.Node(0));
  const QStringList shown = ValueTexts(dialog);
  dialog.TreeView->setFocus();
  // Down moves the current item to the stick, but neither the values nor the query count change.
  QTest::keyClick(dialog.TreeView, Qt::Key_Down);
  QCOMPARE(dialog.TreeView->currentItem(), f.Node(1));
  QCOMPARE(ValueTexts(dialog), shown);
  QCOMPARE(f.drives.queries.size(), 1);
}

// Each way of collapsing is tried: setExpanded(false), collapse(), the Left and Minus keys, and a
// double click. The root stays open with its three children.
void TestDrives::rootNeverCollapses() {
  DialogFixture f;
  TFormDrive& dialog = f.Open();
  QTreeWidgetItem* root = dialog.TreeView->topLevelItem(0);
  QVERIFY(root->isExpanded());
  root->setExpanded(false);
  QVERIFY(root->isExpanded());
  dialog.TreeView->collapse(dialog.TreeView->indexFromItem(root));
  QVERIFY(root->isExpanded());
  dialog.TreeView->setCurrentItem(root);
  dialog.TreeView->setFocus();
  QTest::keyClick(dialog.TreeView, Qt::Key_Left);
  QTest::keyClick(dialog.TreeView, Qt::Key_Minus);
  QTest::mouseDClick(dialog.TreeView->viewport(), Qt::LeftButton, {},
                     dialog.TreeView->visualItemRect(root).center());
  QVERIFY(root->isExpanded());
  QCOMPARE(NodeTexts(dialog).size(), 3);
}

void TestDrives::longMountPointStaysInsideTheFrame() {
  DialogFixture f;
  // 20 + 60 characters, enough to make the row and the value wider than usual.
  const QString longPoint = QStringLiteral("/run/media/somebody/") + QString(60, QLatin1Char('x'));
  f.drives.volumes.push_back(Volume(longPoint, DriveType::Removable, QStringLiteral("BACKUP"),
                                    QStringLiteral("exfat"), kMiB, kMiB));
  TFormDrive& dialog = f.Open();
  ClickNode(dialog, f.Node(3));
  // The full mount point is kept as the tooltip of the label that shows it.
  QCOMPARE(dialog.LabelDrive1->toolTip(), longPoint);
  // The volume-name label moves to the right of the mount point and still ends inside the frame.
  QVERIFY(dialog.Label->x() >= dialog.LabelDrive1->geometry().right());
  QVERIFY(dialog.Label->geometry().right() <= dialog.Bevel1->geometry().right());
  QVERIFY(dialog.Label->text().contains(QStringLiteral("[")));
  // A short mount point keeps the volume name where it always stood, 32 pixels on.
  ClickNode(dialog, f.Node(0));
  // After a short mount point, the offset is back to 32 pixels.
  QCOMPARE(dialog.Label->pos(), dialog.LabelDrive1->pos() + QPoint(32, 0));
}

void TestDrives::systemInfoClosesWhateverTheOutcome() {
  // Runs once with a panel program found and once with none; in both cases the System Info button
  // hides the dialog, and the dialog is freed later.
  for (const bool installed : {true, false}) {
    DialogFixture f;
    if (installed) f.shell.installed = QStringList{QStringLiteral("kinfocenter")};
    f.Open();
    QTest::mouseClick(f.dialog->SpeedButtonSys, Qt::LeftButton);
    QCOMPARE(f.shell.started,
             installed ? QStringList{QStringLiteral("/opt/bin/kinfocenter")} : QStringList{});
    QVERIFY(f.dialog->isHidden());
    // QTRY_VERIFY keeps the event loop running until the QPointer turns null, which a deferred
    // delete needs.
    QTRY_VERIFY(f.dialog.isNull());  // freed once closed
  }
}

// The menu action runs the dialog modally, so the OK click is queued with a zero-delay timer that
// fires inside the modal loop. FormDrive is read there to reach the dialog the action opened.
void TestDrives::openedFromTheMenuIsFreedOnClose() {
  DialogFixture f;
  TMainForm& form = f.fixture.form();
  QPointer<TFormDrive> seen;
  QTimer::singleShot(0, &form, [&] {
    seen = FormDrive;
    if (seen) QTest::mouseClick(seen->SpeedButtonOk, Qt::LeftButton);
  });
  // Returns only after the queued click on OK has closed the dialog.
  form.DriveInfo->trigger();  // modal until OK
  QVERIFY(seen.isNull() || !seen->isVisible());
  QTRY_VERIFY(seen.isNull());
  // The global pointer is null afterwards as well.
  QVERIFY(FormDrive.isNull());
}

// This machine's own volumes, compared with what df(1) says of the root.
void TestDrives::realRootVolumeAgreesWithDf() {
  MainFormFixture fixture;
  fixture.Create();
  auto* dialog = new TFormDrive(&fixture.form());
  dialog->show();
  QVERIFY(QTest::qWaitForWindowExposed(dialog));
  QTreeWidgetItem* rootVolume = nullptr;
  QTreeWidgetItem* tree = dialog->TreeView->topLevelItem(0);
  for (int i = 0; i < tree->childCount(); ++i) {
    // The root volume is found by its data role rather than its text, because the text carries the
    // type suffix.
    if (tree->child(i)->data(0, TFormDrive::kMountPointRole).toString() == QStringLiteral("/")) {
      rootVolume = tree->child(i);
    }
  }
  QVERIFY(rootVolume);
  QCOMPARE(rootVolume->text(0), QStringLiteral("/(Local Drive)"));
  ClickNode(*dialog, rootVolume);

  QProcess df;
  // -P asks for POSIX one-line output and -m for 1 MiB blocks, for the root only.
  df.start(QStringLiteral("df"), {QStringLiteral("-P"), QStringLiteral("-m"), QStringLiteral("/")});
  QVERIFY(df.waitForFinished(10000));
  // "Filesystem 1048576-blocks Used Available Capacity Mounted on", then the root's line.
  const QStringList fields =
      QString::fromLocal8Bit(df.readAllStandardOutput()).split(QLatin1Char('\n')).value(1)
          .split(QLatin1Char(' '), Qt::SkipEmptyParts);
  QVERIFY2(fields.size() >= 6, qPrintable(fields.join(QLatin1Char(' '))));
  const qint64 dfCapacity = fields[1].toLongLong();
  const qint64 dfAvailable = fields[3].toLongLong();
  auto figure = [](const QLabel* label) {
    QString text = label->text();
    // chop(3) removes the three-character " MB" suffix.
    text.chop(3);  // " MB"
    return text.toLongLong();
  };
  const qint64 capacity = figure(dialog->LabelCapacity1);
  const qint64 available = figure(dialog->LabelFree1);
  // df rounds up where we truncate; the disk may also change a little between the two reads.
  QVERIFY2(qAbs(capacity - dfCapacity) <= 1, qPrintable(QString::number(capacity)));
  QVERIFY2(qAbs(available - dfAvailable) <= 1, qPrintable(QString::number(available)));
  // Used must be exactly capacity minus available, since all three come from the same click.
  QCOMPARE(figure(dialog->LabelUsed1), capacity - available);
  QVERIFY(dialog->LabelSystem->text().size() > 0);
  QVERIFY(dialog->Label->text().startsWith(QLatin1Char('[')));
  dialog->close();
}

void TestDrives::realSourceListsInOrderAndRefusesOtherPaths() {
  const auto drives = CreateDriveSource();
  const QVector<DriveVolume> volumes = drives->Volumes();
  QStringList mountPoints;
  for (const DriveVolume& volume : volumes) {
    // No listed volume has type None.
    QVERIFY(volume.Type != DriveType::None);
    mountPoints << volume.MountPoint;
  }
  QStringList sorted = mountPoints;
  sorted.sort();
  // The volumes come sorted by mount point, and the root appears exactly once.
  QCOMPARE(mountPoints, sorted);
  QCOMPARE(mountPoints.count(QStringLiteral("/")), 1);

  // A folder on the root volume is no mount point: its figures would be the root's.
  QTemporaryDir dir;
  QVERIFY(dir.isValid());
  // A folder that is not itself a mount point is refused: the volume is not ready and both figures
  // are −1.
  const DriveVolume notMounted = drives->Query(dir.path());
  QVERIFY(!notMounted.Ready);
  QCOMPARE(notMounted.BytesAvailable, int64_t(-1));
  QCOMPARE(notMounted.BytesTotal, int64_t(-1));
  const DriveVolume root = drives->Query(QStringLiteral("/"));
  QVERIFY(root.Ready);
  QVERIFY(root.BytesTotal > 0);
}

// Generates main(), which creates the application object and runs each private slot in the order
// declared.
QTEST_MAIN(TestDrives)
#include "test_drives.moc"
