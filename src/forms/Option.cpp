// SPDX-License-Identifier: MIT
#include "forms/Option.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QValidator>
#include <algorithm>

#include "core/canvas.h"
#include "forms/Kestrova_main.h"
#include "forms/error_box.h"

namespace {


// The character a key produces, as the old edit control saw it: Ctrl with a letter gives its
// control character (whatever the window system reports), Backspace, Enter and Escape give
// theirs, and keys that produce nothing printable (arrows, Home, Delete, Tab) give none.
QChar CharacterOf(const QKeyEvent& event) {
  const int key = event.key();
  const Qt::KeyboardModifiers mods = event.modifiers();
  if ((mods & Qt::ControlModifier) && !(mods & Qt::AltModifier) && key >= Qt::Key_A &&
      key <= Qt::Key_Z) {
    return QChar(static_cast<char16_t>(key - Qt::Key_A + 1));
  }
  switch (key) {
    case Qt::Key_Backspace:
      return QChar(u'\b');
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return QChar(u'\r');
    case Qt::Key_Escape:
      return QChar(u'\x1b');
    default:
      break;
  }
  const QString text = event.text();
  if (text.isEmpty() || !text.at(0).isPrint()) return QChar();
  return text.at(0);
}

// The design's texts were measured in a narrower font than most Linux desktops use. A label
// that would run into the control beside it is narrowed (a condensed face or a stretched
// font) until it ends short of that control; its left edge stays where the layout puts it.
void FitLabel(QLabel* label, int controlLeft) {
  constexpr int kGap = 3;
  QFont font = label->parentWidget()->font();
  label->setFont(font);
  label->adjustSize();
  for (int stretch = 95; label->x() + label->width() + kGap > controlLeft && stretch >= 70;
       stretch -= 5) {
    font.setStretch(stretch);
    label->setFont(font);
    label->adjustSize();
  }
}

// Whole-number conversion of a field's text: an optional sign and decimal digits that fit in
// 32 bits. Typing lets only digits in; anything else arrived by pasting.
int WholeNumber(const QString& text) {
  static const QRegularExpression pattern(QStringLiteral("^[+-]?[0-9]+$"));
  bool ok = false;
  int value = 0;
  if (pattern.match(text).hasMatch()) value = text.toInt(&ok, 10);
  if (!ok) throw KestrovaError(QStringLiteral("\"%1\" is not a whole number.").arg(text));
  return value;
}

// The file-name part of a path: what follows the last separator.
QString FileNamePart(const QString& path) { return path.mid(path.lastIndexOf(u'/') + 1); }

// Runs a handler that may stop with an error and shows the error in the standard error box;
// the error ends the handler, not the dialog. Catching here keeps the exception from
// unwinding through Qt's own event code.
template <typename Handler>
bool ReportingErrors(Handler&& handler) {
  try {
    handler();
    return true;
  } catch (const KestrovaError& error) {
    ShowErrorBox(error.Message());
    return false;
  }
}

}  // namespace

// Qt's own maximum length would cut a longer value the moment the dialog shows it. This
// check sees every change the user makes (typing, pasting, dropping, undo) and cuts only
// what the change inserted, as the maximum length does: what fits is kept, the rest dropped.
class NumberEdit::LengthLimit : public QValidator {
 public:
  explicit LengthLimit(NumberEdit* edit) : QValidator(edit), edit_(edit) {}

  State validate(QString& input, int& pos) const override {
    const int limit = edit_->typingLimit_;
    const QString& before = edit_->before_;
    if (edit_->showing_ || input.size() <= limit) return Acceptable;
    // The change replaced before[prefix, before.size() - suffix) with
    // input[prefix, input.size() - suffix); the cursor ends behind what was inserted.
    qsizetype suffix = std::max<qsizetype>(0, input.size() - pos);
    if (suffix > before.size() || !before.endsWith(QStringView(input).mid(pos))) suffix = 0;
    qsizetype prefix = 0;
    const qsizetype prefixRoom = std::min(before.size() - suffix, input.size() - suffix);
    while (prefix < prefixRoom && before[prefix] == input[prefix]) ++prefix;
    const qsizetype inserted = input.size() - suffix - prefix;
    if (inserted <= 0) return Acceptable;  // nothing typed: a deletion is always allowed
    const qsizetype kept = input.size() - inserted;
    const qsizetype room = std::clamp<qsizetype>(limit - kept, 0, inserted);
    input = input.left(prefix + room) + input.mid(prefix + inserted);
    pos = static_cast<int>(prefix + room);
    return Acceptable;
  }

