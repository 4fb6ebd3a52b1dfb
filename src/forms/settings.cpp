// SPDX-License-Identifier: MIT
// The settings file options.ini: read once while the window is built, written on close and by
// the Options dialog's OK. Every key is handled in one fixed order, which is also the order of
// a newly created file.
#include <QDir>
#include <QFileInfo>
#include <QTimer>

#include "core/ini_file.h"
#include "forms/Kestrova_main.h"
#include "forms/error_box.h"
#include "forms/memory_users_monitor.h"

namespace {

// Everything the file holds, in the order of its keys.
struct SettingsValues {
  bool ViewPhysMemory = true;
  bool ViewPageMemory = true;
  bool ViewVirtualMemory = true;
  int PhysLimit = 0;
  int PageLimit = 0;
  int VirtualLimit = 0;
  int Frequency = 1000;
  bool Sound = true;
  bool CropUp = true;
  bool StayOnTop = true;
  TColor ColorNormal = 65535;  // yellow
  TColor ColorWarning = 255;   // red
  TColor ColorPlay = 4259584;  // green with a little blue, 0x40FF00
  QString PathSound;
  bool English = true;
  bool Russian = false;
};

const QString kView = QStringLiteral("View");
const QString kOptions = QStringLiteral("Options");
const QString kLanguage = QStringLiteral("Language");

void WriteSettings(IniFile& ini, const SettingsValues& v) {
  ini.WriteBool(kView, QStringLiteral("PhysMemory"), v.ViewPhysMemory);
  ini.WriteBool(kView, QStringLiteral("PageMemory"), v.ViewPageMemory);
  ini.WriteBool(kView, QStringLiteral("VirtualMemory"), v.ViewVirtualMemory);
  ini.WriteInteger(kOptions, QStringLiteral("PhysMemory"), v.PhysLimit);
  ini.WriteInteger(kOptions, QStringLiteral("PageMemory"), v.PageLimit);
  ini.WriteInteger(kOptions, QStringLiteral("VirtualMemory"), v.VirtualLimit);
  ini.WriteInteger(kOptions, QStringLiteral("Frequency"), v.Frequency);
  ini.WriteBool(kOptions, QStringLiteral("Sound"), v.Sound);
  ini.WriteBool(kOptions, QStringLiteral("CropUp"), v.CropUp);
  ini.WriteBool(kOptions, QStringLiteral("StayOnTop"), v.StayOnTop);
  ini.WriteInteger(kOptions, QStringLiteral("ColorNormal"), v.ColorNormal);
  ini.WriteInteger(kOptions, QStringLiteral("ColorWarning"), v.ColorWarning);
  ini.WriteInteger(kOptions, QStringLiteral("ColorPlay"), v.ColorPlay);
  ini.WriteString(kOptions, QStringLiteral("PathSound"), v.PathSound);
  ini.WriteBool(kLanguage, QStringLiteral("English"), v.English);
  ini.WriteBool(kLanguage, QStringLiteral("Russian"), v.Russian);
}

// Values are taken as they stand, without range tests: only the Options dialog clamps.
SettingsValues ReadSettings(const IniFile& ini, const SettingsValues& d) {
  SettingsValues v;
  v.ViewPhysMemory = ini.ReadBool(kView, QStringLiteral("PhysMemory"), d.ViewPhysMemory);
  v.ViewPageMemory = ini.ReadBool(kView, QStringLiteral("PageMemory"), d.ViewPageMemory);
  v.ViewVirtualMemory = ini.ReadBool(kView, QStringLiteral("VirtualMemory"), d.ViewVirtualMemory);
  v.PhysLimit = ini.ReadInteger(kOptions, QStringLiteral("PhysMemory"), d.PhysLimit);
  v.PageLimit = ini.ReadInteger(kOptions, QStringLiteral("PageMemory"), d.PageLimit);
  v.VirtualLimit = ini.ReadInteger(kOptions, QStringLiteral("VirtualMemory"), d.VirtualLimit);
  v.Frequency = ini.ReadInteger(kOptions, QStringLiteral("Frequency"), d.Frequency);
  v.Sound = ini.ReadBool(kOptions, QStringLiteral("Sound"), d.Sound);
  v.CropUp = ini.ReadBool(kOptions, QStringLiteral("CropUp"), d.CropUp);
  v.StayOnTop = ini.ReadBool(kOptions, QStringLiteral("StayOnTop"), d.StayOnTop);
  v.ColorNormal = ini.ReadInteger(kOptions, QStringLiteral("ColorNormal"), d.ColorNormal);
  v.ColorWarning = ini.ReadInteger(kOptions, QStringLiteral("ColorWarning"), d.ColorWarning);
  v.ColorPlay = ini.ReadInteger(kOptions, QStringLiteral("ColorPlay"), d.ColorPlay);
  v.PathSound = ini.ReadString(kOptions, QStringLiteral("PathSound"), d.PathSound);
  v.English = ini.ReadBool(kLanguage, QStringLiteral("English"), d.English);
  v.Russian = ini.ReadBool(kLanguage, QStringLiteral("Russian"), d.Russian);
  return v;
}

}  // namespace

