// The record file: one text line per recorded tick, "HH:mm:ss PT PF ST SF VT VF" + CR LF,
// and the bounded reader that plays such a file back field by field.
#pragma once

#include <QByteArray>
#include <QDate>
#include <QFile>
#include <QString>
#include <QTime>

#include "core/memory_sample.h"

// 24-hour time of day; a 12-hour form would put a blank into the first field.
QString RecordTimeText(const QTime& time);

// One record line with its CR LF end, ASCII only.
QByteArray FormatRecordLine(const QString& timeText, const MemorySample& sample);

// "<short date>-<HH_mm_ss>.dat"; characters a file name cannot hold become '.'.
QString RecordFileName(const QDate& date, const QTime& time);

// Reads a record file as a stream of blank-separated fields, like a text input stream with
// end-of-file and failure flags. Holds one small buffer whatever the file's size or line length.
class RecordReader {
 public:
  RecordReader();
  ~RecordReader();
  RecordReader(const RecordReader&) = delete;
  RecordReader& operator=(const RecordReader&) = delete;

  // Opening first clears the flags; a file that does not open sets the failure flag.
  bool Open(const QString& path);
  // Closing an open stream clears the flags; closing a closed stream does nothing.
  void Close();
  bool IsOpen() const;
  bool Eof() const { return eof_; }
  bool Failed() const { return failed_; }

  // Reads the next sample (a word, then six integers). Values not read stay as they were;
  // timeText changes only when a word was read.
  void ReadSample(MemorySample& sample, QString& timeText);

 private:
  QFile file_;
  bool eof_ = false;
  bool failed_ = false;
  // Reading state for the helper implementation (buffer, position).
  char buffer_[4096];
  qint64 buffered_ = 0;
  qint64 position_ = 0;
};