 private:
  NumberEdit* edit_;
};

NumberEdit::NumberEdit(QWidget* parent, QRect geometry, int typingLimit)
    : QLineEdit(parent), typingLimit_(typingLimit) {
  setFrame(false);
  setGeometry(geometry);
  // Composed text would reach the field without passing the character filter.
  setAttribute(Qt::WA_InputMethodEnabled, false);
  setValidator(new LengthLimit(this));
  connect(this, &QLineEdit::textChanged, this, [this](const QString& text) { before_ = text; });
}

void NumberEdit::ShowValue(const QString& text) {
  showing_ = true;
  setText(text);
  showing_ = false;
}

void NumberEdit::focusInEvent(QFocusEvent* event) {
  QLineEdit::focusInEvent(event);
  // A selection coming back from the context menu is kept, so Copy still works.
  const Qt::FocusReason reason = event->reason();
  if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
      reason == Qt::ShortcutFocusReason) {
    deselect();
  }
}

TFormOptions::TFormOptions(TMainForm* mainForm)
    : QDialog(mainForm, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                            Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                            Qt::MSWindowsFixedSizeDialogHint),
      Value(mainForm->CurrentSettings()),
      Main(mainForm) {
  setObjectName(QStringLiteral("FormOptions"));
  setAttribute(Qt::WA_DeleteOnClose);
  ChooseColor = [](QWidget* parent, const QColor& initial) {
    return QColorDialog::getColor(initial, parent);
  };
  // The form as laid out; no sound chosen yet.
  BuildControls();
  NewSoundPath.clear();
  // The sound chooser starts beside the executable.
  OpenDialogSoundInitialDir = Main->System.Paths.ExeFolder;
  // The language the main window speaks now; it stays for the dialog's life.
  SetTexts(Value.Language == InterfaceLanguage::English);
  FilterKeys = true;
  // The numbers, in full whatever their length; the frequency as the timer runs it.
  EditFrequency->ShowValue(QString::number(SamplingInterval(Value.Frequency)));
  EditPhys->ShowValue(QString::number(Value.Limit[MemoryKind::Physical]));
  EditPage->ShowValue(QString::number(Value.Limit[MemoryKind::PageFile]));
  EditVirtual->ShowValue(QString::number(Value.Limit[MemoryKind::Virtual]));
  ShapeS2->setVisible(Value.Sound);
  ShapeT2->setVisible(Value.BringBack);
  ShapeA2->setVisible(Value.StayOnTop);
  Shape11->SetBrushColor(ToQColor(Value.ColorNormal));
  Shape12->SetBrushColor(ToQColor(Value.ColorWarning));
  Shape13->SetBrushColor(ToQColor(Value.ColorPlay));
  // The sound file, by name only.
  NewSoundPath = Value.SoundPath;
  LabelSound->setText(FileNamePart(NewSoundPath));
}

