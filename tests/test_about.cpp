// SPDX-License-Identifier: MIT
// The About dialog: its two languages, the mail link's hover look under real pointer moves, and
// what Help and the link open.
#include <QtTest>

#include "forms/About.h"
#include "support/fixtures.h"
#include "system/shell.h"

namespace {

// Records each URL instead of opening it and reports success. Finding or starting a program always
// fails, so only OpenUrl calls can show up in opened.
class FakeShell : public ShellLauncher {
 public:
  bool OpenUrl(const QUrl& url) override {
    opened.push_back(url);
    return true;
  }
  QString FindProgram(const QString&) override { return QString(); }
  bool StartProgram(const QString&, const QStringList&) override { return false; }
  QList<QUrl> opened;
};

struct DialogFixture {
  // The shell goes into the services before Create, so the form is built with this fake.
  DialogFixture() {
    fixture.services.Shell = &shell;
    fixture.Create();
  }
  TAboutForm& Open() {
    // The dialog is parented to the main form. The QPointer turns null once the dialog is deleted,
    // which later checks use to see that closing freed it.
    dialog = new TAboutForm(&fixture.form());
    dialog->show();
    // Waiting for exposure lets pointer moves and geometry checks see a shown, laid-out window. A
    // timeout only warns.
    if (!QTest::qWaitForWindowExposed(dialog)) qWarning("dialog not exposed");
    return *dialog;
  }
  MainFormFixture fixture;
  FakeShell shell;
  QPointer<TAboutForm> dialog;
};

enum class Look { Regular, Hover };

// Returns Hover only for bold purple and Regular only for plain blue, and only while the label is
// centred in the panel and exactly as wide as its text. Anything else gives Look(-1), which equals
// neither value, so any comparison fails.
Look LinkLook(const TAboutForm& dialog) {
  const QLabel* link = dialog.LabelEmail;
  const QColor color = link->palette().color(QPalette::WindowText);
  // Centred in the panel in both looks, from the width the text has in this font.
  const int offset = 2 * link->x() + link->width() - dialog.Panel->width();
  // For example, a 300-pixel panel holding a label at x 100 that is 100 wide gives 200 + 100 - 300
  // = 0. The one pixel of slack allows for an odd leftover width.
  if (qAbs(offset) > 1 || link->width() != link->sizeHint().width()) return Look(-1);
  if (link->font().bold() && color == QColor(128, 0, 128)) return Look::Hover;
  if (!link->font().bold() && color == QColor(0, 0, 255)) return Look::Regular;
  return Look(-1);  // a mixture of the two: always wrong
}

// A point on a control, given in the dialog's coordinates.
QPoint On(const TAboutForm& dialog, const QWidget* control, QPoint offset = {3, 3}) {
  // mapTo turns a point in the control into the dialog's coordinates, which mouseMove on the
  // dialog expects.
  return control->mapTo(&dialog, offset);
}

}  // namespace

// Registering Look lets a QTest column hold it and QTEST compare it.
Q_DECLARE_METATYPE(Look)

class TestAbout : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void languages_data();
  void languages();
  void openedAfterASwitchShowsTheOtherLanguage();
  void hover_data();
  void hover();
  void mailLinkOpensMailtoAndCloses();
  void helpOpensTheReadMeBesideTheExecutable();
  void readMeIsFoundFromTheExecutableNotTheCurrentFolder();
  void openedFromTheMenuIsFreedAndStartsRegular();
};

void TestAbout::languages_data() {
  QTest::addColumn<bool>("english");
  QTest::addColumn<QString>("caption");
  QTest::addColumn<QString>("help");
  QTest::addColumn<QString>("author");
  // Each row picks a language on the main form before the dialog opens.
  QTest::newRow("English") << true << "About" << "Help" << "The Kestrova team";
  QTest::newRow("Russian") << false << "О Программе" << "Помощь" << "Команда Кестрова";
}

