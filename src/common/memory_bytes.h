// SPDX-License-Identifier: MIT
// Plain types shared by the core and the system layer: the memory figures as the system reports
// them, before the core turns them into megabytes. C library headers only: the lean recorder
// builds this without the C++ library.
#pragma once

#include <stdint.h>

struct MemoryBytes {
  uint64_t PhysTotal = 0;
  uint64_t PhysAvailable = 0;
  uint64_t PageTotal = 0;
  uint64_t PageFree = 0;
  bool Valid = false;  // MemTotal was found
};
