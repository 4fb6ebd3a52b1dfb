// SPDX-License-Identifier: MIT
// Parsing of the kernel's /proc/meminfo, for the Qt side: the text as a string_view.
#pragma once

#include <string_view>

#include "core/meminfo_text.h"
#include "core/memory_sample.h"

inline MemoryBytes ParseMeminfo(std::string_view text) {
  return ParseMeminfoText(text.data(), text.size());
}
