// SPDX-License-Identifier: MIT
#include "core/texts.h"

namespace {

MainWindowTexts MakeEnglish() {
  MainWindowTexts t;
  // The spaces at the ends are part of the texts, since the figures go straight between them. For
  // example, "Phys Memory Used - " then 512 then " MB, Free - " gives "Phys Memory Used - 512 MB,
  // Free - ".
  t.PhysCaptionText = QStringLiteral("Phys Memory Used - ");
  t.PageCaptionText = QStringLiteral("Page Memory Used - ");
  t.VirtualCaptionText = QStringLiteral("Virtual Memory Used - ");
  t.FreeText = QStringLiteral(" MB, Free - ");
  t.MaxText = QStringLiteral(" MB, Max - ");
  t.MbText = QStringLiteral(" MB");
  // The caption lefts are where each panel's caption label starts. The English prefixes are
  // shorter than the Russian ones, so they start further right: 53, 52 and 49 against 28, 15 and
  // 19.
  t.PhysCaptionLeft = 53;
  t.PageCaptionLeft = 52;
  t.VirtualCaptionLeft = 49;
  t.View = QStringLiteral("View");
  t.PhysMemory = QStringLiteral("Phys Memory");
  t.PageFile = QStringLiteral("PageFile");
  t.VirtualMemory = QStringLiteral("VirtualMemory");
  t.Record = QStringLiteral("Record (on/off)");
  t.Play = QStringLiteral("Play (on/off)");
  t.Open = QStringLiteral("Open...");
  t.DriveInfo = QStringLiteral("Drive Info...");
  t.Options = QStringLiteral("Options...");
  t.Print = QStringLiteral("Print");
  t.Language = QStringLiteral("Language");
  t.English = QStringLiteral("English");
  t.Russian = QStringLiteral("Russian");
  t.About = QStringLiteral("About...");
  t.Exit = QStringLiteral("Exit");
  t.CloseHint = QStringLiteral("Close");
  t.RollHint = QStringLiteral("Minimize");
  t.MenuHint = QStringLiteral("Menu");
  return t;
}

// The "M" of the unit texts is the Latin letter, as the figures have always been shown; every
// other letter is Cyrillic.
MainWindowTexts MakeRussian() {
  MainWindowTexts t;
  t.PhysCaptionText = QStringLiteral("Занято Физ. Памяти - ");
  t.PageCaptionText = QStringLiteral("Занято Файл Подкачки - ");
  t.VirtualCaptionText = QStringLiteral("Занято Вирт. Памяти - ");
  t.FreeText = QStringLiteral(" MБ, Свободно - ");
  t.MaxText = QStringLiteral(" MБ, Mакс - ");
  t.MbText = QStringLiteral(" MБ");
  // These lefts are smaller than the English 53, 52 and 49, so the longer Russian prefixes have
  // room to fit before the figures.
  t.PhysCaptionLeft = 28;
  t.PageCaptionLeft = 15;
  t.VirtualCaptionLeft = 19;
  t.View = QStringLiteral("Просмотр");
  t.PhysMemory = QStringLiteral("Физическая Память");
  t.PageFile = QStringLiteral("Файл Подкачки");
  t.VirtualMemory = QStringLiteral("Виртуальная Память");
  t.Record = QStringLiteral("Запись (вкл/выкл)");
  t.Play = QStringLiteral("Пуск (вкл/выкл)");
  t.Open = QStringLiteral("Открыть...");
  t.DriveInfo = QStringLiteral("Сведения О Дисках...");
  t.Options = QStringLiteral("Настройки...");
  t.Print = QStringLiteral("Печать");
  t.Language = QStringLiteral("Язык");
  t.English = QStringLiteral("Английский");
  t.Russian = QStringLiteral("Русский");
  t.About = QStringLiteral("О Программе...");
  t.Exit = QStringLiteral("Выход");
  t.CloseHint = QStringLiteral("Закрыть");
  t.RollHint = QStringLiteral("Свернуть");
  t.MenuHint = QStringLiteral("Меню");
  return t;
}

}  // namespace

// Both sets are built once, on the first call, as function-local statics, and C++ makes that first
// initialisation thread-safe. The returned reference stays valid until the program ends, so
// callers may keep it.
const MainWindowTexts& MainWindowTextsFor(InterfaceLanguage language) {
  static const MainWindowTexts english = MakeEnglish();
  static const MainWindowTexts russian = MakeRussian();
  // Any value other than English gets the Russian set, so a new language added to the enum would
  // show Russian until it is handled here.
  return language == InterfaceLanguage::English ? english : russian;
}
