// SPDX-License-Identifier: MIT
// Appending one whole record line to a file. C library headers only: the window and the lean
// recorder share it.
#pragma once

#include <stddef.h>

// Appends the line to the file at nativePath (created when missing) and closes it again, so the
// file on disk is complete after every call. A line that could only be written in part is cut
// off again, so a later line never joins a torn one. Nothing waits: a pipe with no reader fails
// with ENXIO and a full one with EAGAIN, as the line is then lost rather than the recording
// stalled. Allocates nothing. Returns 0 when the whole line is on disk, else the errno of the
// call that failed.
int AppendRecordLine(const char* nativePath, const char* line, size_t length);