void TFormOptions::BuildControls() {
  setFont(WindowFont());
  setFixedSize(345, 513);

  // Made in back-to-front order: the bevel, the frames, then what stands on them, so that the
  // labels cut the frame lines and the fields cover their frames' insides.
  Bevel1 = new QFrame(this);
  Bevel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  Bevel1->setLineWidth(1);
  Bevel1->setGeometry(8, 8, 329, 457);

  Shape6 = MakeShape(this, {24, 24, 297, 113}, kFrameGrey, QColor());
  Shape8 = MakeShape(this, {24, 232, 297, 81}, kFrameGrey, QColor());
  Shape10 = MakeShape(this, {24, 336, 297, 113}, kFrameGrey, QColor());
  Shape3 = MakeShape(this, {191, 43, 115, 15}, kFrameGrey, QColor());
  Shape4 = MakeShape(this, {191, 75, 115, 15}, kFrameGrey, QColor());
  Shape5 = MakeShape(this, {191, 107, 115, 15}, kFrameGrey, QColor());
  Shape2 = MakeShape(this, {191, 155, 115, 15}, kFrameGrey, QColor());
  Shape14 = MakeShape(this, {67, 283, 22, 22}, kFrameGrey, QColor());
  Shape15 = MakeShape(this, {91, 283, 52, 22}, kFrameGrey, QColor());
  Shape1 = MakeShape(this, {51, 479, 107, 22}, kFrameGrey, QColor());
  Shape7 = MakeShape(this, {187, 479, 107, 22}, kFrameGrey, QColor());

  Label5 = MakeLabel(this, 111, 17);
  Label5->setAlignment(Qt::AlignCenter);
  Label2 = MakeLabel(this, 40, 44);
  Label3 = MakeLabel(this, 40, 76);
  Label4 = MakeLabel(this, 40, 108);
  Label1 = MakeLabel(this, 40, 156);
  Label9 = MakeLabel(this, 40, 189);
  Label8 = MakeLabel(this, 134, 224);
  Label8->setAlignment(Qt::AlignCenter);
  Label6 = MakeLabel(this, 64, 254);
  Label7 = MakeLabel(this, 216, 253);
  Label14 = MakeLabel(this, 152, 288);
  Label13 = MakeLabel(this, 137, 329);
  Label13->setAlignment(Qt::AlignCenter);
  Label10 = MakeLabel(this, 40, 362);
  Label11 = MakeLabel(this, 40, 394);
  Label12 = MakeLabel(this, 40, 426);
  // A fixed size: a long name is cut off at the right. Plain text, since a file name is
  // whatever the user's disk holds.
  LabelSound = new QLabel(this);
  LabelSound->setTextFormat(Qt::PlainText);
  LabelSound->setAutoFillBackground(true);
  LabelSound->setMargin(0);
  LabelSound->setIndent(0);
  LabelSound->setGeometry(192, 288, 121, 13);

  // Tab order is creation order: the three limits, then the frequency.
  EditPhys = new NumberEdit(this, {192, 44, 113, 13}, 6);
  EditPage = new NumberEdit(this, {192, 76, 113, 13}, 6);
  EditVirtual = new NumberEdit(this, {192, 108, 113, 13}, 6);
  EditFrequency = new NumberEdit(this, {192, 156, 113, 13}, 5);
  for (NumberEdit* edit : {EditPhys, EditPage, EditVirtual, EditFrequency}) {
    edit->installEventFilter(this);
  }

  auto marker = [this](QRect outer, ShapeControl*& outerShape, ShapeControl*& innerShape,
                       void (TFormOptions::*toggle)()) {
    outerShape = MakeShape(this, outer, kFrameGrey, Qt::white);
    innerShape =
        MakeShape(this, {outer.x() + 3, outer.y() + 3, 5, 5}, Qt::black, Qt::black);
    for (ShapeControl* shape : {outerShape, innerShape}) {
      shape->setCursor(Qt::PointingHandCursor);
      connect(shape, &ShapeControl::MouseDown, this, [this, toggle] { (this->*toggle)(); });
    }
  };
  marker({190, 190, 11, 11}, ShapeA1, ShapeA2, &TFormOptions::ShapeA1MouseDown);
  marker({104, 255, 11, 11}, ShapeS1, ShapeS2, &TFormOptions::ShapeS1MouseDown);
  marker({272, 254, 11, 11}, ShapeT1, ShapeT2, &TFormOptions::ShapeT1MouseDown);

  auto swatch = [this](int top, void (TFormOptions::*choose)()) {
    ShapeControl* shape = MakeShape(this, {192, top, 113, 13}, kFrameGrey, Qt::white);
    shape->setCursor(Qt::PointingHandCursor);
    connect(shape, &ShapeControl::MouseDown, this, [this, choose] { (this->*choose)(); });
    return shape;
  };
  Shape11 = swatch(359, &TFormOptions::Shape11MouseDown);
  Shape12 = swatch(391, &TFormOptions::Shape12MouseDown);
  Shape13 = swatch(423, &TFormOptions::Shape13MouseDown);

  SpeedButtonSound = MakeButton(this, {68, 284, 20, 20}, QStringLiteral("..."));
  SpeedButtonTest = MakeButton(this, {92, 284, 50, 20}, QString());
  SpeedButtonOk = MakeButton(this, {52, 480, 105, 20}, QStringLiteral("OK"));
  SpeedButtonCancel = MakeButton(this, {188, 480, 105, 20}, QString());
  connect(SpeedButtonSound, &QAbstractButton::clicked, this,
          &TFormOptions::SpeedButtonSoundClick);
  connect(SpeedButtonTest, &QAbstractButton::clicked, this,
          &TFormOptions::SpeedButtonTestClick);
  connect(SpeedButtonOk, &QAbstractButton::clicked, this,
          [this] { ReportingErrors([this] { SpeedButtonOkClick(); }); });
  connect(SpeedButtonCancel, &QAbstractButton::clicked, this,
          &TFormOptions::SpeedButtonCancelClick);
}

