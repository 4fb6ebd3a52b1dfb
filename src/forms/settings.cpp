// The settings file options.ini.
#include "forms/Kestrova_main.h"

// Placeholder until the settings file lands: the defaults, in memory.
void TMainForm::LoadSettings() {
  SettingsPath = System.Paths.SettingsFolder + QStringLiteral("options.ini");
  Frequency = 1000;
  SoundEnabled = CropUpEnabled = StayOnTopEnabled = true;
  GraphColorNormal = 65535;
  GraphColorWarning = 255;
  GraphColorPlay = 4259584;
  SoundPath = DefaultSoundPath;
  EnglishClick();
}
void TMainForm::SaveSettings() {}
void TMainForm::ApplyStayOnTop() {}
