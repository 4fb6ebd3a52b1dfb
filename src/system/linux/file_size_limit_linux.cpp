// SPDX-License-Identifier: MIT
#include <csignal>

#include "system/file_size_limit.h"

void IgnoreFileSizeLimitSignal() {
  // Ignored, SIGXFSZ no longer kills: the write returns EFBIG instead.
  std::signal(SIGXFSZ, SIG_IGN);
}
