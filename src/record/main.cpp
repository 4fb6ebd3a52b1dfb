// SPDX-License-Identifier: MIT
// kestrova-record: Kestrova's recorder without the window, for machines without a desktop.
#include <QCoreApplication>
#include <QFileInfo>
#include <csignal>
#include <cstdio>

#include "record/recorder.h"
#include "system/file_size_limit.h"
#include "system/locations.h"

int main(int argc, char** argv) {
  IgnoreFileSizeLimitSignal();
  // A closed stdout (`kestrova-record | head -n 1`) must not end the recording at its next
  // message: the message is lost, the recording goes on.
  std::signal(SIGPIPE, SIG_IGN);
  // No application object: the recorder needs no event loop, and the name alone decides the
  // data folder, the same one the window uses.
  QCoreApplication::setApplicationName(QStringLiteral("kestrova"));
  QStringList arguments;
  for (int i = 1; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  RecorderArguments parsed = ParseRecorderArguments(arguments);
  if (!parsed.Error.isEmpty()) {
    std::fprintf(stderr, "kestrova-record: %s\nTry 'kestrova-record --help'.\n",
                 parsed.Error.toLocal8Bit().constData());
    return 2;
  }
  if (parsed.Help) {
    std::fputs(RecorderHelpText().toLocal8Bit().constData(), stdout);
    return 0;
  }
  if (parsed.Version) {
    std::puts("kestrova-record " KESTROVA_VERSION);
    return 0;
  }
  RecorderOptions& options = parsed.Options;
  if (options.Output.isEmpty()) {
    // Beside the executable for an unpacked build, as the window beside it does; the user's
    // data folder for the installed program.
    const QString exe = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    options.RecordFolder = ResolveLocations(QFileInfo(exe).absolutePath()).RecordFolder;
  }
  const auto memory = CreateMemoryStatus(options.MeminfoPath);
  return RunRecorder(options, *memory, stdout, stderr);
}
