// SPDX-License-Identifier: MIT
// kestrova-record-name FOLDER yyyy-MM-dd HH:mm:ss: the full path of the record file that
// kestrova-record in FOLDER writes for a recording started at that local date and time, on one
// line, with its Record folder made
// where it can be. The name follows the window's own rules (the locale's
// short date through Qt), so kestrova-record, which has no Qt, runs this for each new file.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <cstdio>

#include "core/record_file.h"
#include "system/locations.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fputs("Usage: kestrova-record-name FOLDER yyyy-MM-dd HH:mm:ss\n", stderr);
    return 2;
  }
  const QDate date = QDate::fromString(QString::fromLatin1(argv[2]), QStringLiteral("yyyy-MM-dd"));
  const QTime time = QTime::fromString(QString::fromLatin1(argv[3]), QStringLiteral("HH:mm:ss"));
  if (!date.isValid() || !time.isValid()) {
    std::fprintf(stderr, "kestrova-record-name: not a date and a time: %s %s\n", argv[2], argv[3]);
    return 2;
  }
  // The name alone decides the user's data folder, the same one the window uses; no
  // application object is needed for that.
  QCoreApplication::setApplicationName(QStringLiteral("kestrova"));
  const QString folder = ResolveLocations(QFile::decodeName(argv[1])).RecordFolder;
  // A folder that cannot be made is left to the recorder's first write, which reports the
  // system's reason for it.
  QDir().mkpath(folder);
  const QByteArray path = QFile::encodeName(folder + RecordFileName(date, time)) + '\n';
  return std::fwrite(path.constData(), 1, size_t(path.size()), stdout) == size_t(path.size()) &&
                 std::fflush(stdout) == 0
             ? 0
             : 1;
}
