// The interface language of the main window.
#include "forms/Kestrova_main.h"

// Placeholder until the language tables land.
void TMainForm::EnglishClick() {
  English->setChecked(true);
  Russian->setChecked(false);
  PhysCaptionText = QStringLiteral("Phys Memory Used - ");
  PageCaptionText = QStringLiteral("Page Memory Used - ");
  VirtualCaptionText = QStringLiteral("Virtual Memory Used - ");
  FreeText = QStringLiteral(" MB, Free - ");
  MaxText = QStringLiteral(" MB, Max - ");
  MbText = QStringLiteral(" MB");
  PhysCaptionLeft = 53;
  PageCaptionLeft = 52;
  VirtualCaptionLeft = 49;
}
void TMainForm::RussianClick() {}
