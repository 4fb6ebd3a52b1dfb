// SPDX-License-Identifier: MIT
// kestrova-record: Kestrova's recorder without the window, for machines without a desktop.
// Built against the C library alone (see recorder.h).
#include <limits.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "record/record_folder.h"
#include "record/recorder.h"
#include "system/file_size_limit.h"
#include "system/linux/meminfo_file_linux.h"

// What the compiler's code for a class with virtual functions asks of a C++ runtime, which this
// program does not link: its objects are never made on the heap, and no pure function is called.
void operator delete(void*) noexcept { abort(); }
void operator delete(void*, size_t) noexcept { abort(); }
extern "C" void __cxa_pure_virtual() { abort(); }

int main(int argc, char** argv) {
  IgnoreFileSizeLimitSignal();
  // A closed stdout (`kestrova-record | head -n 1`) must not end the recording at its next
  // message: the message is lost, the recording goes on.
  signal(SIGPIPE, SIG_IGN);
  RecorderArguments parsed = ParseRecorderArguments(argc - 1, argv + 1);
  if (parsed.Error[0] != '\0') {
    fprintf(stderr, "kestrova-record: %s\nTry 'kestrova-record --help'.\n", parsed.Error);
    return 2;
  }
  if (parsed.Help) {
    fputs(kRecorderHelpText, stdout);
    return 0;
  }
  if (parsed.Version) {
    puts("kestrova-record " KESTROVA_VERSION);
    return 0;
  }
  RecorderOptions& options = parsed.Options;
  static char recordFolder[kRecordPathCapacity];
  if (!options.Output) {
    // Beside the executable for an unpacked build, as the window beside it does; the user's
    // data folder for the installed program.
    static char exeFolder[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", exeFolder, sizeof exeFolder - 1);
    char* const slash = length > 0 ? strrchr(exeFolder, '/') : nullptr;
    if (length > 0) exeFolder[length] = '\0';
    if (!slash) {
      fputs("kestrova-record: cannot find its own folder in /proc/self/exe\n", stderr);
      return 1;
    }
    *(slash == exeFolder ? slash + 1 : slash) = '\0';
    if (!ResolveRecordFolder(exeFolder, recordFolder, sizeof recordFolder)) {
      fputs("kestrova-record: the path of the Record folder is too long\n", stderr);
      return 1;
    }
    options.RecordFolder = recordFolder;
    // The locale is read once, as the window reads it once at its start.
    options.Locale = RecordLocaleFromEnvironment();
  }
  MeminfoFile memory(options.MeminfoPath);
  return RunRecorder(options, memory, stdout, stderr);
}
