// SPDX-License-Identifier: MIT
// The headless recorder: one record line per sample on a steady schedule, appended to a given
// file, or to a file per day in the Record folder named as the window names its recordings.
// C library headers only: kestrova-record is built from this without the C++ library, against
// a small static C library, so that a recorder left running for months costs almost no memory.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <time.h>

#include "system/linux/meminfo_file_linux.h"

inline constexpr int kMinIntervalMs = 50;
inline constexpr int kMaxIntervalMs = 60000;
inline constexpr size_t kRecordPathCapacity = 4096;

struct RecorderOptions {
  int IntervalMs = 1000;
  int64_t DurationMs = 0;                     // 0: until a signal ends the recording
  const char* Output = nullptr;               // one fixed file; null: a new file per day
  const char* MeminfoPath = "/proc/meminfo";  // where the figures come from
  // For a file per day: the recorder's own folder (which decides the Record folder, as the
  // window's folder decides its own) and the program that names the files in it.
  const char* ExeFolder = nullptr;
  const char* NameHelper = nullptr;
};

struct RecorderArguments {
  RecorderOptions Options;  // the strings point into the arguments
  bool Help = false;
  bool Version = false;
  char Error[1024] = {};  // what is wrong with the command line; empty when nothing is
};

// The command line without the program name.
RecorderArguments ParseRecorderArguments(int count, const char* const* arguments);
extern const char kRecorderHelpText[];

// The full path of the file a recording started at the local time given writes to, from the
// name helper (kestrova-record-name: Qt's locale rules, as the window names its files; it also
// makes the Record folder). The helper lives for a moment per file; the recorder stays small.
// False when no name came, with the reason in why.
bool NameRecordFile(const char* helper, const char* exeFolder, const struct tm& local, char* path,
                    size_t capacity, char* why, size_t whyCapacity);

class HeadlessRecorder {
 public:
  // Told the path of every file the recording starts, with the context given.
  using NewFile = void (*)(void* context, const char* path);
  static constexpr int kCannotName = -1;

  HeadlessRecorder(const RecorderOptions& options, MeminfoFile& memory, NewFile newFile,
                   void* context);
  HeadlessRecorder(const HeadlessRecorder&) = delete;
  HeadlessRecorder& operator=(const HeadlessRecorder&) = delete;

  // Takes one sample and appends its line, stamped with the local time given. Without a fixed
  // output, the first sample and the first one of a new day start a new file. Returns 0 when the
  // line is on disk, else the errno of the failed write, or kCannotName when there is no file to
  // write to (NamingProblem() says why); a failed line is counted, not retried: the next sample
  // is simply written after it. A new day whose file cannot be named goes on in the current file
  // and tries again at the next sample. Allocates nothing.
  int Sample(const struct tm& local);

  int64_t Written() const { return written_; }
  int64_t Lost() const { return lost_; }
  const char* Path() const { return path_; }
  // Why the latest file could not be named; empty when it could.
  const char* NamingProblem() const { return namingProblem_; }

 private:
  void StartFile(const struct tm& local);

  RecorderOptions options_;
  MeminfoFile& memory_;
  NewFile newFile_;
  void* context_;
  char path_[kRecordPathCapacity] = {};
  char namingProblem_[kRecordPathCapacity + 128] = {};
  int fileYear_ = -1;
  int fileDay_ = -1;
  int64_t written_ = 0;
  int64_t lost_ = 0;
};

// The time of the sample after the one due at previous, on the grid start + k x interval, so
// the schedule never drifts. Samples missed while the process could not run (stopped, a
// suspended machine, a heavy load) are not made up in a burst: the latest one due is taken at
// once and the grid goes on from there. All in nanoseconds of the monotonic clock.
int64_t NextSampleTime(int64_t start, int64_t interval, int64_t previous, int64_t now);

// Records until the duration is over or SIGINT, SIGTERM or SIGHUP arrives. Returns the exit
// status: 0 when every sample was written, 1 when the output cannot be written at the start
// or some lines were lost.
int RunRecorder(const RecorderOptions& options, FILE* out, FILE* err);
