#include "core/graph_template.h"

QImage DrawGraphTemplate() {
  QImage image(kTemplateWidth, kTemplateHeight, QImage::Format_RGB32);
  image.fill(QColor(77, 167, 253));
  return image;
}

QVector<QImage> DrawRecordStateIcons() {
  QVector<QImage> icons;
  for (QColor c : {QColor(Qt::blue), QColor(Qt::magenta), QColor(Qt::green), QColor(Qt::red)}) {
    QImage icon(16, 16, QImage::Format_ARGB32_Premultiplied);
    icon.fill(c);
    icons.push_back(icon);
  }
  return icons;
}

int PointRow(int32_t free, int32_t total) {
  if (total <= 0) return 100;
  return static_cast<int>(static_cast<long double>(free) / (static_cast<long double>(total) * 0.01L));
}
