// SPDX-License-Identifier: MIT
// Writes the program's default warning sound to the path given.
#include <QFile>
#include <QString>

#include "core/warning_sound.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  QFile file(QString::fromLocal8Bit(argv[1]));
  const QByteArray wav = WarningSoundWav();
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 1;
  return file.write(wav) == wav.size() && file.flush() ? 0 : 1;
}
