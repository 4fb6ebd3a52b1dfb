// SPDX-License-Identifier: MIT
// Windows has no file size limit signal: a write past a quota fails with an error.
#include "system/file_size_limit.h"

void IgnoreFileSizeLimitSignal() {}
