// SPDX-License-Identifier: MIT
// Writes the program icon as PNG files, one folder per size: <out>/<size>/kestrova.png.
#include <QDir>
#include <QGuiApplication>

#include "core/skin.h"

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  if (argc < 3) return 2;
  const QString out = QString::fromLocal8Bit(argv[1]);
  for (int i = 2; i < argc; ++i) {
    const int size = QString::fromLocal8Bit(argv[i]).toInt();
    const QString folder = out + QLatin1Char('/') + QString::number(size);
    if (size <= 0 || !QDir().mkpath(folder)) return 1;
    if (!DrawAppIcon(size).save(folder + QStringLiteral("/kestrova.png"))) return 1;
  }
  return 0;
}
