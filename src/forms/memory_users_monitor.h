// SPDX-License-Identifier: MIT
// The main window's link to who uses the memory: a thread of its own that reads the processes
// (only while the Memory users window asks, or at a warning), watches the pressure, the available
// memory and the out-of-memory kills every few seconds, and the notifications that name the
// largest applications. Nothing of it runs in the sampling tick.
#pragma once

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QThread>
#include <deque>
#include <functional>

#include "core/memory_users.h"
#include "system/memory_users.h"
#include "system/notifier.h"

class IniFile;
class TMainForm;
class TFormMemoryUsers;

struct KillEvent {
  QDateTime At;
  QString Name;  // empty where it is not known
};

class MemoryUsersMonitor : public QObject {
  Q_OBJECT
 public:
  MemoryUsersMonitor(TMainForm* form, MemoryUsersSource* source);
  ~MemoryUsersMonitor() override;

  // The early warning's keys in options.ini, beside the others. A file without them gets them at
  // load; a save writes only the keys changed here (a hand edit to the others is kept), and a
  // file that could not be read is never written.
  void LoadSettings(const QString& path);
  void SaveSettings(const QString& path);
  EarlyWarningSettings Settings;

  void ShowWindow();
  TFormMemoryUsers* Window() const;

  // A full scan on the thread; `done` runs on this thread with the report, unless this monitor
  // is gone. A scan asked while one runs is answered by the one that runs.
  void Scan(std::function<void(const MemoryUsersReport&)> done);

  // Posts a notification whose body ends with the largest applications, measured now, and whose
  // second action opens the Memory users window.
  void NotifyNamingLargest(const QString& topic, Notification notification);

  const std::deque<KillEvent>& Kills() const { return kills_; }
  bool PressureKnown() const { return pressureKnown_; }

  // For tests: how often the watch reads, and the clock of the early warning's rule (ms).
  void SetWatchInterval(int ms);
  std::function<qint64()> Clock;

 Q_SIGNALS:
  void KillsChanged();

 public:
  // Called on this thread with what the watch read and the kills it saw.
  void Watched(const MemoryWatchReading& reading, const std::vector<KillEvent>& kills);

 private:
  // Measures the largest applications on the thread, then posts what `make` gives.
  void PostNamingLargest(const QString& topic, std::function<Notification(const QString&)> make);
  void Scanned(const MemoryUsersReport& report);
  std::string LanguageCode() const;
  InterfaceLanguage Language() const;
  bool InBackground() const;

  TMainForm* form_;
  MemoryUsersSource* source_;
  Notifier* notifier_;  // the form's; its members are gone by the time this one is destroyed
  QThread thread_;
  QObject* worker_ = nullptr;  // lives in thread_
  QPointer<TFormMemoryUsers> window_;
  EarlyWarningRule rule_;
  std::deque<KillEvent> kills_;
  bool pressureKnown_ = false;
  bool scanning_ = false;
  std::optional<EarlyWarningSettings> stored_;  // as the file held them at load or last save
  std::vector<std::function<void(const MemoryUsersReport&)>> waiting_;
};
