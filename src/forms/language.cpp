// SPDX-License-Identifier: MIT
// The interface language of the main window. The menu and the hints change at once; the panel
// captions take the new texts and lefts the next time they are written (the tick, or a panel
// being built or moved), and the dialogs at their next opening.
#include "core/memory_users_texts.h"
#include "core/texts.h"
#include "forms/Kestrova_main.h"

namespace {

void ApplyLanguage(TMainForm& form, InterfaceLanguage language) {
  const MainWindowTexts& t = MainWindowTextsFor(language);
  form.English->setChecked(language == InterfaceLanguage::English);
  form.Russian->setChecked(language == InterfaceLanguage::Russian);

  form.PhysCaptionText = t.PhysCaptionText;
  form.PageCaptionText = t.PageCaptionText;
  form.VirtualCaptionText = t.VirtualCaptionText;
  form.FreeText = t.FreeText;
  form.MaxText = t.MaxText;
  form.MbText = t.MbText;
  form.PhysCaptionLeft = t.PhysCaptionLeft;
  form.PageCaptionLeft = t.PageCaptionLeft;
  form.VirtualCaptionLeft = t.VirtualCaptionLeft;

  form.View->setText(t.View);
  form.PhysMemory->setText(t.PhysMemory);
  form.PageFile->setText(t.PageFile);
  form.VirtualMemory->setText(t.VirtualMemory);
  form.Record->setText(t.Record);
  form.Play->setText(t.Play);
  form.Open->setText(t.Open);
  form.DriveInfo->setText(t.DriveInfo);
  form.Options->setText(t.Options);
  form.Print1->setText(t.Print1);
  form.Language->setText(t.Language);
  form.English->setText(t.English);
  form.Russian->setText(t.Russian);
  form.About->setText(t.About);
  form.Exit->setText(t.Exit);
  if (form.MemoryUsersItem) form.MemoryUsersItem->setText(MemoryUsersTextsFor(language).MenuItem);

  form.SpeedButtonClose->setToolTip(t.CloseHint);
  form.SpeedButtonRoll->setToolTip(t.RollHint);
  form.SpeedButtonMenu->setToolTip(t.MenuHint);
  // The buttons show only pictures: screen readers read these names instead.
  form.SpeedButtonClose->setAccessibleName(t.CloseHint);
  form.SpeedButtonRoll->setAccessibleName(t.RollHint);
  form.SpeedButtonMenu->setAccessibleName(t.MenuHint);
}

}  // namespace

void TMainForm::EnglishClick() { ApplyLanguage(*this, InterfaceLanguage::English); }

void TMainForm::RussianClick() { ApplyLanguage(*this, InterfaceLanguage::Russian); }
