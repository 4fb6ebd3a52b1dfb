#include "forms/Option.h"

#include "forms/Kestrova_main.h"

// Placeholder until the dialog lands.
TFormOptions::TFormOptions(TMainForm* mainForm) : QDialog(mainForm) { setAttribute(Qt::WA_DeleteOnClose); }
