// SPDX-License-Identifier: MIT
#include "core/captions.h"

// The fixed text is 41 characters, so the 64 reserved fit it with typical megabyte figures; longer
// numbers only make the string grow past the reservation.
QString TrayHintText(int32_t physUsed, int32_t pageUsed, int32_t virtualUsed) {
  QString text;
  text.reserve(64);
  text += QLatin1String("Phys Used-");
  text += QString::number(physUsed);
  text += QLatin1String("MB,Page Used-");
  text += QString::number(pageUsed);
  text += QLatin1String("MB,Virtual Used-");
  text += QString::number(virtualUsed);
  text += QLatin1String("MB");
  return text;
}

QString PanelCaptionText(const QString& prefix, int32_t used, const QString& freeText,
                         int32_t free, const QString& maxText, int32_t maxUsed,
                         const QString& mbText) {
  QString text;
  // The 36 extra characters cover the three numbers at their longest, eleven characters each as in
  // "-2147483648", so no appends reallocate.
  text.reserve(prefix.size() + freeText.size() + maxText.size() + mbText.size() + 36);
  text += prefix;
  text += QString::number(used);
  text += freeText;
  text += QString::number(free);
  text += maxText;
  text += QString::number(maxUsed);
  text += mbText;
  return text;
}
