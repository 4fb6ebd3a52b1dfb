// SPDX-License-Identifier: MIT
// TFormOptions: the Options dialog. It takes the main form's settings as one value when it is
// built, gives the value back with the four numbers on Enter and with everything on OK, and is
// freed when it closes.
#pragma once

#include <QColor>
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <functional>

#include "core/settings.h"
#include "forms/widgets.h"

class TMainForm;

// An edit field of the dialog: no border, the text not selected when Tab brings the focus, and
// a length limit that holds for what the user types, pastes or drops, never for a value the
// dialog shows (a stored value longer than the limit shows in full, not cut).
class NumberEdit : public QLineEdit {
 public:
  NumberEdit(QWidget* parent, QRect geometry, int typingLimit);
  int TypingLimit() const { return typingLimit_; }
  // Shows a value as it is, whatever its length.
  void ShowValue(const QString& text);

 protected:
  void focusInEvent(QFocusEvent* event) override;

 private:
  class LengthLimit;
  int typingLimit_;
  bool showing_ = false;
  QString before_;  // the text before the edit under way
};

class TFormOptions : public QDialog {
  Q_OBJECT
 public:
  explicit TFormOptions(TMainForm* mainForm);

  // ---- Controls ------------------------------------------------------------------------
  QFrame* Bevel1 = nullptr;
  ShapeControl* Shape6 = nullptr;  // frame of the limits group
  ShapeControl* Shape8 = nullptr;  // frame of the warning-mode group
  ShapeControl* Shape10 = nullptr;  // frame of the colour group
  ShapeControl* Shape2 = nullptr;  // frames of the edit fields
  ShapeControl* Shape3 = nullptr;
  ShapeControl* Shape4 = nullptr;
  ShapeControl* Shape5 = nullptr;
  ShapeControl* Shape1 = nullptr;  // frames of the buttons
  ShapeControl* Shape7 = nullptr;
  ShapeControl* Shape14 = nullptr;
  ShapeControl* Shape15 = nullptr;
  QLabel* Label1 = nullptr;
  QLabel* Label2 = nullptr;
  QLabel* Label3 = nullptr;
  QLabel* Label4 = nullptr;
  QLabel* Label5 = nullptr;
  QLabel* Label6 = nullptr;
  QLabel* Label7 = nullptr;
  QLabel* Label8 = nullptr;
  QLabel* Label9 = nullptr;
  QLabel* Label10 = nullptr;
  QLabel* Label11 = nullptr;
  QLabel* Label12 = nullptr;
  QLabel* Label13 = nullptr;
  QLabel* Label14 = nullptr;
  QLabel* LabelSound = nullptr;
  NumberEdit* EditPhys = nullptr;
  NumberEdit* EditPage = nullptr;
  NumberEdit* EditVirtual = nullptr;
  NumberEdit* EditFrequency = nullptr;
  ShapeControl* ShapeS1 = nullptr;  // markers: outer square, inner square
  ShapeControl* ShapeS2 = nullptr;
  ShapeControl* ShapeT1 = nullptr;
  ShapeControl* ShapeT2 = nullptr;
  ShapeControl* ShapeA1 = nullptr;
  ShapeControl* ShapeA2 = nullptr;
  ShapeControl* Shape11 = nullptr;  // colour swatches: normal, warning, play
  ShapeControl* Shape12 = nullptr;
  ShapeControl* Shape13 = nullptr;
  SpeedButton* SpeedButtonSound = nullptr;
  SpeedButton* SpeedButtonTest = nullptr;
  SpeedButton* SpeedButtonOk = nullptr;
  SpeedButton* SpeedButtonCancel = nullptr;

  // ---- State -----------------------------------------------------------------------------
  Settings Value;          // the settings as edited here
  QString NewSoundPath;    // the sound as chosen here; becomes the value's on OK
  bool FilterKeys = true;  // while true the edit fields swallow every character but digits
  // The colour chooser's own current colour: black in a new dialog, then the last colour
  // confirmed with any swatch.
  QColor ColorDialogColor = Qt::black;
  QString OpenDialogSoundInitialDir;

  // The standard colour chooser (parent, starting colour), giving an invalid colour on cancel.
  // Replaceable so tests need no modal dialog.
  std::function<QColor(QWidget*, const QColor&)> ChooseColor;

  // ---- Handlers --------------------------------------------------------------------------
  void EditFrequencyKeyDown(int key);
  // Sets the character to null to swallow it.
  void EditFrequencyKeyPress(QChar& key);
  void EditFrequencyKeyUp();
  void ApplyNumbers();
  void ShapeS1MouseDown();
  void ShapeT1MouseDown();
  void ShapeA1MouseDown();
  void Shape11MouseDown();
  void Shape12MouseDown();
  void Shape13MouseDown();
  void SpeedButtonSoundClick();
  void SpeedButtonTestClick();
  void SpeedButtonOkClick();
  void SpeedButtonCancelClick();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildControls();
  void SetTexts(bool english);
  void ChooseSwatchColor(ShapeControl* swatch);
  TMainForm* Main;
};
