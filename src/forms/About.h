// TAboutForm: the About dialog.
#pragma once

#include <QDialog>

class TMainForm;

class TAboutForm : public QDialog {
  Q_OBJECT
 public:
  explicit TAboutForm(TMainForm* mainForm);
};
