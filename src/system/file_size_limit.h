// SPDX-License-Identifier: MIT
// A write past the user's file size limit (`ulimit -f`) must fail with an error the record code
// can handle, not end the process by a signal with half a line on disk and unsaved settings lost.
#pragma once

// Called once at start by each program, before anything is written.
void IgnoreFileSizeLimitSignal();
