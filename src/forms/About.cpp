#include "forms/About.h"

#include "forms/Kestrova_main.h"

// Placeholder until the dialog lands.
TAboutForm::TAboutForm(TMainForm* mainForm) : QDialog(mainForm) { setAttribute(Qt::WA_DeleteOnClose); }
