// SPDX-License-Identifier: MIT
// kestrova-record: Kestrova's recorder without the window, for machines without a desktop.
// Built against the C library alone (see recorder.h); only naming a new file runs a Qt helper.
#include <limits.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include "record/recorder.h"
#include "system/file_size_limit.h"

namespace {

constexpr char kNameHelper[] = "kestrova-record-name";

// The recorder's own folder, and the name helper beside it (an unpacked build) or in the
// installed program's private folder; never one found through PATH.
bool FindNameHelper(char (&exeFolder)[PATH_MAX], char (&helper)[PATH_MAX]) {
  const ssize_t length = readlink("/proc/self/exe", exeFolder, sizeof exeFolder - 1);
  if (length <= 0) return false;
  exeFolder[length] = '\0';
  char* const slash = strrchr(exeFolder, '/');
  if (!slash) return false;
  *slash = '\0';
  const int written = snprintf(helper, sizeof helper, "%s/%s", exeFolder, kNameHelper);
  if (written > 0 && size_t(written) < sizeof helper && access(helper, X_OK) == 0) return true;
  snprintf(helper, sizeof helper, "%s", KESTROVA_LIBEXECDIR "/kestrova/kestrova-record-name");
  return true;
}

}  // namespace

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
  static char exeFolder[PATH_MAX];
  static char helper[PATH_MAX];
  if (!options.Output) {
    // Beside the executable for an unpacked build, as the window beside it does; the user's
    // data folder for the installed program.
    if (!FindNameHelper(exeFolder, helper)) {
      fputs("kestrova-record: cannot find its own folder in /proc/self/exe\n", stderr);
      return 1;
    }
    options.ExeFolder = exeFolder;
    options.NameHelper = helper;
  }
  return RunRecorder(options, stdout, stderr);
}
