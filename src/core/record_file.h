// SPDX-License-Identifier: MIT
// The record file on the Qt side: one text line per recorded tick (record_file_line.h), the
// file's name, and the bounded reader that plays a file back.
#pragma once

#include <QByteArray>
#include <QDate>
#include <QFile>
#include <QLocale>
#include <QString>
#include <QTime>
#include <cstddef>
#include <string_view>

#include "core/memory_sample.h"
#include "core/record_file_line.h"

class QIODevice;

// 24-hour time of day; a 12-hour form would put a blank into the first field.
QString RecordTimeText(const QTime& time);

// The same "HH:mm:ss" into a buffer of the caller's, for a recorder that allocates nothing.
inline std::string_view RecordTimeText(int hour, int minute, int second, char (&buffer)[8]) {
  FormatRecordTime(hour, minute, second, buffer);
  return std::string_view(buffer, sizeof buffer);
}

// One record line with its CR LF end, ASCII only.
QByteArray FormatRecordLine(const QString& timeText, const MemorySample& sample);

// The same line written into out, which holds kRecordLineCapacity bytes; returns its length.
inline size_t FormatRecordLine(char* out, std::string_view timeText, const MemorySample& sample) {
  return FormatRecordLine(out, timeText.data(), timeText.size(), sample);
}

// "<short date>-<HH_mm_ss>.dat" with the locale's short date; characters a file name cannot
// hold (on any system the file may be copied to) become '.'. The C and POSIX locales have no
// date habit of their own (Qt gives them "8 Nov 2004", with blanks): they get "08.11.2004".
QString RecordFileName(const QDate& date, const QTime& time,
                       const QLocale& locale = QLocale::system());

// Reads a record file as a stream of fields separated by white space, with end-of-file and
// failure flags like a text input stream. A sample is the next seven fields: a word of at most
// 11 characters (longer ones are cut) and six decimal 32-bit integers.
//
// A field that cannot be read (letters in a number, a number out of range, a time with a blank)
// makes the rest of its line unreadable: the reader skips to the next line instead of failing
// for good. It holds one small buffer whatever the line length or file size, and one
// ReadSample consumes at most ReadBudget() bytes; a longer line is skipped over several calls.
class RecordReader {
 public:
  static constexpr int kWordLength = 11;
  static constexpr qint64 kDefaultReadBudget = 1 << 20;

  RecordReader();
  ~RecordReader();
  RecordReader(const RecordReader&) = delete;
  RecordReader& operator=(const RecordReader&) = delete;

  // Opening closes any file still open and clears the flags; a file that does not open (or is
  // no regular file: a pipe would block the reader) sets the failure flag.
  bool Open(const QString& path);
  // Reads from a device the caller keeps alive and already opened for reading.
  bool Open(QIODevice* device);
  // Closes the file if open and clears the flags.
  void Close();
  bool IsOpen() const;
  bool Eof() const { return eof_; }
  bool Failed() const { return failed_; }

  // Reads the next sample. The sample and timeText change only when all seven fields were read;
  // at the end of the data the end-of-file flag is set (with the failure flag when no whole
  // sample was read). Reading a stream that is not open counts as the end of the data.
  void ReadSample(MemorySample& sample, QString& timeText);

  void SetReadBudget(qint64 bytes) { budget_ = bytes > 0 ? bytes : 1; }
  qint64 ReadBudget() const { return budget_; }

 private:
  enum class Step { Ok, End, OutOfBudget, Unreadable };
  // The next byte without consuming it; false at the end of the data (sets ended_).
  bool Peek(char& c);
  Step SkipWhiteSpace(qint64& budget);
  Step SkipLine(qint64& budget);
  Step ReadWord(qint64& budget, char* word, int& length);
  Step ReadNumber(qint64& budget, int32_t& value);
  void ResetState();

  QFile file_;
  QIODevice* device_ = nullptr;
  bool eof_ = false;
  bool failed_ = false;
  bool ended_ = false;     // the device has no more bytes (or failed to read)
  bool skipping_ = false;  // the rest of a line with an unreadable field is still to be skipped
  qint64 budget_ = kDefaultReadBudget;
  char buffer_[4096];
  qint64 buffered_ = 0;
  qint64 position_ = 0;
};