void TestAbout::languages() {
  DialogFixture f;
  QFETCH(bool, english);
  english ? f.fixture.form().EnglishClick() : f.fixture.form().RussianClick();
  TAboutForm& dialog = f.Open();
  QTEST(dialog.windowTitle(), "caption");
  QTEST(dialog.SpeedButtonHelp->text(), "help");
  QTEST(dialog.Label3->text(), "author");
  // The same in both languages.
  QCOMPARE(dialog.SpeedButtonA_Ok->text(), QStringLiteral("OK"));
  QCOMPARE(dialog.Label1->text(), QStringLiteral("Kestrova " KESTROVA_VERSION));
  QCOMPARE(dialog.LabelEmail->text(), QStringLiteral("e-mail: ") + TAboutForm::kMailAddress);
  // Nothing on the panel runs past its frame, in either language.
  for (const QWidget* child : dialog.Panel->findChildren<QWidget*>()) {
    QVERIFY2(dialog.Panel->contentsRect().contains(child->geometry()),
             qPrintable(child->objectName() + QLatin1Char(' ') +
                        QString::number(child->geometry().right())));
  }
}

// The second Open builds a new dialog after the switch, checking that a fresh dialog follows the
// form's current language.
void TestAbout::openedAfterASwitchShowsTheOtherLanguage() {
  DialogFixture f;
  f.fixture.form().EnglishClick();
  f.Open();
  QCOMPARE(f.dialog->windowTitle(), QStringLiteral("About"));
  f.dialog->close();
  f.fixture.form().RussianClick();
  TAboutForm& reopened = f.Open();
  QCOMPARE(reopened.windowTitle(), QStringLiteral("О Программе"));
  QCOMPARE(reopened.SpeedButtonHelp->text(), QStringLiteral("Помощь"));
  QCOMPARE(reopened.Label3->text(), QStringLiteral("Команда Кестрова"));
}

void TestAbout::hover_data() {
  // Pointer positions in turn, by name, and the look after the last one.
  QTest::addColumn<QStringList>("moves");
  QTest::addColumn<Look>("look");
  QTest::newRow("over the link") << QStringList{"link"} << Look::Hover;
  QTest::newRow("repeated moves over the link stay bold")
      << QStringList{"link", "link", "link", "link"} << Look::Hover;
  QTest::newRow("one move over the panel restores") << QStringList{"link", "link", "panel"}
                                                    << Look::Regular;
  QTest::newRow("one move over the dialog restores") << QStringList{"link", "dialog"}
                                                     << Look::Regular;
  QTest::newRow("back over the link") << QStringList{"link", "panel", "link"} << Look::Hover;
  QTest::newRow("the logo leaves it lit") << QStringList{"link", "logo"} << Look::Hover;
  QTest::newRow("the other labels leave it lit")
      << QStringList{"link", "product", "sign", "author"} << Look::Hover;
  QTest::newRow("the buttons leave it lit") << QStringList{"link", "ok", "help"} << Look::Hover;
  QTest::newRow("the logo leaves it regular") << QStringList{"logo"} << Look::Regular;
}

void TestAbout::hover() {
  DialogFixture f;
  TAboutForm& dialog = f.Open();
  QCOMPARE(LinkLook(dialog), Look::Regular);
  // Points are computed once the dialog is shown. The link's entry is replaced inside the loop.
  const QMap<QString, QPoint> places{
      {"link", On(dialog, dialog.LabelEmail, {10, 5})},
      {"panel", On(dialog, dialog.Panel, {4, 130})},
      {"dialog", QPoint(150, 150)},
      {"logo", On(dialog, dialog.Image1, {100, 40})},
      {"product", On(dialog, dialog.Label1)},
      {"sign", On(dialog, dialog.Label2, {2, 5})},
      {"author", On(dialog, dialog.Label3)},
      {"ok", On(dialog, dialog.SpeedButtonA_Ok, {50, 10})},
      {"help", On(dialog, dialog.SpeedButtonHelp, {50, 10})},
  };
  QFETCH(QStringList, moves);
  // A move to where the pointer already is reaches no one; start from a spot no row uses.
  QTest::mouseMove(&dialog, On(dialog, dialog.SpeedButtonHelp, {7, 7}));
  int step = 0;
  for (const QString& move : moves) {
    // Every move lands on the control meant, wherever the link has moved to meanwhile.
    ++step;
    // The link point is recomputed each step and shifted right by the step number. Repeated link
    // moves then land on distinct points, and they still hit the label after bold text widens it.
    const QPoint where = move == QStringLiteral("link")
                             ? On(dialog, dialog.LabelEmail, {10 + step, 5})
                             : places.value(move);
    QTest::mouseMove(&dialog, where);
    // Delivers the move's handling before the next move is sent.
    QCoreApplication::processEvents();
  }
  QTEST(LinkLook(dialog), "look");
}

