// SPDX-License-Identifier: MIT
// The interface language of the main window: every text and left in both languages, when
// each reaches the screen, and a repeat of the language in force.
#include <QtTest>

#include "support/fixtures.h"

namespace {

// The value of one target of the language table as the window holds it now.
QString TargetValue(TMainForm& f, const QString& target) {
  // Maps each table target to a lambda that reads the window's current value at call time. Numeric
  // lefts come back as decimal text, and an unknown name yields a marker that fails any
  // comparison.
  const QHash<QString, std::function<QString()>> targets{
      {"PhysCaptionText", [&] { return f.Kinds[MemoryKind::Physical].CaptionText; }},
      {"PageCaptionText", [&] { return f.Kinds[MemoryKind::PageFile].CaptionText; }},
      {"VirtualCaptionText", [&] { return f.Kinds[MemoryKind::Virtual].CaptionText; }},
      {"FreeText", [&] { return f.FreeText; }},
      {"MaxText", [&] { return f.MaxText; }},
      {"MbText", [&] { return f.MbText; }},
      {"PhysCaptionLeft",
       [&] { return QString::number(f.Kinds[MemoryKind::Physical].CaptionLeft); }},
      {"PageCaptionLeft",
       [&] { return QString::number(f.Kinds[MemoryKind::PageFile].CaptionLeft); }},
      {"VirtualCaptionLeft",
       [&] { return QString::number(f.Kinds[MemoryKind::Virtual].CaptionLeft); }},
      {"View", [&] { return f.View->text(); }},
      {"View menu title", [&] { return f.ViewMenu->title(); }},
      {"PhysMemory", [&] { return f.PhysMemory->text(); }},
      {"PageFile", [&] { return f.PageFile->text(); }},
      {"VirtualMemory", [&] { return f.VirtualMemory->text(); }},
      {"Record", [&] { return f.Record->text(); }},
      {"Play", [&] { return f.Play->text(); }},
      {"Open", [&] { return f.Open->text(); }},
      {"DriveInfo", [&] { return f.DriveInfo->text(); }},
      {"Options", [&] { return f.Options->text(); }},
      {"Print", [&] { return f.Print->text(); }},
      {"Language", [&] { return f.Language->text(); }},
      {"Language menu title", [&] { return f.LanguageMenu->title(); }},
      {"English", [&] { return f.English->text(); }},
      {"Russian", [&] { return f.Russian->text(); }},
      {"About", [&] { return f.About->text(); }},
      {"Exit", [&] { return f.Exit->text(); }},
      {"SpeedButtonClose", [&] { return f.SpeedButtonClose->toolTip(); }},
      {"SpeedButtonRoll", [&] { return f.SpeedButtonRoll->toolTip(); }},
      {"SpeedButtonMenu", [&] { return f.SpeedButtonMenu->toolTip(); }},
  };
  const auto it = targets.find(target);
  return it == targets.end() ? QStringLiteral("<unknown target>") : (*it)();
}

// The order Snapshot uses, naming the same targets as TargetValue and the table rows.
const QStringList kTargets{"PhysCaptionText",
                           "PageCaptionText",
                           "VirtualCaptionText",
                           "FreeText",
                           "MaxText",
                           "MbText",
                           "PhysCaptionLeft",
                           "PageCaptionLeft",
                           "VirtualCaptionLeft",
                           "View",
                           "View menu title",
                           "PhysMemory",
                           "PageFile",
                           "VirtualMemory",
                           "Record",
                           "Play",
                           "Open",
                           "DriveInfo",
                           "Options",
                           "Print",
                           "Language",
                           "Language menu title",
                           "English",
                           "Russian",
                           "About",
                           "Exit",
                           "SpeedButtonClose",
                           "SpeedButtonRoll",
                           "SpeedButtonMenu"};

QStringList Snapshot(TMainForm& f) {
  QStringList values;
  for (const QString& target : kTargets) values << TargetValue(f, target);
  // Adding the check states of both language items lets a snapshot comparison catch a changed
  // checkmark too.
  values << QString::number(f.English->isChecked()) << QString::number(f.Russian->isChecked());
  return values;
}

// Caption texts and lefts of the shown panels, as on the screen.
QStringList PanelCaptions(TMainForm& f) {
  QStringList captions;
  // Slots 0 to LastSlot inclusive are the shown panels, each entry being text plus " @" and the
  // label's x, such as "... MB @53".
  for (int slot = 0; slot <= f.LastSlot; ++slot) {
    const QLabel* label = f.Panels[slot].Caption;
    captions << QStringLiteral("%1 @%2").arg(label->text()).arg(label->x());
  }
  return captions;
}

}  // namespace

