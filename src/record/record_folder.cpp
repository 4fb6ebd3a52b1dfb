// SPDX-License-Identifier: MIT
#include "record/record_folder.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// An installed program keeps its files in the user's folders even when it could write beside
// itself (as root can write to /usr/bin); the window decides the same way.
bool IsInstalled(const char* exeFolder) {
  char folder[PATH_MAX];
  char bindir[PATH_MAX];
  if (!realpath(exeFolder, folder)) return false;
  if (realpath(KESTROVA_BINDIR, bindir) && strcmp(folder, bindir) == 0) return true;
  return strncmp(folder, "/usr/", 5) == 0 || strcmp(folder, "/bin") == 0;
}

// A folder counts as writable when a file can really be made in it (read-only mounts and ACLs
// fool a mere permission check).
bool CanWriteIn(const char* folder) {
  char probe[PATH_MAX];
  const int length = snprintf(probe, sizeof probe, "%s/.kestrova-probe-XXXXXX", folder);
  if (length < 0 || size_t(length) >= sizeof probe) return false;
  const int fd = mkostemp(probe, O_CLOEXEC);
  if (fd < 0) return false;
  unlink(probe);
  close(fd);
  return true;
}

}  // namespace

bool ResolveRecordFolder(const char* exeFolder, char* out, size_t capacity) {
  int length;
  if (!IsInstalled(exeFolder) && CanWriteIn(exeFolder)) {
    length = snprintf(out, capacity, "%s/Record/", exeFolder);
  } else {
    // The user's data folder as Qt finds it for a program named "kestrova".
    const char* data = getenv("XDG_DATA_HOME");
    if (data && *data != '\0') {
      length = snprintf(out, capacity, "%s/kestrova/Record/", data);
    } else {
      const char* home = getenv("HOME");
      length = snprintf(out, capacity, "%s/.local/share/kestrova/Record/", home ? home : "");
    }
  }
  return length > 0 && size_t(length) < capacity;
}

int MakeFolders(const char* path) {
  char folder[PATH_MAX];
  const size_t length = strlen(path);
  if (length >= sizeof folder) return ENAMETOOLONG;
  memcpy(folder, path, length + 1);
  for (size_t i = 1; i <= length; ++i) {
    if (folder[i] != '/' && folder[i] != '\0') continue;
    const char kept = folder[i];
    folder[i] = '\0';
    if (mkdir(folder, 0777) != 0 && errno != EEXIST) return errno;
    folder[i] = kept;
  }
  return 0;
}