void TFormOptions::SetTexts(bool english) {
  struct Text {
    QLabel* label;
    QString english;
    QString russian;
  };
  // The Russian "(MБ)" is a Latin M and a Cyrillic Be.
  const Text texts[] = {
      {Label5, QStringLiteral(" Warning of overstepping "),
       QStringLiteral(" Предупреждение о превышении ")},
      {Label2, QStringLiteral("Phys Memory (MB)"), QStringLiteral("Физическая Память (M\u0411)")},
      {Label3, QStringLiteral("Page Memory (MB)"), QStringLiteral("Файл Подкачки (M\u0411)")},
      {Label4, QStringLiteral("Virtual Memory (MB)"),
       QStringLiteral("Виртуальная Память (M\u0411)")},
      {Label1, QStringLiteral("Frequency (50ms-60000ms)"),
       QStringLiteral("Частота (50мс-60000мс)")},
      {Label9, QStringLiteral("Application Stay On Top"),
       QStringLiteral("Приложение Поверх Всех")},
      {Label8, QStringLiteral(" Mode Warning "), QStringLiteral(" Способ Предупреждения ")},
      {Label6, QStringLiteral("Sound"), QStringLiteral("Звук")},
      {Label7, QStringLiteral("  Crop Up"), QStringLiteral("Всплытие")},
      {Label14, QStringLiteral("   File:"), QStringLiteral("Файл:")},
      {Label13, QStringLiteral(" Color Graphic "), QStringLiteral(" Цвет Графика ")},
      {Label10, QStringLiteral("Normal"), QStringLiteral("Нормальный")},
      {Label11, QStringLiteral("Warning"), QStringLiteral("Предупреждение")},
      {Label12, QStringLiteral("Play"), QStringLiteral("Воспроизведение")},
  };
  for (const Text& text : texts) SetLabelText(text.label, english ? text.english : text.russian);
  setWindowTitle(english ? QStringLiteral("Options") : QStringLiteral("Настройки"));
  SpeedButtonCancel->setText(english ? QStringLiteral("Cancel") : QStringLiteral("Отмена"));
  SpeedButtonTest->setText(english ? QStringLiteral("Test") : QStringLiteral("Тест"));
  // Each group title is centred over its frame from the width its text has in this font (the
  // fixed places of the old layout centred them only in the font they were measured in).
  const std::pair<QLabel*, ShapeControl*> titles[] = {
      {Label5, Shape6}, {Label8, Shape8}, {Label13, Shape10}};
  for (const auto& [title, frame] : titles) {
    title->move(frame->x() + (frame->width() - title->width()) / 2, title->y());
  }
  for (QLabel* label : {Label2, Label3, Label4, Label1}) FitLabel(label, Shape3->x());
  FitLabel(Label9, ShapeA1->x());
  FitLabel(Label6, ShapeS1->x());
  FitLabel(Label7, ShapeT1->x());
  FitLabel(Label14, LabelSound->x());
  for (QLabel* label : {Label10, Label11, Label12}) FitLabel(label, Shape11->x());
}

bool TFormOptions::eventFilter(QObject* watched, QEvent* event) {
  const bool editField = watched == EditPhys || watched == EditPage ||
                         watched == EditVirtual || watched == EditFrequency;
  if (!editField) return QDialog::eventFilter(watched, event);
  if (event->type() == QEvent::KeyPress) {
    const auto* keyEvent = static_cast<QKeyEvent*>(event);
    // A failed Enter ends the key's handling there, as a failed handler ends its event.
    if (!ReportingErrors([&] { EditFrequencyKeyDown(keyEvent->key()); })) return true;
    QChar character = CharacterOf(*keyEvent);
    if (character.isNull()) return false;  // no character: the field handles the key
    EditFrequencyKeyPress(character);
    return character.isNull();
  }
  if (event->type() == QEvent::KeyRelease) EditFrequencyKeyUp();
  return false;
}

