// SPDX-License-Identifier: MIT
#include "core/memory_users_texts.h"

// The tables are built once on first call and returned by reference; any language other than
// English gets the Russian one.
const MemoryUsersTexts& MemoryUsersTextsFor(InterfaceLanguage language) {
  // The texts fill MemoryUsersTexts by position, so they must stay in the struct's field order: a
  // field added to the struct shifts every later text unless a text is added here at the same
  // place.
  static const MemoryUsersTexts english{
      QStringLiteral("Memory Users"),
      QStringLiteral("Memory Users..."),
      QStringLiteral("Applications by memory used"),
      QStringLiteral("Application"),
      QStringLiteral("MB"),
      QStringLiteral("Processes"),
      QStringLiteral("Last minute"),
      QStringLiteral("Approximate: some of its processes belong to another user and are counted "
                     "by their resident size"),
      QStringLiteral("Swap: %1, %2 of %3 MB used."),
      QStringLiteral("Swap: none."),
      QStringLiteral("partition"),
      QStringLiteral("file"),
      QStringLiteral("zram"),
      QStringLiteral("zswap"),
      QStringLiteral(" Compressed in RAM: %1 MB stored as %2 MB, taking %3 MB of RAM."),
      QStringLiteral("Memory pressure: some %1 %, full %2 % of the last 10 s."),
      QStringLiteral("Memory pressure: some %1 % of the last 10 s."),
      QStringLiteral("Memory pressure: not available (the kernel keeps no pressure figures); "
                     "the early warning uses available memory alone."),
      QStringLiteral("Stopped to free memory:"),
      QStringLiteral("none since Kestrova started"),
      QStringLiteral("a process"),
      QStringLiteral("Warn before memory runs out"),
      QStringLiteral("when pressure stays above (%, 10 s):"),
      QStringLiteral("or available memory falls below (%):"),
      QStringLiteral("Close"),
      QStringLiteral("Show memory users"),
  };
  // Same order and the same placeholders as the English table; only the words around them move.
  static const MemoryUsersTexts russian{
      QStringLiteral("Потребители Памяти"),
      QStringLiteral("Потребители памяти..."),
      QStringLiteral("Приложения по занятой памяти"),
      QStringLiteral("Приложение"),
      QStringLiteral("МБ"),
      QStringLiteral("Процессы"),
      QStringLiteral("За минуту"),
      QStringLiteral("Приблизительно: часть процессов принадлежит другому пользователю и "
                     "посчитана по резидентному размеру"),
      QStringLiteral("Подкачка: %1, занято %2 из %3 МБ."),
      QStringLiteral("Подкачка: нет."),
      QStringLiteral("раздел"),
      QStringLiteral("файл"),
      QStringLiteral("zram"),
      QStringLiteral("zswap"),
      QStringLiteral(" Сжато в памяти: %1 МБ хранятся в %2 МБ, занимая %3 МБ памяти."),
      QStringLiteral("Нехватка памяти: some %1 %, full %2 % последних 10 с."),
      QStringLiteral("Нехватка памяти: some %1 % последних 10 с."),
      QStringLiteral("Нехватка памяти: нет данных (ядро их не ведёт); раннее предупреждение "
                     "следит только за доступной памятью."),
      QStringLiteral("Остановлены, чтобы освободить память:"),
      QStringLiteral("ни одной с запуска Kestrova"),
      QStringLiteral("процесс"),
      QStringLiteral("Предупреждать, пока память не кончилась"),
      QStringLiteral("когда нехватка дольше 10 с выше (%):"),
      QStringLiteral("или доступной памяти меньше (%):"),
      QStringLiteral("Закрыть"),
      QStringLiteral("Потребители памяти"),
  };
  return language == InterfaceLanguage::English ? english : russian;
}

NoticeText EarlyWarningNotice(const EarlyWarning& warning, const QString& largest,
                              InterfaceLanguage language) {
  const bool english = language == InterfaceLanguage::English;
  // Rounded to the nearest whole percent by adding 0.5 and truncating, correct for these
  // non-negative values: 13.75 shows 14, 12.4 shows 12.
  const QString value = QString::number(static_cast<int>(warning.Value + 0.5));
  NoticeText text;
  text.Summary = english ? QStringLiteral("Memory is running out") : QStringLiteral("Память кончается");
  if (warning.Why == EarlyWarning::Cause::Pressure) {
    text.Body = english ? QStringLiteral("Programs waited for memory %1 % of the last 10 seconds.").arg(value)
                        : QStringLiteral("Программы ждали памяти %1 % последних 10 секунд.").arg(value);
  } else {
    text.Body = english ? QStringLiteral("Only %1 % of the memory is still available.").arg(value)
                        : QStringLiteral("Доступно лишь %1 % памяти.").arg(value);
  }
  // The largest applications go on a line of their own; an empty string leaves the body as it is.
  if (!largest.isEmpty()) text.Body += QLatin1Char('\n') + largest;
  return text;
}

NoticeText KillNotice(const QString& name, const QString& time, InterfaceLanguage language) {
  if (language == InterfaceLanguage::English) {
    // With an unknown name a sentence without it is used instead of an empty name.
    return {QStringLiteral("A program was stopped to free memory"),
            name.isEmpty()
                ? QStringLiteral("The out-of-memory killer ended a process at %1.").arg(time)
                : QStringLiteral("%1 was ended by the out-of-memory killer at %2.").arg(name, time)};
  }
  return {QStringLiteral("Программа остановлена, чтобы освободить память"),
          name.isEmpty()
              ? QStringLiteral("При нехватке памяти в %1 завершён процесс.").arg(time)
              : QStringLiteral("%1: завершено при нехватке памяти в %2.").arg(name, time)};
}
