// SPDX-License-Identifier: MIT
// The Options dialog: layout and texts, the character filter, Enter, markers, colours, the
// sound file, OK and Cancel, and errors from pasted text.
#include <QClipboard>
#include <QSettings>
#include <QtTest>

#include "app/application.h"
#include "forms/Option.h"
#include "forms/error_box.h"
#include "support/fixtures.h"

namespace {

// A dialog over the fixture's main form, shown and active, as the user would see it.
TFormOptions* OpenOptions(TMainForm& form) {
  // The dialog is parented to the main form and is not shown modally here, so tests can drive it
  // directly. Each test still closes it, and WA_DeleteOnClose then schedules its deletion.
  auto* dialog = new TFormOptions(&form);
  dialog->show();
  // Keyboard tests need the dialog to own focus. A dialog that never becomes active only produces
  // a warning here, so the checks that follow report the real failure.
  dialog->activateWindow();
  if (!QTest::qWaitForWindowActive(dialog)) qWarning("the Options dialog did not become active");
  return dialog;
}

// Deletes what WA_DeleteOnClose scheduled.
void FlushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

// Grabs the widget as rendered and masks off the alpha byte, so the result can be compared with
// qRgb values whatever alpha the grab carries. For example, 0xFF808080 & 0xFFFFFF gives 0x808080.
// Coordinates are in the widget's own pixels.
QRgb PixelAt(QWidget* widget, int x, int y) {
  return widget->grab().toImage().pixel(x, y) & 0xFFFFFF;
}

// Pastes through Shift+Insert, the route the character filter lets through. Ctrl+V is swallowed,
// as the Ctrl+V row of characterFilter shows. end(false) puts the cursor after any existing text
// without selecting it, so the paste appends rather than replaces.
void Paste(QLineEdit* edit, const QString& text) {
  QGuiApplication::clipboard()->setText(text);
  edit->setFocus();
  edit->end(false);
  QTest::keyClick(edit, Qt::Key_Insert, Qt::ShiftModifier);
}

// Maps a data row's field name to the dialog's line edit. Any name not matched falls through to
// EditVirtual, so a misspelt name quietly exercises the virtual-memory field.
QLineEdit* FieldNamed(TFormOptions& d, const QString& name) {
  if (name == QLatin1String("EditFrequency")) return d.EditFrequency;
  if (name == QLatin1String("EditPhys")) return d.EditPhys;
  if (name == QLatin1String("EditPage")) return d.EditPage;
  return d.EditVirtual;
}

// Captures what the standard error box would show.
struct ErrorBoxCapture {
  // Routes error-box texts into messages for as long as this object lives. The lambda captures
  // this, so the object must stay where it was constructed. It must not be copied or moved while
  // the handler is installed.
  ErrorBoxCapture() {
    SetErrorBoxHandler([this](const QString& message) { messages << message; });
  }
  // Clears the handler so later code gets the standard box back rather than a call into a
  // destroyed object.
  ~ErrorBoxCapture() { SetErrorBoxHandler({}); }
  QStringList messages;
};

}  // namespace

// Each slot builds its own MainFormFixture and form. The clipboard and the global FormOptions
// pointer are what one slot can leave behind for the next, which is why slots set the clipboard
// before use and check FormOptions is null.
class TestOptions : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void opensWithTheMainFormsValues();
  void layout();
  void texts_data();
  void texts();
  void reopenedAfterALanguageSwitchShowsTheOtherLanguage();
  void tabOrderWithoutSelection();
  void characterFilter_data();
  void characterFilter();
  void enterAppliesTheNumbers_data();
  void enterAppliesTheNumbers();
  void enterTouchesNothingElseAndCancelKeepsIt();
  void markers_data();
  void markers();
  void cancelAfterChangesLeavesTheMainForm();
  void colourChooserStartsAtTheLastConfirmedColour();
  void soundFileChooserAndTest();
  void okAppliesEverythingAndSaves();
  void reopeningShowsTheMainFormNotTheLastDialog();
  void pastedNonNumber_data();
  void pastedNonNumber();
  void modalCentredAndSamplingGoesOn();
  void storedValuesShownInFull_data();
  void storedValuesShownInFull();
  void typingIntoALongStoredValue_data();
  void typingIntoALongStoredValue();
};

// Every Config field is set before the dialog is opened, because the dialog copies them at
// construction; later changes to Config would not show.
void TestOptions::opensWithTheMainFormsValues() {
  MainFormFixture fixture;
  TMainForm& form = fixture.Create();
  form.Config.Frequency = 750;
  form.Config.Limit[MemoryKind::Physical] = 100;
  form.Config.Limit[MemoryKind::PageFile] = 0;
  form.Config.Limit[MemoryKind::Virtual] = 999999;
  form.Config.Sound = false;
  form.Config.BringBack = true;
  form.Config.StayOnTop = false;
  form.Config.ColorNormal = RgbToTColor(1, 2, 3);
  form.Config.ColorWarning = RgbToTColor(200, 0, 0);
  // 4259584 is 0x40FF00. Read with red in the low byte, it is red 0, green 255, blue 64, the
  // QColor Shape13 is expected to show further down.
  form.Config.ColorPlay = 4259584;
  // The path contains a blank, and the label is expected to show only the part after the last
  // slash, blank included.
  form.Config.SoundPath = QStringLiteral("/usr/share/sounds/alarm clock.wav");
  QPointer<TFormOptions> dialog = OpenOptions(form);
  QCOMPARE(dialog->EditFrequency->text(), QStringLiteral("750"));
  QCOMPARE(dialog->EditPhys->text(), QStringLiteral("100"));
  QCOMPARE(dialog->EditPage->text(), QStringLiteral("0"));
  QCOMPARE(dialog->EditVirtual->text(), QStringLiteral("999999"));
  // Each option shows as an inner square that is visible only when the option is on. Sound is off
  // (S2 hidden), bring-back is on (T2 shown) and stay-on-top is off (A2 hidden).
  QVERIFY(dialog->ShapeS2->isHidden());
  QVERIFY(!dialog->ShapeT2->isHidden());
  QVERIFY(dialog->ShapeA2->isHidden());
  QCOMPARE(dialog->Shape11->BrushColor(), QColor(1, 2, 3));
  QCOMPARE(dialog->Shape12->BrushColor(), QColor(200, 0, 0));
  QCOMPARE(dialog->Shape13->BrushColor(), QColor(0, 255, 64));
  QCOMPARE(dialog->LabelSound->text(), QStringLiteral("alarm clock.wav"));
  QCOMPARE(dialog->NewSoundPath, form.Config.SoundPath);
  QVERIFY(dialog->FilterKeys);
  // The colour chooser's starting colour is black in a fresh dialog, whatever the three swatches
  // hold.
  QCOMPARE(dialog->ColorDialogColor, QColor(Qt::black));
  // The sound chooser opens in the fixture's folder, not in the folder of the current sound file.
  QCOMPARE(dialog->OpenDialogSoundInitialDir, fixture.Folder());
  dialog->close();

  // No sound at all: the label is empty, and a file name that looks like markup stays text.
  form.Config.SoundPath.clear();
  // The same form is reused. The dialog from the previous opening was closed, and the new one
  // reads the now empty SoundPath.
  dialog = OpenOptions(form);
  QCOMPARE(dialog->LabelSound->text(), QString());
  QCOMPARE(dialog->NewSoundPath, QString());
  dialog->close();
  form.Config.SoundPath = QStringLiteral("/tmp/<i>x.wav");
  dialog = OpenOptions(form);
  // Plain text format is required: with automatic detection a name such as "<i>x.wav" would be
  // taken as markup and render as an italic "x.wav".
  QCOMPARE(dialog->LabelSound->textFormat(), Qt::PlainText);
  QCOMPARE(dialog->LabelSound->text(), QStringLiteral("<i>x.wav"));
  dialog->close();
}