class TestLanguage : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void init();
  void cleanup();
  void table_data();
  void table();
  void russianUnitHasLatinM();
  void languageInForceChangesNothing();
  void switchWhilePausedReachesCaptionsAtNextTick();
  void switchWithNoPanelReachesTheNextPanel();

 private:
  std::unique_ptr<MainFormFixture> fx_;
};

// Each test function gets a freshly created window, so a language picked in one test never carries
// into the next.
void TestLanguage::init() {
  fx_ = std::make_unique<MainFormFixture>();
  fx_->Create();
}

void TestLanguage::cleanup() { fx_.reset(); }

// Lefts are given as text because TargetValue returns them through QString::number.
void TestLanguage::table_data() {
  QTest::addColumn<QString>("target");
  QTest::addColumn<QString>("english");
  QTest::addColumn<QString>("russian");
  auto row = [](const char* target, const QString& english, const QString& russian) {
    QTest::newRow(target) << QString::fromLatin1(target) << english << russian;
  };
  row("PhysCaptionText", "Phys Memory Used - ", "Занято Физ. Памяти - ");
  row("PageCaptionText", "Page Memory Used - ", "Занято Файл Подкачки - ");
  row("VirtualCaptionText", "Virtual Memory Used - ", "Занято Вирт. Памяти - ");
  // The Russian unit is a Latin M followed by a Cyrillic letter, which russianUnitHasLatinM checks
  // code point by code point.
  row("FreeText", " MB, Free - ", " MБ, Свободно - ");
  row("MaxText", " MB, Max - ", " MБ, Mакс - ");
  row("MbText", " MB", " MБ");
  row("PhysCaptionLeft", "53", "28");
  row("PageCaptionLeft", "52", "15");
  row("VirtualCaptionLeft", "49", "19");
  row("View", "View", "Просмотр");
  row("View menu title", "View", "Просмотр");
  row("PhysMemory", "Phys Memory", "Физическая Память");
  row("PageFile", "PageFile", "Файл Подкачки");
  row("VirtualMemory", "VirtualMemory", "Виртуальная Память");
  row("Record", "Record (on/off)", "Запись (вкл/выкл)");
  row("Play", "Play (on/off)", "Пуск (вкл/выкл)");
  row("Open", "Open...", "Открыть...");
  row("DriveInfo", "Drive Info...", "Сведения О Дисках...");
  row("Options", "Options...", "Настройки...");
  row("Print", "Print", "Печать");
  row("Language", "Language", "Язык");
  row("Language menu title", "Language", "Язык");
  row("English", "English", "Английский");
  row("Russian", "Russian", "Русский");
  row("About", "About...", "О Программе...");
  row("Exit", "Exit", "Выход");
  row("SpeedButtonClose", "Close", "Закрыть");
  row("SpeedButtonRoll", "Minimize", "Свернуть");
  row("SpeedButtonMenu", "Menu", "Меню");
}

// Both ways and back, through the menu items as the user picks them.
void TestLanguage::table() {
  QFETCH(QString, target);
  QFETCH(QString, english);
  QFETCH(QString, russian);
  TMainForm& form = fx_->form();
  QCOMPARE(TargetValue(form, target), english);  // the start applied English
  // Triggering the QAction goes through the same path as a menu pick, and afterwards exactly one
  // of the two items must be checked.
  form.Russian->trigger();
  QCOMPARE(TargetValue(form, target), russian);
  QVERIFY(form.Russian->isChecked());
  QVERIFY(!form.English->isChecked());
  form.English->trigger();
  QCOMPARE(TargetValue(form, target), english);
  QVERIFY(form.English->isChecked());
  QVERIFY(!form.Russian->isChecked());
}

