// SPDX-License-Identifier: MIT
// The headless recorder: one record line per sample on a steady schedule, appended to a given
// file, or to a file per day in the Record folder named as the window names its recordings.
#pragma once

#include <time.h>

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

#include "system/memory_status.h"

inline constexpr int kMinIntervalMs = 50;
inline constexpr int kMaxIntervalMs = 60000;

struct RecorderOptions {
  int IntervalMs = 1000;
  qint64 DurationMs = 0;  // 0: until a signal ends the recording
  QString Output;         // one fixed file; empty: a new file per day in RecordFolder
  QString RecordFolder;   // with trailing '/'
  std::string MeminfoPath = "/proc/meminfo";
};

struct RecorderArguments {
  RecorderOptions Options;
  bool Help = false;
  bool Version = false;
  QString Error;  // what is wrong with the command line; empty when nothing is
};

// The command line without the program name.
RecorderArguments ParseRecorderArguments(const QStringList& arguments);
QString RecorderHelpText();

class HeadlessRecorder {
 public:
  using NewFile = std::function<void(const QString& path)>;
  HeadlessRecorder(const RecorderOptions& options, MemoryStatus& memory, NewFile newFile);

  // Takes one sample and appends its line, stamped with the local time given. Without a fixed
  // output, the first sample and the first one of a new day start a new file. Returns 0 when the
  // line is on disk, else the errno of the failed write; a failed line is counted, not retried:
  // the next sample is simply written after it. Allocates nothing, except when naming a file.
  int Sample(const struct tm& local);

  qint64 Written() const { return written_; }
  qint64 Lost() const { return lost_; }
  const QString& Path() const { return path_; }

 private:
  void StartFile(const struct tm& local);

  RecorderOptions options_;
  MemoryStatus& memory_;
  NewFile newFile_;
  QString path_;
  QByteArray nativePath_;
  QByteArray nativeFolder_;
  int fileYear_ = -1;
  int fileDay_ = -1;
  qint64 written_ = 0;
  qint64 lost_ = 0;
};

// The time of the sample after the one due at previous, on the grid start + k x interval, so
// the schedule never drifts. Samples missed while the process could not run (stopped, a
// suspended machine, a heavy load) are not made up in a burst: the latest one due is taken at
// once and the grid goes on from there.
std::chrono::steady_clock::time_point NextSampleTime(std::chrono::steady_clock::time_point start,
                                                     std::chrono::milliseconds interval,
                                                     std::chrono::steady_clock::time_point previous,
                                                     std::chrono::steady_clock::time_point now);

// Records until the duration is over or SIGINT, SIGTERM or SIGHUP arrives. Returns the exit
// status: 0 when every sample was written, 1 when the output cannot be written at the start
// or some lines were lost.
int RunRecorder(const RecorderOptions& options, MemoryStatus& memory, std::FILE* out,
                std::FILE* err);
