// SPDX-License-Identifier: MIT
// Texts the program gives outside its own pictures, in both interface languages: the names a
// screen reader reads for the graphs, and the desktop notification of a warning.
#pragma once

#include <QString>

#include "core/memory_sample.h"
#include "core/texts.h"

// The kind's name as the Options dialog labels its limit ("Phys Memory", "Файл Подкачки").
const QString& KindName(MemoryKind kind, InterfaceLanguage language);

struct WarningNoticeTexts {
  QString Summary;  // names the kind
  QString Body;     // the used amount and the limit, in MB
  QString Action;   // the default action: bring the window back
};

WarningNoticeTexts WarningNotice(MemoryKind kind, int used, int limit, InterfaceLanguage language);
