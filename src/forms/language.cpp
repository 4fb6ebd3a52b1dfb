// SPDX-License-Identifier: MIT
// The interface language of the main window, held once in the settings value; the menu's check
// marks only show it. The menu and the hints change at once; the panel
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

  form.Config.Language = language;
  form.Kinds[MemoryKind::Physical].CaptionText = t.PhysCaptionText;
  form.Kinds[MemoryKind::PageFile].CaptionText = t.PageCaptionText;
  form.Kinds[MemoryKind::Virtual].CaptionText = t.VirtualCaptionText;
  form.Kinds[MemoryKind::Physical].CaptionLeft = t.PhysCaptionLeft;
  form.Kinds[MemoryKind::PageFile].CaptionLeft = t.PageCaptionLeft;
  form.Kinds[MemoryKind::Virtual].CaptionLeft = t.VirtualCaptionLeft;
  form.FreeText = t.FreeText;
  form.MaxText = t.MaxText;
  form.MbText = t.MbText;

  form.View->setText(t.View);
  form.PhysMemory->setText(t.PhysMemory);
  form.PageFile->setText(t.PageFile);
  form.VirtualMemory->setText(t.VirtualMemory);
  form.Record->setText(t.Record);
  form.Play->setText(t.Play);
  form.Open->setText(t.Open);
  form.DriveInfo->setText(t.DriveInfo);
  form.Options->setText(t.Options);
  form.Print->setText(t.Print);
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

void TMainForm::SetLanguage(InterfaceLanguage language) { ApplyLanguage(*this, language); }

void TMainForm::EnglishClick() { SetLanguage(InterfaceLanguage::English); }

void TMainForm::RussianClick() { SetLanguage(InterfaceLanguage::Russian); }
