// TFormOptions: the Options dialog.
#pragma once

#include <QDialog>

class TMainForm;

class TFormOptions : public QDialog {
  Q_OBJECT
 public:
  explicit TFormOptions(TMainForm* mainForm);
};
