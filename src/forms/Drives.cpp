#include "forms/Drives.h"

#include "forms/Kestrova_main.h"

// Placeholder until the dialog lands.
TFormDrive::TFormDrive(TMainForm* mainForm) : QDialog(mainForm) { setAttribute(Qt::WA_DeleteOnClose); }