void TestOptions::layout() {
  MainFormFixture fixture;
  TMainForm& form = fixture.Create();
  QPointer<TFormOptions> d = OpenOptions(form);
  // The size is fixed: equal minimum and maximum size leave the user nothing to resize.
  QCOMPARE(d->size(), QSize(345, 513));
  QCOMPARE(d->minimumSize(), d->maximumSize());
  QVERIFY(d->testAttribute(Qt::WA_DeleteOnClose));
  QVERIFY(d->windowFlags() & Qt::WindowCloseButtonHint);
  // Only the close button may appear in the title bar; minimize, maximize and context help must
  // all be absent.
  QVERIFY(!(d->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                                Qt::WindowContextHelpButtonHint)));
  QCOMPARE(d->font().pixelSize(), 11);
  QCOMPARE(d->Bevel1->frameShape(), QFrame::Panel);
  QCOMPARE(d->Bevel1->frameShadow(), QFrame::Sunken);

  // A table of expected pixel geometries, so that a mismatch names the control through QVERIFY2
  // instead of a bare line.
  const struct {
    const char* name;
    QWidget* control;
    QRect geometry;
  } fixed[] = {
      {"Bevel1", d->Bevel1, {8, 8, 329, 457}},
      {"Shape6", d->Shape6, {24, 24, 297, 113}},
      {"Shape8", d->Shape8, {24, 232, 297, 81}},
      {"Shape10", d->Shape10, {24, 336, 297, 113}},
      {"EditPhys", d->EditPhys, {192, 44, 113, 13}},
      {"EditPage", d->EditPage, {192, 76, 113, 13}},
      {"EditVirtual", d->EditVirtual, {192, 108, 113, 13}},
      {"EditFrequency", d->EditFrequency, {192, 156, 113, 13}},
      {"ShapeA1", d->ShapeA1, {190, 190, 11, 11}},
      {"ShapeA2", d->ShapeA2, {193, 193, 5, 5}},
      {"ShapeS1", d->ShapeS1, {104, 255, 11, 11}},
      {"ShapeS2", d->ShapeS2, {107, 258, 5, 5}},
      {"ShapeT1", d->ShapeT1, {272, 254, 11, 11}},
      {"ShapeT2", d->ShapeT2, {275, 257, 5, 5}},
      {"SpeedButtonSound", d->SpeedButtonSound, {68, 284, 20, 20}},
      {"SpeedButtonTest", d->SpeedButtonTest, {92, 284, 50, 20}},
      {"LabelSound", d->LabelSound, {192, 288, 121, 13}},
      {"Shape11", d->Shape11, {192, 359, 113, 13}},
      {"Shape12", d->Shape12, {192, 391, 113, 13}},
      {"Shape13", d->Shape13, {192, 423, 113, 13}},
      {"SpeedButtonOk", d->SpeedButtonOk, {52, 480, 105, 20}},
      {"SpeedButtonCancel", d->SpeedButtonCancel, {188, 480, 105, 20}},
  };
  for (const auto& c : fixed) QVERIFY2(c.control->geometry() == c.geometry, c.name);

  // Every grey frame is one pixel larger on each side than what it frames.
  const struct {
    const char* name;
    ShapeControl* frame;
    QWidget* inside;
  } frames[] = {
      {"Shape3", d->Shape3, d->EditPhys},       {"Shape4", d->Shape4, d->EditPage},
      {"Shape5", d->Shape5, d->EditVirtual},    {"Shape2", d->Shape2, d->EditFrequency},
      {"Shape14", d->Shape14, d->SpeedButtonSound}, {"Shape15", d->Shape15, d->SpeedButtonTest},
      {"Shape1", d->Shape1, d->SpeedButtonOk},  {"Shape7", d->Shape7, d->SpeedButtonCancel},
  };
  for (const auto& f : frames) {
    QVERIFY2(f.frame->geometry() == f.inside->geometry().adjusted(-1, -1, 1, 1), f.name);
    QVERIFY2(f.frame->PenColor() == QColor(128, 128, 128), f.name);
    // An invalid brush colour means the frame is not filled, so the field or button inside stays
    // visible through it.
    QVERIFY2(!f.frame->BrushColor().isValid(), f.name);
  }
  // The edits have no frame of their own; the grey ShapeControl around each one is the only
  // border.
  for (QLineEdit* edit : {d->EditPhys, d->EditPage, d->EditVirtual, d->EditFrequency}) {
    QVERIFY(!edit->hasFrame());
  }
  // TypingLimit is separate from what the field can display: a stored value longer than the limit
  // is still shown in full. typingIntoALongStoredValue and storedValuesShownInFull depend on this.
  QCOMPARE(d->EditPhys->TypingLimit(), 6);
  QCOMPARE(d->EditPage->TypingLimit(), 6);
  QCOMPARE(d->EditVirtual->TypingLimit(), 6);
  QCOMPARE(d->EditFrequency->TypingLimit(), 5);
  for (QWidget* w : std::initializer_list<QWidget*>{
           d->ShapeS1, d->ShapeS2, d->ShapeT1, d->ShapeT2, d->ShapeA1, d->ShapeA2, d->Shape11,
           d->Shape12, d->Shape13, d->SpeedButtonSound, d->SpeedButtonTest, d->SpeedButtonOk,
           d->SpeedButtonCancel}) {
    // Every clickable shape and button, not only the real buttons, shows the pointing-hand cursor.
    QCOMPARE(w->cursor().shape(), Qt::PointingHandCursor);
  }
  // On screen: the frame's line shows left of a borderless field, the field's white inside.
  QCOMPARE(PixelAt(d, 191, 50), qRgb(128, 128, 128) & 0xFFFFFF);
  QCOMPARE(PixelAt(d, 192, 50), QColor(Qt::white).rgb() & 0xFFFFFF);
  // The OK button starts at x 52, so x 51 is its frame's left line. y 490 lies within the button's
  // rows, 480 to 499.
  QCOMPARE(PixelAt(d, 51, 490), qRgb(128, 128, 128) & 0xFFFFFF);
  d->close();
}

// The labels column lists Label1 to Label14 in order; texts() compares them by index.
void TestOptions::texts_data() {
  QTest::addColumn<bool>("english");
  QTest::addColumn<QString>("caption");
  QTest::addColumn<QStringList>("labels");  // Label1 .. Label14
  QTest::addColumn<QString>("cancel");
  QTest::addColumn<QString>("test");
  // The blanks around the group titles are part of the expected text. They give the gaps in the
  // frame lines that texts() checks at the title's x + 1.
  QTest::newRow("English") << true << "Options"
                           << QStringList{"Frequency (50ms-60000ms)",
                                          "Phys Memory (MB)",
                                          "Page Memory (MB)",
                                          "Virtual Memory (MB)",
                                          " Warning of overstepping ",
                                          "Sound",
                                          "  Crop Up",
                                          " Mode Warning ",
                                          "Application Stay On Top",
                                          "Normal",
                                          "Warning",
                                          "Play",
                                          " Color Graphic ",
                                          "   File:"}
                           << "Cancel" << "Test";
  // "(MБ)": a Latin M, then a Cyrillic Be.
  QTest::newRow("Russian") << false << QString::fromUtf8("Настройки")
                           << QStringList{QString::fromUtf8("Частота (50мс-60000мс)"),
                                          QString::fromUtf8("Физическая Память (M\xD0\x91)"),
                                          QString::fromUtf8("Файл Подкачки (M\xD0\x91)"),
                                          QString::fromUtf8("Виртуальная Память (M\xD0\x91)"),
                                          QString::fromUtf8(" Предупреждение о превышении "),
                                          QString::fromUtf8("Звук"),
                                          QString::fromUtf8("Всплытие"),
                                          QString::fromUtf8(" Способ Предупреждения "),
                                          QString::fromUtf8("Приложение Поверх Всех"),
                                          QString::fromUtf8("Нормальный"),
                                          QString::fromUtf8("Предупреждение"),
                                          QString::fromUtf8("Воспроизведение"),
                                          QString::fromUtf8(" Цвет Графика "),
                                          QString::fromUtf8("Файл:")}
                           << QString::fromUtf8("Отмена") << QString::fromUtf8("Тест");
}