void TMainForm::LoadSettings() {
  SettingsPath = System.Paths.SettingsFolder + QStringLiteral("options.ini");
  SettingsValues defaults;
  defaults.PathSound = DefaultSoundPath;

  const bool missing = !QFileInfo::exists(SettingsPath);
  IniFile ini(SettingsPath);
  if (!ini.ReadError().isEmpty()) {
    // Said at once, not first at the close that cannot save: the user sees why the window
    // came up with the defaults while the file is still as they left it. Shown once the
    // window is up, so the box stands over it.
    const QString message =
        QStringLiteral("The settings in %1 could not be read: %2. Kestrova runs with its "
                       "defaults and leaves the file as it is.")
            .arg(QDir::toNativeSeparators(SettingsPath), ini.ReadError());
    QTimer::singleShot(0, this, [message] { ShowErrorBox(message); });
  }
  if (missing) {
    // A first start writes every default. Where no file can be created the same defaults
    // still apply from memory, so the program runs normally (sampling every second) and
    // reports the failure only when the user's choices are to be saved.
    WriteSettings(ini, defaults);
    if (MemoryUsers_) MemoryUsers_->WriteSettings(ini);
    ini.UpdateFile();
  }
  const SettingsValues v = ReadSettings(ini, defaults);
  if (MemoryUsers_) MemoryUsers_->ReadSettings(ini);

  PhysMemory->setChecked(v.ViewPhysMemory);
  PageFile->setChecked(v.ViewPageMemory);
  VirtualMemory->setChecked(v.ViewVirtualMemory);
  PhysLimit = v.PhysLimit;
  PageLimit = v.PageLimit;
  VirtualLimit = v.VirtualLimit;
  Frequency = v.Frequency;
  SoundEnabled = v.Sound;
  CropUpEnabled = v.CropUp;
  StayOnTopEnabled = v.StayOnTop;
  GraphColorNormal = v.ColorNormal;
  GraphColorWarning = v.ColorWarning;
  GraphColorPlay = v.ColorPlay;
  SoundPath = v.PathSound;
  English->setChecked(v.English);
  Russian->setChecked(v.Russian);

  // The key English alone decides: both false is Russian, both true is English.
  if (English->isChecked()) {
    EnglishClick();
  } else {
    RussianClick();
  }
  ApplyStayOnTop();
}

void TMainForm::SaveSettings() {
  SettingsValues v;
  v.ViewPhysMemory = PhysMemory->isChecked();
  v.ViewPageMemory = PageFile->isChecked();
  v.ViewVirtualMemory = VirtualMemory->isChecked();
  v.PhysLimit = PhysLimit;
  v.PageLimit = PageLimit;
  v.VirtualLimit = VirtualLimit;
  v.Frequency = Frequency;
  v.Sound = SoundEnabled;
  v.CropUp = CropUpEnabled;
  v.StayOnTop = StayOnTopEnabled;
  v.ColorNormal = GraphColorNormal;
  v.ColorWarning = GraphColorWarning;
  v.ColorPlay = GraphColorPlay;
  v.PathSound = SoundPath;
  v.English = English->isChecked();
  v.Russian = Russian->isChecked();

  IniFile ini(SettingsPath);
  WriteSettings(ini, v);
  if (MemoryUsers_) MemoryUsers_->WriteSettings(ini);
  // The file is replaced whole or not at all, so a failed save leaves the old one intact.
  if (!ini.UpdateFile()) {
    throw KestrovaError(QStringLiteral("The settings could not be saved to %1: %2.")
                            .arg(QDir::toNativeSeparators(SettingsPath), ini.ErrorString()));
  }
}

void TMainForm::ApplyStayOnTop() {
  if (windowFlags().testFlag(Qt::WindowStaysOnTopHint) == StayOnTopEnabled) return;
  // Changing a window flag hides the window; one that was shown comes back where it was.
  const bool wasVisible = isVisible();
  setWindowFlag(Qt::WindowStaysOnTopHint, StayOnTopEnabled);
  if (wasVisible) show();
}
