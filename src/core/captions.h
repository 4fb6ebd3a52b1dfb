// SPDX-License-Identifier: MIT
// The texts the tick builds from a sample: the tray hint and the panel captions.
#pragma once

#include <QString>
#include <cstdint>

// "Phys Used-312MB,Page Used-420MB,Virtual Used-732MB"
QString TrayHintText(int32_t physUsed, int32_t pageUsed, int32_t virtualUsed);

// prefix + used + freeText + free + maxText + maxUsed + mbText
QString PanelCaptionText(const QString& prefix, int32_t used, const QString& freeText,
                         int32_t free, const QString& maxText, int32_t maxUsed,
                         const QString& mbText);