// The language is switched before the dialog is created, because the dialog takes its texts when
// it is built.
void TestOptions::texts() {
  QFETCH(bool, english);
  QFETCH(QStringList, labels);
  MainFormFixture fixture;
  TMainForm& form = fixture.Create();
  if (english) form.EnglishClick();
  else form.RussianClick();
  QPointer<TFormOptions> d = OpenOptions(form);
  QTEST(d->windowTitle(), "caption");
  const QLabel* shown[] = {d->Label1, d->Label2,  d->Label3,  d->Label4,  d->Label5,
                           d->Label6, d->Label7,  d->Label8,  d->Label9,  d->Label10,
                           d->Label11, d->Label12, d->Label13, d->Label14};
  for (int i = 0; i < labels.size(); ++i) {
    QCOMPARE(shown[i]->text(), labels[i]);
    // Equality with sizeHint shows each label was sized to its text in the current font rather
    // than given a fixed width.
    QCOMPARE(shown[i]->size(), shown[i]->sizeHint());  // sized to its text
  }
  // Whatever the font, no name runs into the field, marker or swatch beside it.
  const struct {
    QLabel* name;
    QWidget* beside;
  } pairs[] = {{d->Label2, d->Shape3},  {d->Label3, d->Shape4},      {d->Label4, d->Shape5},
               {d->Label1, d->Shape2},  {d->Label9, d->ShapeA1},     {d->Label6, d->ShapeS1},
               {d->Label7, d->ShapeT1}, {d->Label14, d->LabelSound}, {d->Label10, d->Shape11},
               {d->Label11, d->Shape12}, {d->Label12, d->Shape13}};
  // QRect::right() is x + width − 1. Requiring it to be less than the neighbour's x means the
  // label's last pixel column lies left of the neighbour: touching is allowed, overlapping is not.
  for (const auto& p : pairs) {
    QVERIFY2(p.name->geometry().right() < p.beside->x(), qPrintable(p.name->text()));
  }
  QTEST(d->SpeedButtonCancel->text(), "cancel");
  QTEST(d->SpeedButtonTest->text(), "test");
  QCOMPARE(d->SpeedButtonOk->text(), QStringLiteral("OK"));
  QCOMPARE(d->SpeedButtonSound->text(), QStringLiteral("..."));
  // The titles' vertical positions are fixed; only their x depends on the font's measure of the
  // text.
  QCOMPARE(d->Label5->y(), 17);
  QCOMPARE(d->Label8->y(), 224);
  QCOMPARE(d->Label13->y(), 329);
  // Each group title is centred over its frame, whatever the font makes of its width.
  const std::pair<QLabel*, QWidget*> centred[] = {
      {d->Label5, d->Shape6}, {d->Label8, d->Shape8}, {d->Label13, d->Shape10}};
  for (const auto& [title, frame] : centred) {
    // Doubled centres are compared so no halving rounds away a pixel. An offset within ±1 means
    // the centres differ by at most half a pixel. For example, frame x 24, width 297 gives 345; a
    // title 151 wide must sit at x 97, since 194 + 151 = 345.
    const int offset = (2 * title->x() + title->width()) - (2 * frame->x() + frame->width());
    QVERIFY2(qAbs(offset) <= 1, qPrintable(title->text() + QString::number(offset)));
  }
  // Each group title cuts a gap into its frame's top line.
  const QRgb grey = qRgb(128, 128, 128) & 0xFFFFFF;
  // The dialog's window colour is what a title's background paints over the frame line.
  const QRgb face = d->palette().color(QPalette::Window).rgb() & 0xFFFFFF;
  const struct {
    QLabel* title;
    int line;
  } titles[] = {{d->Label5, 24}, {d->Label8, 232}, {d->Label13, 336}};
  for (const auto& t : titles) {
    // Shape6 runs from x 24 to 320. x 30 and x 315 sit near the ends of its top line, where the
    // title is assumed not to reach, so the grey must show there.
    QCOMPARE(PixelAt(d, 30, t.line), grey);
    // One pixel into the title lies within its leading blank, which has no glyph, so only the
    // title's background can make this pixel the window colour.
    QCOMPARE(PixelAt(d, t.title->x() + 1, t.line), face);  // within the leading blank
    QCOMPARE(PixelAt(d, 315, t.line), grey);
  }
  d->close();
}

// The language actions are triggered as the menu would trigger them, and each reopening is a new
// dialog that takes the language current at construction.
void TestOptions::reopenedAfterALanguageSwitchShowsTheOtherLanguage() {
  MainFormFixture fixture;
  TMainForm& form = fixture.Create();
  QPointer<TFormOptions> d = OpenOptions(form);
  QCOMPARE(d->windowTitle(), QStringLiteral("Options"));
  d->close();
  form.Russian->trigger();  // the user's pick in the Language menu
  d = OpenOptions(form);
  QCOMPARE(d->windowTitle(), QString::fromUtf8("Настройки"));
  d->close();
  form.English->trigger();
  d = OpenOptions(form);
  QCOMPARE(d->SpeedButtonCancel->text(), QStringLiteral("Cancel"));
  d->close();
}

void TestOptions::tabOrderWithoutSelection() {
  MainFormFixture fixture;
  TMainForm& form = fixture.Create();
  QPointer<TFormOptions> d = OpenOptions(form);
  // Focus arrives through the event loop after activation, so the check retries instead of reading
  // focusWidget at once.
  QTRY_COMPARE(QApplication::focusWidget(), d->EditPhys);
  // The tab order runs Phys, Page, Virtual, Frequency and back to Phys. QLineEdit normally selects
  // all its text when focused by Tab, so the lack of a selection shows the dialog suppresses that.
  for (QLineEdit* next : {d->EditPage, d->EditVirtual, d->EditFrequency, d->EditPhys}) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), next);
    QVERIFY(!next->hasSelectedText());
  }
  d->close();
}

