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

#include "record/record_name.h"
#include "system/memory_status.h"

inline constexpr int kMinIntervalMs = 50;
inline constexpr int kMaxIntervalMs = 60000;
inline constexpr size_t kRecordPathCapacity = 4096;

struct RecorderOptions {
  int IntervalMs = 1000;
  int64_t DurationMs = 0;                     // 0: until a signal ends the recording
  const char* Output = nullptr;               // one fixed file; null: a new file per day
  const char* MeminfoPath = "/proc/meminfo";  // where the figures come from
  // For a file per day: the folder the files go into (with its trailing '/'), and the locale
  // that names them as the window names its own.
  const char* RecordFolder = nullptr;
  RecordLocale Locale;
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

class HeadlessRecorder {
 public:
  // Told the path of every file the recording starts, with the context given.
  using NewFile = void (*)(void* context, const char* path);
  static constexpr int kCannotName = -1;

  HeadlessRecorder(const RecorderOptions& options, MemoryStatus& memory, NewFile newFile,
                   void* context);
  HeadlessRecorder(const HeadlessRecorder&) = delete;
  HeadlessRecorder& operator=(const HeadlessRecorder&) = delete;

  // Takes one sample and appends its line, stamped with the local time given. Without a fixed
  // output, the first sample and the first one of a new day start a new file (its folder made
  // where missing). Returns 0 when the line is on disk, else the errno of the failed write, or
  // kCannotName when the name does not fit; a failed line is counted, not retried: the next
  // sample is simply written after it. A new day whose file cannot be made goes on in the file
  // of the day before, counted in CarriedOver(), and tries the new file again at every sample.
  // Allocates nothing.
  int Sample(const struct tm& local);

  int64_t Written() const { return written_; }
  int64_t Lost() const { return lost_; }
  const char* Path() const { return path_; }
  // Why the file of the latest new day could not be made; empty when it could.
  const char* NewFileProblem() const { return newFileProblem_; }
  // Lines of a new day written to the file of the day before, since its own file could not be
  // made; counted until the new file is started.
  int64_t CarriedOver() const { return carriedOver_; }
  // The lines the file just started took in the day before's file, for its message.
  int64_t CarriedBeforeStart() const { return carriedBeforeStart_; }

 private:
  // Appends to the path; a Record folder removed during the recording is made again.
  int Append(const char* path, const char* line, size_t length);
  int StartFile(const struct tm& local, const char* line, size_t length);

  RecorderOptions options_;
  MemoryStatus& memory_;
  NewFile newFile_;
  void* context_;
  char path_[kRecordPathCapacity] = {};
  char newFileProblem_[kRecordPathCapacity + 128] = {};
  int fileYear_ = -1;
  int fileDay_ = -1;
  int64_t written_ = 0;
  int64_t lost_ = 0;
  int64_t carriedOver_ = 0;
  int64_t carriedBeforeStart_ = 0;
};

// The time of the sample after the one due at previous, on the grid start + k x interval, so
// the schedule never drifts. Samples missed while the process could not run (stopped, a
// suspended machine, a heavy load) are not made up in a burst: the latest one due is taken at
// once and the grid goes on from there. All in nanoseconds of the monotonic clock.
int64_t NextSampleTime(int64_t start, int64_t interval, int64_t previous, int64_t now);

// Records until the duration is over or SIGINT, SIGTERM or SIGHUP arrives, reading the figures
// through memory. Returns the exit status: 0 when every sample was written, 1 when the output
// cannot be written at the start or some lines were lost. A stop signal ends it within a second
// whatever it waits for: when a write or a read has not come back by then, the process says
// which one and ends at once (a line is one write, so no line is torn).
int RunRecorder(const RecorderOptions& options, MemoryStatus& memory, FILE* out, FILE* err);
