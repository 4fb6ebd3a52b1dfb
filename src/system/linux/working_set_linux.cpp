// SPDX-License-Identifier: MIT
// Start-up runs much code once (library relocation, font set-up, building the window), and the
// kernel maps code in 64 KB runs around each page touched, so a freshly started Qt program holds
// many megabytes of code pages it will not run again. Code pages are never written, so dropping
// this process's mappings of them loses nothing: the next call maps the page again from the
// page cache, which keeps it as long as the system has room.
#include <malloc.h>
#include <sys/mman.h>

#include <cstdio>
#include <cstring>

#include "system/working_set.h"

void ReleaseStartupPages() {
  malloc_trim(0);
  FILE* maps = std::fopen("/proc/self/maps", "re");
  if (!maps) return;
  char line[4096];
  while (std::fgets(line, sizeof line, maps)) {
    unsigned long start = 0, end = 0;
    char perms[5] = {};
    int pathAt = 0;
    if (std::sscanf(line, "%lx-%lx %4s %*s %*s %*s %n", &start, &end, perms, &pathAt) < 3) continue;
    // Only executable, private, read-only file mappings: program code. Writable or anonymous
    // memory, and the kernel's own pages ([vdso] and the like), are left alone.
    const bool code = std::strcmp(perms, "r-xp") == 0;
    const bool file = pathAt > 0 && line[pathAt] == '/';
    if (code && file && end > start) {
      ::madvise(reinterpret_cast<void*>(start), end - start, MADV_DONTNEED);
    }
  }
  std::fclose(maps);
}