void TFormOptions::EditFrequencyKeyDown(int key) {
  if (key == Qt::Key_Backspace) FilterKeys = false;
  if (key == Qt::Key_Return || key == Qt::Key_Enter) ApplyNumbers();
}

void TFormOptions::EditFrequencyKeyPress(QChar& key) {
  if (key >= u'0' && key <= u'9') return;
  if (FilterKeys) key = QChar();
}

void TFormOptions::EditFrequencyKeyUp() { FilterKeys = true; }

void TFormOptions::ApplyNumbers() {
  for (QLineEdit* edit : {EditPhys, EditPage, EditVirtual}) {
    if (edit->text().isEmpty()) edit->setText(QStringLiteral("0"));
  }
  if (EditFrequency->text().isEmpty()) EditFrequency->setText(QStringLiteral("50"));
  const int frequency = std::clamp(WholeNumber(EditFrequency->text()), 50, 60000);
  // Each number takes effect once it is read, also when a later one is refused.
  const auto apply = qScopeGuard([this] { Main->ApplySettings(Value); });
  Value.Frequency = frequency;
  EditFrequency->setText(QString::number(frequency));
  Value.Limit[MemoryKind::Physical] = WholeNumber(EditPhys->text());
  Value.Limit[MemoryKind::PageFile] = WholeNumber(EditPage->text());
  Value.Limit[MemoryKind::Virtual] = WholeNumber(EditVirtual->text());
}

void TFormOptions::ShapeS1MouseDown() { ShapeS2->setVisible(ShapeS2->isHidden()); }
void TFormOptions::ShapeT1MouseDown() { ShapeT2->setVisible(ShapeT2->isHidden()); }
void TFormOptions::ShapeA1MouseDown() { ShapeA2->setVisible(ShapeA2->isHidden()); }

void TFormOptions::Shape11MouseDown() { ChooseSwatchColor(Shape11); }
void TFormOptions::Shape12MouseDown() { ChooseSwatchColor(Shape12); }
void TFormOptions::Shape13MouseDown() { ChooseSwatchColor(Shape13); }

void TFormOptions::ChooseSwatchColor(ShapeControl* swatch) {
  // The chooser starts from its own colour, not the swatch's.
  const QColor chosen = ChooseColor(this, ColorDialogColor);
  if (!chosen.isValid()) return;
  ColorDialogColor = QColor(chosen.red(), chosen.green(), chosen.blue());
  swatch->SetBrushColor(ColorDialogColor);
}

void TFormOptions::SpeedButtonSoundClick() {
  const QString title = QStringLiteral("Open Sound");
  // One entry whose text and pattern are both "*wav": every name ending in "wav".
  const QString filter = QStringLiteral("*wav");
  QString chosen;
  if (Main->System.ChooseOpenFile) {
    chosen = Main->System.ChooseOpenFile(this, title, OpenDialogSoundInitialDir, filter);
  } else {
    // Any name is taken, existing or not: playing a missing file gives the default sound.
    QFileDialog dialog(this, title, OpenDialogSoundInitialDir, filter);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::AnyFile);
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
      chosen = dialog.selectedFiles().constFirst();
    }
  }
  if (chosen.isEmpty()) return;
  // The default extension: a typed name without one that names no file gets ".wav".
  if (!QFileInfo(chosen).fileName().contains(u'.') && !QFileInfo::exists(chosen)) {
    chosen += QStringLiteral(".wav");
  }
  NewSoundPath = chosen;
  LabelSound->setText(FileNamePart(NewSoundPath));
}

void TFormOptions::SpeedButtonTestClick() {
  if (Main->System.Sound) Main->System.Sound->Play(NewSoundPath);
}

void TFormOptions::SpeedButtonOkClick() {
  ApplyNumbers();
  Value.BringBack = !ShapeT2->isHidden();
  Value.Sound = !ShapeS2->isHidden();
  Value.StayOnTop = !ShapeA2->isHidden();
  Value.ColorNormal = FromQColor(Shape11->BrushColor());
  Value.ColorWarning = FromQColor(Shape12->BrushColor());
  Value.ColorPlay = FromQColor(Shape13->BrushColor());
  Value.SoundPath = NewSoundPath;
  Main->ApplySettings(Value);
  Main->SaveSettings();
  close();
}

void TFormOptions::SpeedButtonCancelClick() { close(); }
