// SPDX-License-Identifier: MIT
// The three kinds of memory the monitor shows, over the figures of memory_figures.h.
#pragma once

#include <array>
#include <cstddef>

#include "core/memory_figures.h"

enum class MemoryKind { Physical = 0, PageFile = 1, Virtual = 2 };

// Every per-kind loop, the settings keys and the panel order at start use this order.
inline constexpr std::array<MemoryKind, 3> kMemoryKinds{MemoryKind::Physical, MemoryKind::PageFile,
                                                        MemoryKind::Virtual};

// One value per kind, indexed by the kind itself, so a step for all three kinds is written once.
template <typename T>
struct PerKind : std::array<T, 3> {
  constexpr T& operator[](MemoryKind kind) {
    return std::array<T, 3>::operator[](static_cast<std::size_t>(kind));
  }
  constexpr const T& operator[](MemoryKind kind) const {
    return std::array<T, 3>::operator[](static_cast<std::size_t>(kind));
  }
};