void TestOptions::characterFilter_data() {
  QTest::addColumn<QString>("field");
  QTest::addColumn<QString>("before");
  QTest::addColumn<QTestEventList>("keys");
  QTest::addColumn<QString>("after");

  // Builds an event list of typed characters; each row's events are replayed on the chosen field.
  auto clicks = [](const QString& text) {
    QTestEventList list;
    list.addKeyClicks(text);
    return list;
  };
  // Builds an event list of a single key with optional modifiers, for keys that produce no text or
  // carry shortcuts.
  auto key = [](Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QTestEventList list;
    list.addKeyClick(k, mods);
    return list;
  };
  QTest::newRow("letters") << "EditPhys" << "12" << clicks("aZ") << "12";
  QTest::newRow("minus") << "EditPage" << "12" << clicks("-") << "12";
  QTest::newRow("full stop") << "EditVirtual" << "12" << clicks(".") << "12";
  QTest::newRow("blank") << "EditFrequency" << "12" << clicks(" ") << "12";
  QTest::newRow("plus and comma") << "EditPhys" << "12" << clicks("+,") << "12";
  QTest::newRow("digits") << "EditPhys" << "12" << clicks("3450") << "123450";
  // A keypad digit counts as a digit: the keypad modifier does not make the filter reject it.
  QTest::newRow("keypad digit") << "EditPhys" << "1" << key(Qt::Key_5, Qt::KeypadModifier)
                                << "15";
  QTest::newRow("backspace") << "EditFrequency" << "123" << key(Qt::Key_Backspace) << "12";
  // The limit fields take at most six digits, so a seventh typed into "123456" is dropped.
  QTest::newRow("seventh limit digit") << "EditPage" << "123456" << clicks("7") << "123456";
  QTest::newRow("sixth frequency digit") << "EditFrequency" << "12345" << clicks("6")
                                         << "12345";
  // Escape neither changes the text nor closes the dialog; characterFilter checks the dialog is
  // still visible.
  QTest::newRow("Escape") << "EditPhys" << "12" << key(Qt::Key_Escape) << "12";
  QTestEventList homeDelete = key(Qt::Key_Home);
  homeDelete.addKeyClick(Qt::Key_Delete);
  QTest::newRow("Home and Delete") << "EditPhys" << "123" << homeDelete << "23";
  QTestEventList leftBackspace = key(Qt::Key_Left);
  leftBackspace.addKeyClick(Qt::Key_Backspace);
  QTest::newRow("arrow and Backspace") << "EditPhys" << "123" << leftBackspace << "13";
  QTestEventList endInsert = key(Qt::Key_Home);
  endInsert.addKeyClick(Qt::Key_End);
  endInsert.addKeyClicks("9");
  QTest::newRow("End") << "EditPhys" << "12" << endInsert << "129";
  // The clipboard holds "77"; the shortcuts' control characters are swallowed.
  QTest::newRow("Ctrl+V") << "EditPhys" << "12" << key(Qt::Key_V, Qt::ControlModifier) << "12";
  // Shift+Home selects "12", then Ctrl+X is swallowed: the text stays and the clipboard keeps
  // "77".
  QTestEventList cut = key(Qt::Key_Home, Qt::ShiftModifier);
  cut.addKeyClick(Qt::Key_X, Qt::ControlModifier);
  QTest::newRow("Ctrl+X") << "EditPhys" << "12" << cut << "12";
  // The typed "3" arrives, and the Ctrl+Z after it is swallowed, so the undo never runs and "123"
  // remains.
  QTestEventList undo = clicks("3");
  undo.addKeyClick(Qt::Key_Z, Qt::ControlModifier);
  QTest::newRow("Ctrl+Z") << "EditPhys" << "12" << undo << "123";
  // Ctrl+A is swallowed, so nothing is selected and the "4" is appended, giving "124" rather than
  // "4".
  QTestEventList selectAll = key(Qt::Key_A, Qt::ControlModifier);
  selectAll.addKeyClicks("4");
  QTest::newRow("Ctrl+A") << "EditPhys" << "12" << selectAll << "124";
  // Shift+Insert pastes (keys without a character work); the length limit holds for it.
  QTest::newRow("Shift+Insert") << "EditPhys" << "12" << key(Qt::Key_Insert, Qt::ShiftModifier)
                                << "1277";
  // Pasting "77" onto "1234" would make six characters against the frequency field's limit of
  // five, so only the first 7 goes in: "12347".
  QTest::newRow("paste cut at the limit")
      << "EditFrequency" << "1234" << key(Qt::Key_Insert, Qt::ShiftModifier) << "12347";
}

void TestOptions::characterFilter() {
  QFETCH(QString, field);
  QFETCH(QString, before);
  QFETCH(QTestEventList, keys);
  MainFormFixture fixture;
  TMainForm& form = fixture.Create();
  QPointer<TFormOptions> d = OpenOptions(form);
  QLineEdit* edit = FieldNamed(*d, field);
  // The clipboard is reset for every row: the paste rows expect "77", and the check after the keys
  // detects any copy or cut that reached it.
  QGuiApplication::clipboard()->setText(QStringLiteral("77"));
  // setText runs before the field takes focus, so the starting text is not subject to the key
  // filter.
  edit->setText(before);
  edit->setFocus();
  keys.simulate(edit);
  QTEST(edit->text(), "after");
  // FilterKeys is expected to be true again after the keys, whatever the rows did to it.
  QVERIFY(d->FilterKeys);  // every key-up sets it again
  QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("77"));  // no Ctrl+C/X copy
  QVERIFY(d->isVisible());  // neither Escape nor Enter closes
  d->close();
}

// Frequency is clamped to 50 to 60000 and then written back to its field. Limits are taken as
// numbers, but their field keeps the digits as typed, except that an empty one is filled with "0".
// An empty field counts as 0, so an empty frequency rises to 50.
void TestOptions::enterAppliesTheNumbers_data() {
  QTest::addColumn<QString>("frequencyText");
  QTest::addColumn<QString>("limitText");
  QTest::addColumn<int>("frequency");
  QTest::addColumn<QString>("frequencyShown");
  QTest::addColumn<int>("limit");
  QTest::addColumn<QString>("limitShown");
  QTest::newRow("10 rises to 50") << "10" << "300" << 50 << "50" << 300 << "300";
  QTest::newRow("0 rises to 50") << "0" << "0" << 50 << "50" << 0 << "0";
  QTest::newRow("inside the range") << "1234" << "999999" << 1234 << "1234" << 999999
                                    << "999999";
  QTest::newRow("lowest") << "50" << "1" << 50 << "50" << 1 << "1";
  QTest::newRow("highest") << "60000" << "2" << 60000 << "60000" << 2 << "2";
  QTest::newRow("99999 falls to 60000") << "99999" << "3" << 60000 << "60000" << 3 << "3";
  QTest::newRow("leading zeros") << "00070" << "000007" << 70 << "70" << 7 << "000007";
  QTest::newRow("emptied fields") << "" << "" << 50 << "50" << 0 << "0";
}

void TestOptions::enterAppliesTheNumbers() {
  QFETCH(QString, frequencyText);
  QFETCH(QString, limitText);
  MainFormFixture fixture;
  TMainForm& form = fixture.Create();
  QPointer<TFormOptions> d = OpenOptions(form);
  d->EditFrequency->setText(frequencyText);
  d->EditPhys->setText(limitText);
  d->EditPage->setText(limitText);
  // Virtual gets its own value so the check can show that Enter in the page field also applied
  // this fourth field.
  d->EditVirtual->setText(QStringLiteral("5"));
  // Enter in any of the four fields applies all four.
  QTest::keyClick(d->EditPage, Qt::Key_Return);
  QTEST(form.Config.Frequency, "frequency");
  // The sampling timer takes the new interval and must still be running afterwards, not merely
  // have a changed interval.
  QTEST(form.TimerScroll->interval(), "frequency");
  QVERIFY(form.TimerScroll->isActive());
  QTEST(d->EditFrequency->text(), "frequencyShown");
  QTEST(form.Config.Limit[MemoryKind::Physical], "limit");
  QTEST(form.Config.Limit[MemoryKind::PageFile], "limit");
  QCOMPARE(form.Config.Limit[MemoryKind::Virtual], 5);
  QTEST(d->EditPhys->text(), "limitShown");
  QTEST(d->EditPage->text(), "limitShown");
  QVERIFY(d->isVisible());
  d->close();
}

