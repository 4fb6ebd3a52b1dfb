// SPDX-License-Identifier: MIT
#include "core/notice_texts.h"

#include <array>

// Both arrays follow the enum's values 0, 1 and 2; .at throws for any other value cast into
// MemoryKind. The reference stays valid for the life of the program.
const QString& KindName(MemoryKind kind, InterfaceLanguage language) {
  static const std::array<QString, 3> english{QStringLiteral("Phys Memory"),
                                              QStringLiteral("Page Memory"),
                                              QStringLiteral("Virtual Memory")};
  static const std::array<QString, 3> russian{QStringLiteral("Физическая Память"),
                                              QStringLiteral("Файл Подкачки"),
                                              QStringLiteral("Виртуальная Память")};
  const auto index = static_cast<size_t>(kind);
  return (language == InterfaceLanguage::English ? english : russian).at(index);
}

WarningNoticeTexts WarningNotice(MemoryKind kind, int used, int limit, InterfaceLanguage language) {
  const QString& name = KindName(kind, language);
  // The megabyte unit is written as the captions write it in each language.
  const QString& mb = MainWindowTextsFor(language).MbText;
  if (language == InterfaceLanguage::English) {
    // Each chained arg replaces the lowest-numbered placeholder left, so the last call fills both
    // %3 with the unit, as in "Used 5000<unit>, limit 4000<unit>.".
    return {QStringLiteral("%1: limit reached").arg(name),
            QStringLiteral("Used %1%3, limit %2%3.").arg(used).arg(limit).arg(mb),
            QStringLiteral("Show Kestrova")};
  }
  return {QStringLiteral("%1: достигнут предел").arg(name),
          QStringLiteral("Занято %1%3, предел %2%3.").arg(used).arg(limit).arg(mb),
          QStringLiteral("Показать Kestrova")};
}
