#include "core/skin.h"

#include <QPainter>

namespace {
QImage Filled(int w, int h, QColor c) {
  QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
  image.fill(c);
  return image;
}
}  // namespace

QImage DrawBackground() { return Filled(443, 544, QColor(40, 70, 140)); }
QImage DrawTitleStrip() { return Filled(443, 30, QColor(30, 60, 130)); }
QImage DrawMenuButtonGlyph() { return Filled(39, 19, QColor(200, 200, 255)); }
QImage DrawRollButtonGlyph() { return Filled(19, 19, QColor(200, 200, 255)); }
QImage DrawCloseButtonGlyph() { return Filled(19, 19, QColor(200, 200, 255)); }
QImage DrawMenuPicture(MenuPicture) { return Filled(16, 16, QColor(0, 0, 200)); }
QVector<QImage> DrawTrayFrames() {
  return {Filled(16, 16, Qt::blue), Filled(16, 16, Qt::blue), Filled(16, 16, Qt::blue),
          Filled(16, 16, Qt::blue)};
}
QImage DrawAppIcon(int size) { return Filled(size, size, Qt::blue); }
QImage DrawAboutLogo() { return Filled(229, 79, Qt::blue); }
