// SPDX-License-Identifier: MIT
#include "system/record_append_qt.h"

#include <QFile>

#include "system/record_append.h"

bool AppendRecordFileLine(const QString& path, const QByteArray& line, QString* error) {
  // QFile::encodeName turns the path into the file system's own bytes for the C call.
  const int failure =
      AppendRecordLine(QFile::encodeName(path).constData(), line.constData(), size_t(line.size()));
  // error may be null; qt_error_string turns the errno into the system's message.
  if (failure != 0 && error) *error = qt_error_string(failure);
  return failure == 0;
}
