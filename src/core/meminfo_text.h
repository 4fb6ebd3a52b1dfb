// SPDX-License-Identifier: MIT
// Parsing of the kernel's /proc/meminfo into the four figures the monitor samples.
// C library headers only: the window and the lean recorder share it.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "common/memory_bytes.h"
#include "core/memory_figures.h"


// Reads MemTotal, MemAvailable (else MemFree), SwapTotal and SwapFree; unknown or garbled lines
// are skipped. Values are in kB in the file and in bytes here, saturating instead of wrapping.
MemoryBytes ParseMeminfoText(const char* text, size_t length);

// Whole megabytes, virtual = physical + page file, each truncated first.
MemorySample SampleFromBytes(const MemoryBytes& bytes);
