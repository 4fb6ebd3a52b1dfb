// SPDX-License-Identifier: MIT
// TFormMemoryUsers: the Memory users window. One row per application (memory, processes, change
// over the last minute), largest first, refreshed every 2 s while it is open; the kind of swap,
// the memory pressure, the programs the out-of-memory killer stopped, and the early warning's
// settings. Not modal: the main window goes on beside it. Closed, it is gone and reads nothing.
#pragma once

#include <QCheckBox>
#include <QLabel>
#include <QSpinBox>
#include <QTimer>
#include <QTreeWidget>
#include <QWidget>
#include <deque>
#include <map>

#include "core/texts.h"
#include "system/memory_users.h"

class TMainForm;
class MemoryUsersMonitor;
class SpeedButton;

class TFormMemoryUsers : public QWidget {
  Q_OBJECT
 public:
  TFormMemoryUsers(TMainForm* mainForm, MemoryUsersMonitor* monitor);

  QTreeWidget* List = nullptr;
  QLabel* SwapLine = nullptr;
  QLabel* PressureLine = nullptr;
  QLabel* KillsCaption = nullptr;
  QLabel* KillsList = nullptr;
  QCheckBox* EarlyWarning = nullptr;
  QLabel* PressureCaption = nullptr;
  QSpinBox* PressureLimit = nullptr;
  QLabel* AvailableCaption = nullptr;
  QSpinBox* AvailableLimit = nullptr;
  SpeedButton* CloseButton = nullptr;
  QTimer* RefreshTimer = nullptr;

  // Shows a report as it came from a scan (the timer's scans call it too).
  void ShowReport(const MemoryUsersReport& report);
  int Refreshes() const { return refreshes_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void BuildControls();
  void SetTexts();
  void Refresh();
  void ShowKills();
  QString ChangeText(const ApplicationMemory& app, qint64 now);

  TMainForm* main_;
  MemoryUsersMonitor* monitor_;
  InterfaceLanguage language_ = InterfaceLanguage::English;
  bool textsSet_ = false;
  bool placed_ = false;
  int refreshes_ = 0;
  // Each application's sizes over the last minute, oldest first (ms, bytes).
  std::map<std::string, std::deque<std::pair<qint64, uint64_t>>> history_;
};
