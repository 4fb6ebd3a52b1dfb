// SPDX-License-Identifier: MIT
// The three kinds of memory the monitor shows, over the figures of memory_figures.h.
#pragma once

#include <array>

#include "core/memory_figures.h"

enum class MemoryKind { Physical = 0, PageFile = 1, Virtual = 2 };

// Every per-kind loop, the settings keys and the panel order at start use this order.
inline constexpr std::array<MemoryKind, 3> kMemoryKinds{MemoryKind::Physical, MemoryKind::PageFile,
                                                        MemoryKind::Virtual};
