#include "core/record_file.h"

// Placeholder; the bounded reader replaces it.
QString RecordTimeText(const QTime& time) { return time.toString(QStringLiteral("HH:mm:ss")); }
QByteArray FormatRecordLine(const QString& timeText, const MemorySample& s) {
  return QStringLiteral("%1 %2 %3 %4 %5 %6 %7\r\n")
      .arg(timeText).arg(s.PhysTotal).arg(s.PhysFree).arg(s.PageTotal).arg(s.PageFree)
      .arg(s.VirtualTotal).arg(s.VirtualFree).toLatin1();
}
QString RecordFileName(const QDate& date, const QTime& time) {
  return date.toString(QStringLiteral("dd.MM.yyyy")) + QLatin1Char('-') +
         time.toString(QStringLiteral("HH_mm_ss")) + QStringLiteral(".dat");
}
RecordReader::RecordReader() = default;
RecordReader::~RecordReader() = default;
bool RecordReader::Open(const QString& path) {
  eof_ = failed_ = false;
  file_.setFileName(path);
  if (!file_.open(QIODevice::ReadOnly)) failed_ = true;
  return !failed_;
}
void RecordReader::Close() {
  if (!file_.isOpen()) return;
  file_.close();
  eof_ = failed_ = false;
}
bool RecordReader::IsOpen() const { return file_.isOpen(); }
void RecordReader::ReadSample(MemorySample&, QString&) { eof_ = failed_ = true; }