void TestLanguage::russianUnitHasLatinM() {
  TMainForm& form = fx_->form();
  form.RussianClick();
  // The unit is space, Latin M (U+004D) and Cyrillic Be (U+0411).
  QCOMPARE(form.MbText, QString::fromUtf16(u"\u0020\u004D\u0411"));
  for (const QString& text : {form.MbText, form.FreeText, form.MaxText}) {
    QVERIFY2(!text.contains(QChar(0x041C)), qPrintable(text));  // no Cyrillic Em
  }
  // The word after the unit in MaxText also starts with a Latin M.
  QVERIFY(form.MaxText.startsWith(QString::fromUtf16(u" \u004D\u0411, \u004D\u0430\u043A\u0441")));
}

void TestLanguage::languageInForceChangesNothing() {
  TMainForm& form = fx_->form();
  for (QAction* item : {form.English, form.Russian}) {
    // Makes this language the one in force before taking the baseline.
    item->trigger();
    const QStringList before = Snapshot(form);
    const QStringList captions = PanelCaptions(form);
    // Picking the checked item again: Qt would uncheck it, the handler keeps it checked.
    item->trigger();
    QCOMPARE(Snapshot(form), before);
    QVERIFY(item->isChecked());
    (item == form.English ? form.EnglishClick() : form.RussianClick());
    QCOMPARE(Snapshot(form), before);
    QCOMPARE(PanelCaptions(form), captions);
  }
}

// The start shows three panels. Pausing stops TimerScroll, so a language switch updates menus and
// tooltips at once but leaves the panel captions until the next tick. That tick is run here by
// calling TimerScrollTimer directly.
void TestLanguage::switchWhilePausedReachesCaptionsAtNextTick() {
  TMainForm& form = fx_->form();
  QCOMPARE(form.LastSlot, 2);
  form.GraphImageClick();  // pause
  QVERIFY(!form.TimerScroll->isActive());
  const QStringList english = PanelCaptions(form);
  QVERIFY2(english.value(0).startsWith("Phys Memory Used - "), qPrintable(english.join('|')));
  QVERIFY2(english.value(0).endsWith(" MB @53"), qPrintable(english.join('|')));

  form.RussianClick();
  QCOMPARE(form.PhysMemory->text(), QStringLiteral("Физическая Память"));  // the menu at once
  QCOMPARE(form.SpeedButtonClose->toolTip(), QStringLiteral("Закрыть"));
  // Letting events run for 50 ms shows that nothing else redraws the captions in the meantime.
  QTest::qWait(50);
  QCOMPARE(PanelCaptions(form), english);  // the captions wait for the tick

  form.TimerScrollTimer();
  const QStringList russian = PanelCaptions(form);
  QCOMPARE(russian.size(), 3);
  QVERIFY2(russian[0].startsWith(QStringLiteral("Занято Физ. Памяти - ")), qPrintable(russian[0]));
  // 28, and then 15 and 19 below, are the Russian lefts from the table.
  QVERIFY2(russian[0].endsWith(QStringLiteral(" MБ @28")), qPrintable(russian[0]));
  QVERIFY(russian[0].contains(QStringLiteral(" MБ, Свободно - ")));
  QVERIFY(russian[0].contains(QStringLiteral(" MБ, Mакс - ")));
  QVERIFY2(russian[1].startsWith(QStringLiteral("Занято Файл Подкачки - ")),
           qPrintable(russian[1]));
  QVERIFY(russian[1].endsWith(QStringLiteral(" @15")));
  QVERIFY2(russian[2].startsWith(QStringLiteral("Занято Вирт. Памяти - ")), qPrintable(russian[2]));
  QVERIFY(russian[2].endsWith(QStringLiteral(" @19")));
}

// With the page-file and virtual panels hidden, only slot 0 remains. A panel shown again after the
// switch takes the next slot, with the Russian text and the Russian left of 19.
void TestLanguage::switchWithNoPanelReachesTheNextPanel() {
  TMainForm& form = fx_->form();
  form.PageFileClick();
  form.VirtualMemoryClick();
  QCOMPARE(form.LastSlot, 0);
  form.RussianClick();
  form.VirtualMemoryClick();  // shown again, at the bottom, in the language now in force
  QCOMPARE(form.LastSlot, 1);
  QVERIFY(form.Panels[1].Caption->text().startsWith(QStringLiteral("Занято Вирт. Памяти - ")));
  QCOMPARE(form.Panels[1].Caption->x(), 19);
}

// Runs the tests with a full application, since the window uses widgets.
QTEST_MAIN(TestLanguage)
#include "test_language.moc"
