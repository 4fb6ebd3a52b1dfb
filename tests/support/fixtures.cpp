// SPDX-License-Identifier: MIT
#include "support/fixtures.h"

void FakeMemoryStatus::Set(uint64_t physTotalMb, uint64_t physFreeMb, uint64_t pageTotalMb,
                           uint64_t pageFreeMb) {
  // Megabytes become bytes by a shift of 20 bits, so 1023 MB is 1023 × 1,048,576 = 1,072,693,248
  // bytes. Valid is set after the four figures.
  bytes.PhysTotal = physTotalMb << 20;
  bytes.PhysAvailable = physFreeMb << 20;
  bytes.PageTotal = pageTotalMb << 20;
  bytes.PageFree = pageFreeMb << 20;
  bytes.Valid = true;
}

MainFormFixture::MainFormFixture() {
  // These are the starting figures for every fixture. A test may call Set again before Create.
  memory.Set(1023, 412, 2462, 1875);
  services.Memory = &memory;
  services.Sound = &sound;
  services.Paths = LocationsIn(dir.path());
  // The lambdas capture this, so changing active, now or chosenFile at any time changes what the
  // form gets on its next call.
  services.IsApplicationActive = [this] { return active; };
  services.Now = [this] { return now; };
  services.ChooseOpenFile = [this](QWidget*, const QString&, const QString&, const QString&) {
    return chosenFile;
  };
}

// Resetting form_ here frees the form before the fakes and the folder it was given.
MainFormFixture::~MainFormFixture() { Destroy(); }

TMainForm& MainFormFixture::Create() {
  form_ = std::make_unique<TMainForm>(services);
  return *form_;
}

void MainFormFixture::Destroy() { form_.reset(); }
