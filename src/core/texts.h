// SPDX-License-Identifier: MIT
// The main window's texts in both interface languages: menu captions, button hints, and the
// caption texts and lefts that the graph panels take at their next tick.
#pragma once

#include <QString>

enum class InterfaceLanguage { English, Russian };

struct MainWindowTexts {
  // Panel captions: prefix, used, FreeText, free, MaxText, largest used, MbText.
  QString PhysCaptionText;
  QString PageCaptionText;
  QString VirtualCaptionText;
  QString FreeText;
  QString MaxText;
  QString MbText;
  // Left edge of each panel's caption label; the Russian prefixes are longer.
  int PhysCaptionLeft = 0;
  int PageCaptionLeft = 0;
  int VirtualCaptionLeft = 0;
  // Captions of the popup menu's items, named after the items.
  QString View;
  QString PhysMemory;
  QString PageFile;
  QString VirtualMemory;
  QString Record;
  QString Play;
  QString Open;
  QString DriveInfo;
  QString Options;
  QString Print;
  QString Language;
  QString English;
  QString Russian;
  QString About;
  QString Exit;
  // Hints of the title strip's buttons.
  QString CloseHint;
  QString RollHint;
  QString MenuHint;
};

const MainWindowTexts& MainWindowTextsFor(InterfaceLanguage language);
