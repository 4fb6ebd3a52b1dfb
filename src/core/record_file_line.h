// SPDX-License-Identifier: MIT
// One record line, "HH:mm:ss PT PF ST SF VT VF" + CR LF (system/record_append.h puts it on disk).
// C library headers only: the window and the lean recorder share it.
#pragma once

#include <stddef.h>

#include "core/memory_figures.h"

// "HH:mm:ss" (24-hour: a 12-hour form would put a blank into the first field) into out, which
// holds kRecordTimeTextLength bytes; no terminating zero.
inline constexpr size_t kRecordTimeTextLength = 8;
void FormatRecordTime(int hour, int minute, int second, char* out);

// The line written into out, which holds kRecordLineCapacity bytes; returns its length.
// A time text longer than kRecordTimeTextLimit is cut (it is "HH:mm:ss" in every file we write).
inline constexpr size_t kRecordTimeTextLimit = 16;
inline constexpr size_t kRecordLineCapacity = kRecordTimeTextLimit + 6 * 12 + 2;
size_t FormatRecordLine(char* out, const char* timeText, size_t timeLength,
                        const MemorySample& sample);
