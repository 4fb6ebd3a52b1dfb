// TFormDrive: the Drive Information dialog.
#pragma once

#include <QDialog>

class TMainForm;

class TFormDrive : public QDialog {
  Q_OBJECT
 public:
  explicit TFormDrive(TMainForm* mainForm);
};
