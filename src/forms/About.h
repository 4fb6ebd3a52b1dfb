// SPDX-License-Identifier: MIT
// TAboutForm: the About dialog, with the logo, the product and author lines, a mail link that
// lights up under the pointer, and a Help button that opens the read-me.
#pragma once

#include <QDialog>
#include <QFrame>
#include <QLabel>

class TMainForm;
class ShapeControl;
class SpeedButton;
class ShellLauncher;

class TAboutForm : public QDialog {
  Q_OBJECT
 public:
  explicit TAboutForm(TMainForm* mainForm);

  static const QString kMailAddress;

  // ---- Controls --------------------------------------------------------------------------
  ShapeControl* Shape1 = nullptr;
  SpeedButton* SpeedButtonA_Ok = nullptr;
  ShapeControl* Shape7 = nullptr;
  SpeedButton* SpeedButtonHelp = nullptr;
  QFrame* Panel = nullptr;
  QLabel* Image1 = nullptr;      // the logo
  QLabel* Label1 = nullptr;      // product line
  QLabel* Label2 = nullptr;      // the sign between product and author
  QLabel* Label3 = nullptr;      // author line
  QLabel* LabelEmail = nullptr;  // the mail link

  // ---- Handlers --------------------------------------------------------------------------
  // Over the link: purple and bold. Over the panel or the dialog: blue and regular. Either way
  // centred in the panel. Every move sets the look again; other controls leave it alone.
  void LabelEmailMouseMove();
  void PanelMouseMove();
  void FormMouseMove();
  void LabelEmailClick();
  void SpeedButtonHelpClick();
  void SpeedButtonA_OkClick();

 protected:
  void mouseMoveEvent(QMouseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildControls();
  void SetLinkLook(const QColor& color, bool bold);
  void KeepAuthorLineInside();
  ShellLauncher& Shell();

  TMainForm* main_;
  bool linkPressed_ = false;
};
