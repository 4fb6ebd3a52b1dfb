// SPDX-License-Identifier: MIT
// Fakes of the system layer and a main window built in a throw-away folder, for the tests.
#pragma once

#include <QDateTime>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

#include "forms/Kestrova_main.h"

// Memory figures set by the test, in megabytes.
class FakeMemoryStatus : public MemoryStatus {
 public:
  void Set(uint64_t physTotalMb, uint64_t physFreeMb, uint64_t pageTotalMb, uint64_t pageFreeMb);
  MemoryBytes Read() override { ++reads; return bytes; }
  MemoryBytes bytes;
  int reads = 0;
};

// Records what would have been played.
class FakeSoundPlayer : public SoundPlayer {
 public:
  void Play(const QString& nameOrPath) override { played.push_back(nameOrPath); }
  QStringList played;
};

// A main window over fakes, with its files in a temporary folder. Construct the form after
// adjusting the folder (for example writing an options.ini) with Create().
class MainFormFixture {
 public:
  MainFormFixture();
  ~MainFormFixture();
  TMainForm& Create();
  TMainForm& form() { return *form_; }
  QString Folder() const { return dir.path() + QLatin1Char('/'); }
  void Destroy();

  QTemporaryDir dir;
  FakeMemoryStatus memory;
  FakeSoundPlayer sound;
  bool active = true;
  QDateTime now = QDateTime(QDate(2004, 11, 8), QTime(14, 5, 9));
  QString chosenFile;  // what the open-file chooser returns; empty = cancel
  Services services;
  std::unique_ptr<TMainForm> form_;
};
