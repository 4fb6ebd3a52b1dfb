// SPDX-License-Identifier: MIT
#include "core/record_file.h"

#include <QFileInfo>
#include <QIODevice>

namespace {

// The white space of a text input stream in the "C" locale.
constexpr bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Characters some file system refuses in a name; the date may be copied to any of them.
bool CannotBeInFileName(QChar c) {
  return c.unicode() < 0x20 || c.unicode() == 0x7f || c == QLatin1Char('/') ||
         c == QLatin1Char('\\') || c == QLatin1Char(':') || c == QLatin1Char('*') ||
         c == QLatin1Char('?') || c == QLatin1Char('"') || c == QLatin1Char('<') ||
         c == QLatin1Char('>') || c == QLatin1Char('|');
}

}  // namespace

QString RecordTimeText(const QTime& time) { return time.toString(QStringLiteral("HH:mm:ss")); }

QByteArray FormatRecordLine(const QString& timeText, const MemorySample& sample) {
  const QByteArray time = timeText.toLatin1();
  char line[kRecordLineCapacity];
  const size_t length = FormatRecordLine(line, time.constData(), size_t(time.size()), sample);
  return QByteArray(line, static_cast<qsizetype>(length));
}

QString RecordFileName(const QDate& date, const QTime& time, const QLocale& locale) {
  QString dateText = locale.language() == QLocale::C ? date.toString(QStringLiteral("dd.MM.yyyy"))
                                                     : locale.toString(date, QLocale::ShortFormat);
  for (QChar& c : dateText) {
    if (CannotBeInFileName(c)) c = QLatin1Char('.');
  }
  return dateText + QLatin1Char('-') + time.toString(QStringLiteral("HH_mm_ss")) +
         QStringLiteral(".dat");
}

RecordReader::RecordReader() = default;

RecordReader::~RecordReader() = default;

void RecordReader::ResetState() {
  eof_ = failed_ = ended_ = skipping_ = false;
  buffered_ = position_ = 0;
}

bool RecordReader::Open(const QString& path) {
  Close();
  // Only a regular file: opening a pipe or a device chosen in the dialog would block the
  // window or never end.
  if (!QFileInfo(path).isFile()) {
    failed_ = true;
    return false;
  }
  file_.setFileName(path);
  if (!file_.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
    failed_ = true;
    return false;
  }
  device_ = &file_;
  return true;
}

bool RecordReader::Open(QIODevice* device) {
  Close();
  if (!device || !device->isReadable()) {
    failed_ = true;
    return false;
  }
  device_ = device;
  return true;
}

void RecordReader::Close() {
  if (file_.isOpen()) file_.close();
  device_ = nullptr;
  ResetState();
}

bool RecordReader::IsOpen() const { return device_ && device_->isOpen(); }

bool RecordReader::Peek(char& c) {
  if (position_ == buffered_) {
    if (ended_) return false;
    // A read error counts as the end of the data, so the playback ends instead of hanging.
    const qint64 got = device_->read(buffer_, sizeof buffer_);
    if (got <= 0) {
      ended_ = true;
      return false;
    }
    buffered_ = got;
    position_ = 0;
  }
  c = buffer_[position_];
  return true;
}

RecordReader::Step RecordReader::SkipWhiteSpace(qint64& budget) {
  char c;
  while (Peek(c)) {
    if (!IsBlank(c)) return Step::Ok;
    if (budget == 0) return Step::OutOfBudget;
    --budget;
    ++position_;
  }
  return Step::End;
}

RecordReader::Step RecordReader::SkipLine(qint64& budget) {
  char c;
  while (Peek(c)) {
    if (budget == 0) return Step::OutOfBudget;
    --budget;
    ++position_;
    if (c == '\n') return Step::Ok;
  }
  return Step::End;
}

RecordReader::Step RecordReader::ReadWord(qint64& budget, char* word, int& length) {
  length = 0;
  char c;
  while (Peek(c) && !IsBlank(c)) {
    if (budget == 0) return Step::OutOfBudget;
    --budget;
    ++position_;
    if (length < kWordLength) word[length++] = c;
  }
  return Step::Ok;
}

RecordReader::Step RecordReader::ReadNumber(qint64& budget, int32_t& value) {
  constexpr int64_t kLargestMagnitude = int64_t{1} << 31;  // of -2147483648
  bool negative = false;
  bool digits = false;
  int64_t magnitude = 0;
  bool first = true;
  char c;
  while (Peek(c) && !IsBlank(c)) {
    if (budget == 0) return Step::OutOfBudget;
    if (first && (c == '+' || c == '-')) {
      negative = c == '-';
    } else if (c >= '0' && c <= '9') {
      digits = true;
      magnitude = magnitude * 10 + (c - '0');
      if (magnitude > kLargestMagnitude) return Step::Unreadable;
    } else {
      return Step::Unreadable;
    }
    first = false;
    --budget;
    ++position_;
  }
  if (!digits || (!negative && magnitude == kLargestMagnitude)) return Step::Unreadable;
  value = static_cast<int32_t>(negative ? -magnitude : magnitude);
  return Step::Ok;
}

void RecordReader::ReadSample(MemorySample& sample, QString& timeText) {
  if (!IsOpen() || eof_) {
    eof_ = failed_ = true;
    return;
  }
  qint64 budget = budget_;
  Step step = Step::Ok;
  if (skipping_) {
    step = SkipLine(budget);
    if (step == Step::OutOfBudget) return;
    skipping_ = false;
  }
  // White space before a sample may run out of budget without losing anything: the next call
  // simply goes on skipping it.
  if (step == Step::Ok) step = SkipWhiteSpace(budget);
  if (step == Step::OutOfBudget) return;

  char word[kWordLength];
  int wordLength = 0;
  int32_t values[6] = {};
  if (step == Step::Ok) step = ReadWord(budget, word, wordLength);
  for (int i = 0; i < 6 && step == Step::Ok; ++i) {
    step = SkipWhiteSpace(budget);
    if (step == Step::Ok) step = ReadNumber(budget, values[i]);
  }

  switch (step) {
    case Step::Ok:
      sample = {values[0], values[1], values[2], values[3], values[4], values[5]};
      timeText = QString::fromLatin1(word, wordLength);
      // The last number ran into the end of the data: there is no line end to read next time.
      if (ended_ && position_ == buffered_) eof_ = true;
      return;
    case Step::End:
      eof_ = failed_ = true;
      return;
    case Step::Unreadable:
    case Step::OutOfBudget:
      // The rest of this line cannot give a sample; the next line may.
      skipping_ = true;
      if (step == Step::Unreadable && SkipLine(budget) != Step::OutOfBudget) {
        skipping_ = false;
        if (ended_ && position_ == buffered_) eof_ = failed_ = true;
      }
      return;
  }
}
