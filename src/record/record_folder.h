// SPDX-License-Identifier: MIT
// Where kestrova-record puts its files without --output: the Record folder the window beside it
// uses (an unpacked build that can write beside itself), else the installed program's one in the
// user's data folder. C library headers only.
#pragma once

#include <stddef.h>

// The folder, with its trailing '/', into out; false when it does not fit.
bool ResolveRecordFolder(const char* exeFolder, char* out, size_t capacity);

// Makes the folder and the folders above it that are missing; 0, or the errno of the mkdir that
// failed.
int MakeFolders(const char* path);