void TestAbout::mailLinkOpensMailtoAndCloses() {
  DialogFixture f;
  TAboutForm& dialog = f.Open();
  // The click point is in the label's own coordinates.
  QTest::mouseClick(dialog.LabelEmail, Qt::LeftButton, {}, QPoint(10, 5));
  QCOMPARE(f.shell.opened, QList<QUrl>{QUrl(QStringLiteral("mailto:kestrova@example.org"))});
  // QTRY_VERIFY keeps running the event loop until the deferred deletion has freed the dialog.
  QTRY_VERIFY(f.dialog.isNull());
}

void TestAbout::helpOpensTheReadMeBesideTheExecutable() {
  DialogFixture f;
  // Started from another folder that holds a read-me of its own.
  QTemporaryDir elsewhere;
  // An empty decoy read-me in the current folder. Opening it would mean the path was taken
  // relative to the current folder.
  QFile decoy(elsewhere.filePath(QStringLiteral("ReadMe.txt")));
  QVERIFY(decoy.open(QIODevice::WriteOnly));
  decoy.close();
  const QString before = QDir::currentPath();
  QVERIFY(QDir::setCurrent(elsewhere.path()));
  TAboutForm& dialog = f.Open();
  QTest::mouseClick(dialog.SpeedButtonHelp, Qt::LeftButton);
  // The folder is restored before QCOMPARE, which returns on failure and would otherwise leave the
  // process in a folder about to be removed.
  QDir::setCurrent(before);
  // The fixture's Paths come from LocationsIn over its folder, so Help must open the read-me
  // there.
  QCOMPARE(f.shell.opened,
           QList<QUrl>{QUrl::fromLocalFile(f.fixture.Folder() + QStringLiteral("ReadMe.txt"))});
  QTRY_VERIFY(f.dialog.isNull());
}

void TestAbout::readMeIsFoundFromTheExecutableNotTheCurrentFolder() {
  QTemporaryDir elsewhere;
  QFile decoy(elsewhere.filePath(QStringLiteral("ReadMe.txt")));
  QVERIFY(decoy.open(QIODevice::WriteOnly));
  decoy.close();
  const QString before = QDir::currentPath();
  QVERIFY(QDir::setCurrent(elsewhere.path()));
  // Either location is accepted: beside the executable, or the documentation folder the build
  // defines.
  const Locations paths = ResolveLocations(QCoreApplication::applicationDirPath());
  QDir::setCurrent(before);
  QVERIFY(QFileInfo(paths.ReadMePath).isAbsolute());
  QVERIFY2(paths.ReadMePath ==
                   QCoreApplication::applicationDirPath() + QStringLiteral("/ReadMe.txt") ||
               paths.ReadMePath == QStringLiteral(KESTROVA_DOCDIR "/ReadMe.txt"),
           qPrintable(paths.ReadMePath));
}

void TestAbout::openedFromTheMenuIsFreedAndStartsRegular() {
  DialogFixture f;
  TMainForm& form = f.fixture.form();
  for (int opening = 0; opening < 2; ++opening) {
    QPointer<TAboutForm> seen;
    bool regularAtStart = false;
    // The About action blocks in a modal loop, so the dialog is driven from a zero-delay timer
    // that fires inside that loop.
    QTimer::singleShot(0, &form, [&] {
      seen = AboutForm;
      // When no dialog is open, regularAtStart stays false and the check after trigger fails.
      if (!seen) return;
      regularAtStart = LinkLook(*seen) == Look::Regular;
      seen->LabelEmailMouseMove();  // leave it lit; the next opening starts afresh
      QTest::mouseClick(seen->SpeedButtonA_Ok, Qt::LeftButton);
    });
    form.About->trigger();  // modal until OK
    QVERIFY(regularAtStart);
    // After OK the dialog must be deleted, not just hidden, before the next opening.
    QTRY_VERIFY(seen.isNull());
  }
  // Neither opening clicked the link or Help, so nothing was opened.
  QVERIFY(f.shell.opened.isEmpty());
}

// QTEST_MAIN creates the application object and runs each private slot, calling each _data
// function to feed its test's rows.
QTEST_MAIN(TestAbout)
#include "test_about.moc"