void TestOptions::enterTouchesNothingElseAndCancelKeepsIt() {
  MainFormFixture fixture;
  TMainForm& form = fixture.Create();
  // The settings file is read before any change. An absent file gives an empty array, and the
  // check later also accepts a file that still does not exist.
  const QByteArray saved = [&] {
    QFile file(form.SettingsPath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }();
  const bool sound = form.Config.Sound;
  const TColor normal = form.Config.ColorNormal;
  QPointer<TFormOptions> d = OpenOptions(form);
  // ChooseColor stands in for the colour dialog, so the swatch click changes the colour without
  // any window opening.
  d->ChooseColor = [](QWidget*, const QColor&) { return QColor(9, 9, 9); };
  // A marker and a swatch are changed before Enter, to show that Enter applies only the four
  // numbers.
  QTest::mouseClick(d->ShapeS1, Qt::LeftButton);
  QTest::mouseClick(d->Shape11, Qt::LeftButton);
  d->EditFrequency->setText(QStringLiteral("10"));
  // Keypad Enter takes the same path as Return.
  QTest::keyClick(d->EditFrequency, Qt::Key_Enter, Qt::KeypadModifier);
  QCOMPARE(form.TimerScroll->interval(), 50);
  QCOMPARE(form.Config.Sound, sound);
  QCOMPARE(form.Config.ColorNormal, normal);
  QFile file(form.SettingsPath);
  // Enter does not write the settings file: it is either still absent or byte for byte as before.
  QVERIFY(!file.exists() || (file.open(QIODevice::ReadOnly) && file.readAll() == saved));
  QTest::mouseClick(d->SpeedButtonCancel, Qt::LeftButton);
  // Cancel only schedules deletion; the QPointer turns null only once the deferred delete has run.
  FlushDeletes();
  QVERIFY(d.isNull());
  // What Enter applied stays applied after Cancel.
  QCOMPARE(form.Config.Frequency, 50);
  QCOMPARE(form.TimerScroll->interval(), 50);
}

// Each row clicks one marker's outer or inner square with one of the three mouse buttons: any
// button on either square toggles.
void TestOptions::markers_data() {
  QTest::addColumn<QString>("marker");
  QTest::addColumn<bool>("inner");
  QTest::addColumn<Qt::MouseButton>("button");
  QTest::newRow("sound, outer, left") << "S" << false << Qt::LeftButton;
  QTest::newRow("sound, inner, right") << "S" << true << Qt::RightButton;
  QTest::newRow("restore, outer, right") << "T" << false << Qt::RightButton;
  QTest::newRow("restore, inner, middle") << "T" << true << Qt::MiddleButton;
  QTest::newRow("stay on top, outer, middle") << "A" << false << Qt::MiddleButton;
  QTest::newRow("stay on top, inner, left") << "A" << true << Qt::LeftButton;
}

void TestOptions::markers() {
  QFETCH(QString, marker);
  QFETCH(bool, inner);
  QFETCH(Qt::MouseButton, button);
  MainFormFixture fixture;
  TMainForm& form = fixture.Create();
  // All three options start on, so all three inner squares are visible and the first click turns
  // one off.
  form.Config.Sound = form.Config.BringBack = form.Config.StayOnTop = true;
  QPointer<TFormOptions> d = OpenOptions(form);
  ShapeControl* outerSquare = marker == QLatin1String("S")   ? d->ShapeS1
                              : marker == QLatin1String("T") ? d->ShapeT1
                                                             : d->ShapeA1;
  ShapeControl* innerSquare = marker == QLatin1String("S")   ? d->ShapeS2
                              : marker == QLatin1String("T") ? d->ShapeT2
                                                             : d->ShapeA2;
  // With the option on, a click on either square hides the inner one.
  QTest::mouseClick(inner ? innerSquare : outerSquare, button);
  QVERIFY(innerSquare->isHidden());
  // Hidden, the inner square takes no clicks; the outer one brings it back.
  QTest::mouseClick(outerSquare, button);
  QVERIFY(!innerSquare->isHidden());
  // The third click turns the marker off again, leaving exactly the other two inner squares
  // visible.
  QTest::mouseClick(outerSquare, button);
  // The other markers did not move, and the main form waits for OK.
  int shownCount = 0;
  for (ShapeControl* s : {d->ShapeS2, d->ShapeT2, d->ShapeA2}) shownCount += s->isHidden() ? 0 : 1;
  QCOMPARE(shownCount, 2);
  // Marker clicks change only the dialog; the main form's Config stays as it was until OK.
  QVERIFY(form.Config.Sound && form.Config.BringBack && form.Config.StayOnTop);
  d->close();
}

void TestOptions::cancelAfterChangesLeavesTheMainForm() {
  MainFormFixture fixture;
  // The sound button's chooser is expected to return this path, as the label check after the click
  // confirms.
  fixture.chosenFile = QStringLiteral("/elsewhere/other.wav");
  TMainForm& form = fixture.Create();
  const bool sound = form.Config.Sound, cropUp = form.Config.BringBack,
             onTop = form.Config.StayOnTop;
  const int frequency = form.Config.Frequency, phys = form.Config.Limit[MemoryKind::Physical];
  const TColor warning = form.Config.ColorWarning;
  const QString soundPath = form.Config.SoundPath;
  const QByteArray settings = [&] {
    QFile file(form.SettingsPath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }();
  QPointer<TFormOptions> d = OpenOptions(form);
  d->ChooseColor = [](QWidget*, const QColor&) { return QColor(Qt::blue); };
  // A right click on each outer square flips all three options in the dialog.
  for (ShapeControl* s : {d->ShapeS1, d->ShapeT1, d->ShapeA1}) {
    QTest::mouseClick(s, Qt::RightButton);
  }
  QTest::mouseClick(d->Shape12, Qt::LeftButton);
  QTest::mouseClick(d->SpeedButtonSound, Qt::LeftButton);
  QCOMPARE(d->LabelSound->text(), QStringLiteral("other.wav"));
  // Test plays the dialog's chosen, not yet confirmed, file, not the main form's SoundPath.
  QTest::mouseClick(d->SpeedButtonTest, Qt::LeftButton);
  QCOMPARE(fixture.sound.played.constLast(), QStringLiteral("/elsewhere/other.wav"));
  // keyClicks goes through the key filter, so the 9 is appended to the existing digits. Cancel
  // must still discard it.
  QTest::keyClicks(d->EditFrequency, "9");
  QTest::keyClicks(d->EditPhys, "9");
  QTest::mouseClick(d->SpeedButtonCancel, Qt::LeftButton);
  FlushDeletes();
  QVERIFY(d.isNull());
  QCOMPARE(form.Config.Sound, sound);
  QCOMPARE(form.Config.BringBack, cropUp);
  QCOMPARE(form.Config.StayOnTop, onTop);
  QCOMPARE(form.Config.Frequency, frequency);
  QCOMPARE(form.Config.Limit[MemoryKind::Physical], phys);
  QCOMPARE(form.Config.ColorWarning, warning);
  QCOMPARE(form.Config.SoundPath, soundPath);
  QFile file(form.SettingsPath);
  QVERIFY(!file.exists() || (file.open(QIODevice::ReadOnly) && file.readAll() == settings));

  // The title bar's close button closes the same way.
  d = OpenOptions(form);
  QTest::mouseClick(d->ShapeS1, Qt::LeftButton);
  // Sending a QCloseEvent takes the same path as the title bar's close button: nothing applied,
  // dialog deleted.
  QCloseEvent close;
  QApplication::sendEvent(d, &close);
  FlushDeletes();
  QVERIFY(d.isNull());
  QCOMPARE(form.Config.Sound, sound);
}

void TestOptions::colourChooserStartsAtTheLastConfirmedColour() {
  MainFormFixture fixture;
  TMainForm& form = fixture.Create();
  QPointer<TFormOptions> d = OpenOptions(form);
  QList<QColor> startedAt;
  // The answers are used in order, one per click. The invalid QColor plays a cancelled chooser,
  // and a fourth click would call takeFirst on an empty list.
  QList<QColor> answers{QColor(10, 20, 30), QColor(), QColor(200, 100, 50)};
  d->ChooseColor = [&](QWidget* parent, const QColor& initial) {
    // The chooser must open over the dialog; a wrong parent is reported but does not by itself
    // fail the test.
    if (parent != d) qWarning("the colour chooser is not over the dialog");
    startedAt << initial;
    return answers.takeFirst();
  };
  const QColor play = d->Shape13->BrushColor();
  QTest::mouseClick(d->Shape11, Qt::LeftButton);   // confirms (10, 20, 30)
  QTest::mouseClick(d->Shape13, Qt::RightButton);  // cancelled: nothing changes
  QTest::mouseClick(d->Shape12, Qt::MiddleButton);
  // The first chooser starts at black. Each later one starts at the last confirmed colour, here
  // (10, 20, 30), even for a different swatch, and the cancelled one in between does not move it.
  QCOMPARE(startedAt, (QList<QColor>{Qt::black, QColor(10, 20, 30), QColor(10, 20, 30)}));
  QCOMPARE(d->Shape11->BrushColor(), QColor(10, 20, 30));
  QCOMPARE(d->Shape13->BrushColor(), play);
  QCOMPARE(d->Shape12->BrushColor(), QColor(200, 100, 50));
  // 65535 is the form's ColorNormal as the fixture creates it. It is unchanged here because swatch
  // changes wait for OK.
  QCOMPARE(form.Config.ColorNormal, 65535);  // only OK copies them
  QTest::mouseClick(d->SpeedButtonOk, Qt::LeftButton);
  QCOMPARE(form.Config.ColorNormal, RgbToTColor(10, 20, 30));
  QCOMPARE(form.Config.ColorWarning, RgbToTColor(200, 100, 50));
  // The play colour, never confirmed, goes through FromQColor unchanged on OK.
  QCOMPARE(form.Config.ColorPlay, FromQColor(play));

  // A new dialog's chooser starts at black again.
  d = OpenOptions(form);
  // The starting colour belongs to the dialog instance, so a new dialog starts at black again.
  QCOMPARE(d->ColorDialogColor, QColor(Qt::black));
  d->close();
}

void TestOptions::soundFileChooserAndTest() {
  MainFormFixture fixture;
  QStringList asked;
  QWidget* askedParent = nullptr;
  QString answer = QStringLiteral("/media/sounds/a very long name of a warning sound.wav");
  // ChooseOpenFile replaces the system file dialog and records its parent, title, folder and
  // filter.
  fixture.services.ChooseOpenFile = [&](QWidget* parent, const QString& title,
                                        const QString& folder, const QString& filter) {
    askedParent = parent;
    asked = {title, folder, filter};
    return answer;
  };
  TMainForm& form = fixture.Create();
  // The language is Russian, so the English title expected below shows the chooser's title is not
  // translated.
  form.Russian->trigger();  // the chooser's title is the same in both languages
  QPointer<TFormOptions> d = OpenOptions(form);
  QTest::mouseClick(d->SpeedButtonSound, Qt::LeftButton);
  QCOMPARE(askedParent, d.data());
  // The filter is "*wav" as passed, without a dot.
  QCOMPARE(asked, (QStringList{"Open Sound", fixture.Folder(), "*wav"}));
  QCOMPARE(d->NewSoundPath, answer);
  QCOMPARE(d->LabelSound->text(), QStringLiteral("a very long name of a warning sound.wav"));
  // The label keeps its fixed 121 by 13 size, so a long name is cut off rather than widening the
  // label.
  QCOMPARE(d->LabelSound->size(), QSize(121, 13));  // cut off, not widened
  QTest::mouseClick(d->SpeedButtonTest, Qt::LeftButton);
  QCOMPARE(fixture.sound.played, QStringList{answer});

  // A cancelled chooser changes nothing; a typed name without extension gets ".wav".
  const QString chosen = d->NewSoundPath;
  // An empty answer plays a cancelled chooser.
  answer.clear();
  QTest::mouseClick(d->SpeedButtonSound, Qt::LeftButton);
  QCOMPARE(d->NewSoundPath, chosen);
  // A name without an extension gets ".wav" appended, so "beep" becomes "beep.wav".
  answer = fixture.Folder() + QStringLiteral("beep");
  QTest::mouseClick(d->SpeedButtonSound, Qt::LeftButton);
  QCOMPARE(d->NewSoundPath, fixture.Folder() + QStringLiteral("beep.wav"));
  QCOMPARE(d->LabelSound->text(), QStringLiteral("beep.wav"));
  d->close();

  // With no sound at all, Test still plays: the empty name gives the default sound.
  form.Config.SoundPath.clear();
  d = OpenOptions(form);
  QTest::mouseClick(d->SpeedButtonTest, Qt::LeftButton);
  // The empty path is still handed to the player, which plays the default sound for it.
  QCOMPARE(fixture.sound.played.constLast(), QString());
  d->close();
}

void TestOptions::okAppliesEverythingAndSaves() {
  MainFormFixture fixture;
  fixture.chosenFile = QStringLiteral("/opt/sounds/bell.wav");
  TMainForm& form = fixture.Create();
  QVERIFY(form.Config.StayOnTop && form.Config.Sound && form.Config.BringBack);
  // View and Language marks as they stand now, not as they were last saved.
  form.PageFile->setChecked(false);
  form.Russian->trigger();
  QPointer<TFormOptions> d = OpenOptions(form);
  d->ChooseColor = [](QWidget*, const QColor&) { return QColor(1, 2, 3); };
  d->EditPhys->setText(QStringLiteral("100"));
  // A cleared page limit is applied as 0.
  d->EditPage->clear();
  d->EditVirtual->setText(QStringLiteral("300"));
  // 99999 exceeds 60000, so OK clamps it to 60000 for both Config and the timer.
  d->EditFrequency->setText(QStringLiteral("99999"));
  // The outer stay-on-top square and the inner sound square are each clicked once, turning both
  // off; bring-back is not touched and stays on.
  QTest::mouseClick(d->ShapeA1, Qt::LeftButton);
  QTest::mouseClick(d->ShapeS2, Qt::LeftButton);
  QTest::mouseClick(d->Shape13, Qt::LeftButton);
  QTest::mouseClick(d->SpeedButtonSound, Qt::LeftButton);
  QTest::mouseClick(d->SpeedButtonOk, Qt::LeftButton);
  FlushDeletes();
  QVERIFY(d.isNull());
  QCOMPARE(form.Config.Limit[MemoryKind::Physical], 100);
  QCOMPARE(form.Config.Limit[MemoryKind::PageFile], 0);
  QCOMPARE(form.Config.Limit[MemoryKind::Virtual], 300);
  QCOMPARE(form.Config.Frequency, 60000);
  QCOMPARE(form.TimerScroll->interval(), 60000);
  QVERIFY(!form.Config.StayOnTop);
  QVERIFY(!form.Config.Sound);
  QVERIFY(form.Config.BringBack);
  // Turning stay-on-top off also removes the window flag from the main form, not only from Config.
  QVERIFY(!(form.windowFlags() & Qt::WindowStaysOnTopHint));
  QCOMPARE(form.Config.ColorPlay, RgbToTColor(1, 2, 3));
  QCOMPARE(form.Config.ColorNormal, 65535);
  QCOMPARE(form.Config.SoundPath, QStringLiteral("/opt/sounds/bell.wav"));

  // The file is read back with QSettings. The values are compared as strings, since the file
  // stores "1" and "0" for the marks.
  QSettings ini(form.SettingsPath, QSettings::IniFormat);
  QCOMPARE(ini.value("View/PhysMemory").toString(), QStringLiteral("1"));
  QCOMPARE(ini.value("View/PageMemory").toString(), QStringLiteral("0"));
  QCOMPARE(ini.value("Options/PhysMemory").toString(), QStringLiteral("100"));
  QCOMPARE(ini.value("Options/PageMemory").toString(), QStringLiteral("0"));
  QCOMPARE(ini.value("Options/Frequency").toString(), QStringLiteral("60000"));
  QCOMPARE(ini.value("Options/Sound").toString(), QStringLiteral("0"));
  QCOMPARE(ini.value("Options/StayOnTop").toString(), QStringLiteral("0"));
  QCOMPARE(ini.value("Options/ColorPlay").toString(), QString::number(RgbToTColor(1, 2, 3)));
  QCOMPARE(ini.value("Options/PathSound").toString(), QStringLiteral("/opt/sounds/bell.wav"));
  QCOMPARE(ini.value("Language/English").toString(), QStringLiteral("0"));
  QCOMPARE(ini.value("Language/Russian").toString(), QStringLiteral("1"));
}

void TestOptions::reopeningShowsTheMainFormNotTheLastDialog() {
  MainFormFixture fixture;
  fixture.chosenFile = QStringLiteral("/x/unconfirmed.wav");
  TMainForm& form = fixture.Create();
  form.Config.Limit[MemoryKind::Physical] = 40;
  QPointer<TFormOptions> d = OpenOptions(form);
  d->ChooseColor = [](QWidget*, const QColor&) { return QColor(Qt::green); };
  d->EditPhys->setText(QStringLiteral("41"));
  d->EditFrequency->setText(QStringLiteral("777"));
  // Return applies 41 and 777 to the main form at once.
  QTest::keyClick(d->EditFrequency, Qt::Key_Return);  // applied
  // This later edit is never applied, because the dialog is closed without OK or Enter.
  d->EditPhys->setText(QStringLiteral("42"));          // not applied
  QTest::mouseClick(d->ShapeT1, Qt::LeftButton);
  QTest::mouseClick(d->Shape11, Qt::LeftButton);
  QTest::mouseClick(d->SpeedButtonSound, Qt::LeftButton);
  d->close();
  FlushDeletes();
  QVERIFY(d.isNull());

  // The new dialog reads the main form. It shows the numbers Enter applied, and Config's own
  // marker, colour and sound rather than the discarded changes, with the chooser back at black.
  d = OpenOptions(form);
  QCOMPARE(d->EditFrequency->text(), QStringLiteral("777"));
  QCOMPARE(d->EditPhys->text(), QStringLiteral("41"));
  QCOMPARE(d->ShapeT2->isHidden(), !form.Config.BringBack);
  QCOMPARE(d->Shape11->BrushColor(), ToQColor(form.Config.ColorNormal));
  QCOMPARE(d->NewSoundPath, form.Config.SoundPath);
  QCOMPARE(d->ColorDialogColor, QColor(Qt::black));
  d->close();
}

// The numbers are converted frequency, phys, page, virtual, and conversion stops at the first bad
// field. In the page row, frequency 700 and phys 11 are applied and page keeps its 0. In the first
// row nothing changes, so the form's 1000, 0, 0 remain.
void TestOptions::pastedNonNumber_data() {
  QTest::addColumn<QString>("field");
  QTest::addColumn<QString>("pasted");
  QTest::addColumn<bool>("viaOk");
  QTest::addColumn<int>("frequency");  // what the main form holds afterwards
  QTest::addColumn<int>("phys");
  QTest::addColumn<int>("page");
  // Fields are converted frequency, phys, page, virtual; all before the bad one is applied.
  QTest::newRow("letters in the frequency, Enter") << "EditFrequency" << "1e3" << false << 1000
                                                   << 0 << 0;
  QTest::newRow("minus in the page limit, Enter") << "EditPage" << "5-" << false << 700 << 11
                                                  << 0;
  QTest::newRow("blank in the virtual limit, OK") << "EditVirtual" << "1 2" << true << 700 << 11
                                                  << 22;
  QTest::newRow("full stop in phys, OK") << "EditPhys" << "1.5" << true << 700 << 0 << 0;
  QTest::newRow("sign alone, Enter") << "EditPhys" << "-" << false << 700 << 0 << 0;
}

void TestOptions::pastedNonNumber() {
  QFETCH(QString, field);
  QFETCH(QString, pasted);
  QFETCH(bool, viaOk);
  MainFormFixture fixture;
  TMainForm& form = fixture.Create();
  const bool sound = form.Config.Sound;
  const QByteArray settings = [&] {
    QFile file(form.SettingsPath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }();
  QPointer<TFormOptions> d = OpenOptions(form);
  // All four fields hold valid numbers first, so only the pasted field can be the bad one.
  d->EditFrequency->setText(QStringLiteral("700"));
  d->EditPhys->setText(QStringLiteral("11"));
  d->EditPage->setText(QStringLiteral("22"));
  d->EditVirtual->setText(QStringLiteral("33"));
  QLineEdit* edit = FieldNamed(*d, field);
  // The field is cleared and the text pasted, since pasting is not filtered by character: "1e3"
  // goes in whole, as the check after the paste shows.
  edit->clear();
  Paste(edit, pasted);
  QCOMPARE(edit->text(), pasted);
  // Sound is toggled in the dialog so the check below can show the markers were not applied when
  // the numbers failed.
  QTest::mouseClick(d->ShapeS1, Qt::LeftButton);

  // The capture starts only now, so only the error from this Enter or OK is counted.
  ErrorBoxCapture errors;
  if (viaOk) QTest::mouseClick(d->SpeedButtonOk, Qt::LeftButton);
  else QTest::keyClick(edit, Qt::Key_Return);
  QCOMPARE(errors.messages.size(), 1);
  // The message must quote the offending text.
  QVERIFY2(errors.messages[0].contains(pasted), qPrintable(errors.messages[0]));
  FlushDeletes();
  // After the error the dialog stays open and is not scheduled for deletion, even when OK was
  // pressed.
  QVERIFY(!d.isNull());
  QVERIFY(d->isVisible());
  QTEST(form.Config.Frequency, "frequency");
  QTEST(form.Config.Limit[MemoryKind::Physical], "phys");
  QTEST(form.Config.Limit[MemoryKind::PageFile], "page");
  // Virtual is always 0 here: either its conversion failed, or conversion stopped before reaching
  // it.
  QCOMPARE(form.Config.Limit[MemoryKind::Virtual], 0);
  QCOMPARE(form.Config.Sound, sound);  // the markers come after the numbers
  QFile file(form.SettingsPath);
  QVERIFY(!file.exists() || (file.open(QIODevice::ReadOnly) && file.readAll() == settings));

  // The handler itself raises the error; the user can fix the field and go on.
  QVERIFY_THROWS_EXCEPTION(KestrovaError, d->ApplyNumbers());
  edit->setText(QStringLiteral("-5"));  // a signed number is a whole number
  // Called directly rather than through a click. With every field now valid, OK applies all,
  // closes with no new message, and applies the sound toggle made earlier.
  d->SpeedButtonOkClick();
  FlushDeletes();
  QVERIFY(d.isNull());
  QVERIFY(errors.messages.size() == 1);
  QCOMPARE(form.Config.Sound, !sound);
}

void TestOptions::modalCentredAndSamplingGoesOn() {
  MainFormFixture fixture;
  TMainForm& form = fixture.Create();
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  QList<QPointer<TFormOptions>> seen;
  int readsWhileOpen = 0;
  bool modal = false;
  QPoint offset;
  // Runs inside OptionsClick's modal loop, queued by singleShot(0), because OptionsClick returns
  // only once the dialog is closed.
  auto whileOpen = [&] {
    TFormOptions* d = FormOptions;
    if (!d) return;
    seen << d;
    modal = d->isModal() && QApplication::activeModalWidget() == d;
    // Compares frame centres, title bars included, so the dialog must be centred on the main form
    // to within a pixel.
    offset = d->frameGeometry().center() - form.frameGeometry().center();
    // A 50 ms interval, applied with Return, gives about ten reads in the 500 ms wait. At least
    // four are required, which leaves room for a slow machine.
    d->EditFrequency->setText(QStringLiteral("50"));
    QTest::keyClick(d->EditFrequency, Qt::Key_Return);
    const int before = fixture.memory.reads;
    QTest::qWait(500);
    readsWhileOpen = fixture.memory.reads - before;
    // Cancel ends the modal loop, so OptionsClick returns and the asserts after it run.
    QTest::mouseClick(d->SpeedButtonCancel, Qt::LeftButton);
  };
  QTimer::singleShot(0, &form, whileOpen);
  form.OptionsClick();
  QVERIFY(modal);
  QVERIFY2(readsWhileOpen >= 4, qPrintable(QString::number(readsWhileOpen)));
  QVERIFY2(qAbs(offset.x()) <= 1 && qAbs(offset.y()) <= 1,
           qPrintable(QStringLiteral("%1,%2").arg(offset.x()).arg(offset.y())));
  FlushDeletes();
  QVERIFY(FormOptions.isNull());

  // A second opening is a new instance.
  QVERIFY(seen.constFirst().isNull());
  QTimer::singleShot(0, &form, whileOpen);
  form.OptionsClick();
  QCOMPARE(seen.size(), 2);
  FlushDeletes();
  QVERIFY(FormOptions.isNull());
  form.hide();
}

// Stored frequencies run as they are, except 0 and negatives, which run at 1000. The field shows
// what the timer runs, and OK clamps it to 50..60000. For example, 20 runs at 20 and becomes 50 on
// OK, and 0 shows 1000 and stays 1000.
void TestOptions::storedValuesShownInFull_data() {
  QTest::addColumn<int>("frequency");  // as stored in options.ini
  QTest::addColumn<int>("limit");      // the physical limit, as stored
  QTest::addColumn<int>("interval");   // the sampling timer's
  QTest::addColumn<QString>("shown");  // in the frequency field
  QTest::addColumn<int>("frequencyAfterOk");
  QTest::newRow("longer than the fields take") << 100000 << 1234567 << 100000 << "100000"
                                               << 60000;
  QTest::newRow("faster than the dialog allows") << 20 << 0 << 20 << "20" << 50;
  QTest::newRow("slower than the dialog allows") << 120000 << 999999 << 120000 << "120000"
                                                 << 60000;
  QTest::newRow("0 runs at the default rate") << 0 << 5 << 1000 << "1000" << 1000;
  QTest::newRow("negative") << -5 << -5 << 1000 << "1000" << 1000;
  QTest::newRow("largest 32-bit") << 2147483647 << 2147483647 << 2147483647 << "2147483647"
                                  << 60000;
}

// A hand-edited value runs as it stands (only one that would spin the timer does not), the
// dialog shows in full what runs, and only OK brings the frequency into the dialog's range.
void TestOptions::storedValuesShownInFull() {
  QFETCH(int, frequency);
  QFETCH(int, limit);
  QFETCH(int, interval);
  QFETCH(int, frequencyAfterOk);
  MainFormFixture fixture;
  // options.ini is written before Create, so the form reads these values as it starts.
  QFile ini(fixture.Folder() + QStringLiteral("options.ini"));
  QVERIFY(ini.open(QIODevice::WriteOnly));
  ini.write(QStringLiteral("[Options]\nFrequency=%1\nPhysMemory=%2\n")
                .arg(frequency)
                .arg(limit)
                .toUtf8());
  ini.close();
  TMainForm& form = fixture.Create();
  // Config keeps the stored value as read, even 0 or a negative one. Only the timer's interval is
  // replaced.
  QCOMPARE(form.Config.Frequency, frequency);
  QCOMPARE(form.TimerScroll->interval(), interval);

  QPointer<TFormOptions> d = OpenOptions(form);
  QTEST(d->EditFrequency->text(), "shown");
  // The limit is shown in full, seven digits for 1234567, past the six-digit typing limit.
  QCOMPARE(d->EditPhys->text(), QString::number(limit));
  QTest::mouseClick(d->SpeedButtonOk, Qt::LeftButton);
  FlushDeletes();
  QVERIFY(d.isNull());
  QCOMPARE(form.Config.Frequency, frequencyAfterOk);
  QCOMPARE(form.TimerScroll->interval(), frequencyAfterOk);
  // OK clamps only the frequency; the limit, even -5 or the largest int, is applied and saved as
  // stored.
  QCOMPARE(form.Config.Limit[MemoryKind::Physical], limit);
  QSettings saved(form.SettingsPath, QSettings::IniFormat);
  QCOMPARE(saved.value("Options/Frequency").toString(), QString::number(frequencyAfterOk));
  QCOMPARE(saved.value("Options/PhysMemory").toString(), QString::number(limit));
}

void TestOptions::typingIntoALongStoredValue_data() {
  QTest::addColumn<QString>("field");  // shows 100000 (frequency) or 1234567 (a limit)
  QTest::addColumn<QTestEventList>("keys");
  QTest::addColumn<QString>("after");
  // Builds the events as navigation keys first, then the typed text.
  auto keys = [](std::initializer_list<Qt::Key> list, const QString& typed = QString()) {
    QTestEventList events;
    for (Qt::Key key : list) events.addKeyClick(key);
    events.addKeyClicks(typed);
    return events;
  };
  const auto End = Qt::Key_End, Backspace = Qt::Key_Backspace;
  // "1234567" already has seven digits, more than the limit of six, so the 8 is refused.
  QTest::newRow("a digit past the limit is refused") << "EditPhys" << keys({End}, "8")
                                                     << "1234567";
  // The frequency field's "100000" has six digits against a limit of five, so a digit is refused
  // at the start too.
  QTest::newRow("also at the start") << "EditFrequency" << keys({Qt::Key_Home}, "9")
                                     << "100000";
  QTest::newRow("deleting works") << "EditPhys" << keys({End, Backspace}) << "123456";
  // "123456" is exactly at the six-digit limit, so the 9 is still refused.
  QTest::newRow("at the limit, still no more")
      << "EditPhys" << keys({End, Backspace}, "9") << "123456";
  // Three deletions leave "1234", which has room for two more digits. Of "999" only two go in:
  // "123499".
  QTest::newRow("room made is room to type")
      << "EditPhys" << keys({End, Backspace, Backspace, Backspace}, "999") << "123499";
  QTestEventList paste = keys({End, Backspace, Backspace, Backspace});
  paste.addKeyClick(Qt::Key_Insert, Qt::ShiftModifier);
  // The same two-digit room takes only "77" of the pasted "7777".
  QTest::newRow("a paste is cut to what fits") << "EditPhys" << paste << "123477";
  QTestEventList replace = keys({End});
  replace.addKeyClick(Qt::Key_Home, Qt::ShiftModifier);
  replace.addKeyClicks("7");
  // Shift+Home selects all six digits, and typing replaces the selection, leaving "7".
  QTest::newRow("a selection typed over") << "EditFrequency" << replace << "7";
}

// The length limit holds for what is typed and pasted into a field that shows a longer stored
// value: nothing more goes in, deleting works, and the room it makes can be used.
void TestOptions::typingIntoALongStoredValue() {
  QFETCH(QString, field);
  QFETCH(QTestEventList, keys);
  MainFormFixture fixture;
  TMainForm& form = fixture.Create();
  // The values are set in Config before the dialog opens, so the fields show them at construction.
  form.Config.Frequency = 100000;
  form.Config.Limit[MemoryKind::Physical] = form.Config.Limit[MemoryKind::PageFile] =
      form.Config.Limit[MemoryKind::Virtual] = 1234567;
  QPointer<TFormOptions> d = OpenOptions(form);
  QLineEdit* edit = FieldNamed(*d, field);
  // Four digits on the clipboard are more than the room any row makes, so the paste row shows the
  // cut.
  QGuiApplication::clipboard()->setText(QStringLiteral("7777"));
  edit->setFocus();
  keys.simulate(edit);
  QTEST(edit->text(), "after");
  d->close();
}

// Runs the slots under the program's own application class instead of the plain application
// QTEST_MAIN would create.
int main(int argc, char** argv) {
  KestrovaApplication app(argc, argv);
  TestOptions test;
  return QTest::qExec(&test, argc, argv);
}
#include "test_options.moc"
