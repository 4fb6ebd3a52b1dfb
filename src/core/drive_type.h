// SPDX-License-Identifier: MIT
// What kind of drive a mounted volume is, decided from what the mount table and the kernel's
// block-device flags say of it, and the whole-megabyte figures the Drive Information dialog shows.
#pragma once

#include <QString>
#include <cstdint>

#include "common/drive_facts.h"


DriveType ClassifyDrive(const DriveFacts& facts);

// Whole megabytes of a byte count, truncated toward zero, so a failed query (-1 bytes) gives 0.
// Kept in 64 bits: network and cloud mounts report petabytes, which 32 bits would wrap.
int64_t WholeMegabytes(int64_t bytes);
