// SPDX-License-Identifier: MIT
// The texts of the Memory users window and of the notifications that name applications, in both
// interface languages.
#pragma once

#include <QString>
#include <optional>

#include "core/memory_users.h"
#include "core/texts.h"

struct MemoryUsersTexts {
  QString Title;
  QString MenuItem;
  QString ListName;  // what a screen reader calls the list
  QString Application;
  QString Memory;
  QString Processes;
  QString Change;
  QString Approximate;  // the tooltip of a row counted by resident size
  QString Swap;
  QString NoSwap;
  QString Partition;
  QString File;
  QString Zram;
  QString Zswap;
  QString Compressed;  // "stored %1, compressed %2, RAM taken %3"
  QString Pressure;    // "some %1 %, full %2 % of the last 10 s"
  QString PressureSomeOnly;
  QString NoPressure;
  QString Kills;
  QString NoKills;
  QString UnknownProgram;
  QString EarlyWarning;
  QString PressureAbove;
  QString AvailableBelow;
  QString Close;
  QString ShowUsers;  // the notifications' second action
};

const MemoryUsersTexts& MemoryUsersTextsFor(InterfaceLanguage language);

struct NoticeText {
  QString Summary;
  QString Body;
};

// The early warning: what is wrong, then the largest applications.
NoticeText EarlyWarningNotice(const EarlyWarning& warning, const QString& largest,
                              InterfaceLanguage language);

// A process ended by the out-of-memory killer; `name` empty where it is not known.
NoticeText KillNotice(const QString& name, const QString& time, InterfaceLanguage language);
