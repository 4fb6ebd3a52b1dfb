// SPDX-License-Identifier: MIT
// The settings in the window: read once while the window is built, applied in one place,
// written on close and by the Options dialog's OK.
#include <QDir>
#include <QTimer>

#include "forms/Kestrova_main.h"
#include "forms/error_box.h"
#include "forms/memory_users_monitor.h"

void TMainForm::LoadSettings() {
  SettingsPath = System.Paths.SettingsFolder + QStringLiteral("options.ini");
  Settings defaults;
  defaults.SoundPath = DefaultSoundPath;
  SettingsStore = SettingsFile(SettingsPath);
  const Settings loaded = SettingsStore.Load(defaults);
  if (!SettingsStore.ReadError().isEmpty()) {
    // Said at once, not first at the close that cannot save: the user sees why the window
    // came up with the defaults while the file is still as they left it. Shown once the
    // window is up, so the box stands over it.
    const QString message =
        QStringLiteral(
            "The settings in %1 could not be read: %2. Kestrova runs with its "
            "defaults and leaves the file as it is.")
            .arg(QDir::toNativeSeparators(SettingsPath), SettingsStore.ReadError());
    QTimer::singleShot(0, this, [message] { ShowErrorBox(message); });
  }
  ApplySettings(loaded);
  if (MemoryUsers_) MemoryUsers_->LoadSettings(SettingsPath);
}

void TMainForm::SaveSettings() {
  Config = CurrentSettings();
  // The file is replaced whole or not at all, so a failed save leaves the old one intact.
  if (!SettingsStore.Save(Config)) {
    throw KestrovaError(
        QStringLiteral("The settings could not be saved to %1: %2.")
            .arg(QDir::toNativeSeparators(SettingsPath), SettingsStore.ErrorString()));
  }
  if (MemoryUsers_) MemoryUsers_->SaveSettings(SettingsPath);
}

Settings TMainForm::CurrentSettings() const {
  Settings current = Config;
  for (const MemoryKind kind : kMemoryKinds) {
    if (const QAction* item = Kinds[kind].ViewItem) current.View[kind] = item->isChecked();
  }
  return current;
}

void TMainForm::ApplySettings(const Settings& settings) {
  bool viewChanged = false;
  for (const MemoryKind kind : kMemoryKinds) {
    QAction* item = Kinds[kind].ViewItem;
    if (item->isChecked() != settings.View[kind]) viewChanged = true;
    item->setChecked(settings.View[kind]);
  }
  Config = settings;
  // A running timer restarts at the new rate.
  TimerScroll->setInterval(SamplingInterval(Config.Frequency));
  SetLanguage(Config.Language);
  ApplyStayOnTop();
  // While the window is built the panels follow later, from the check marks.
  if (viewChanged && LastSlot >= 0) UpdatePanels();
}

void TMainForm::ApplyStayOnTop() {
  if (windowFlags().testFlag(Qt::WindowStaysOnTopHint) == Config.StayOnTop) return;
  // Changing a window flag hides the window; one that was shown comes back where it was.
  const bool wasVisible = isVisible();
  setWindowFlag(Qt::WindowStaysOnTopHint, Config.StayOnTop);
  if (wasVisible) show();
}
