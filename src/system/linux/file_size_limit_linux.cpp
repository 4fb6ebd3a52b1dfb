// SPDX-License-Identifier: MIT
#include <signal.h>

#include "system/file_size_limit.h"

void IgnoreFileSizeLimitSignal() {
  // Ignored, SIGXFSZ no longer kills: the write returns EFBIG instead.
  signal(SIGXFSZ, SIG_IGN);
}
