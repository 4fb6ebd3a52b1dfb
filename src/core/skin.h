// SPDX-License-Identifier: MIT
// The pictures of the skin, drawn in code: the window background and title strip, the button
// glyphs, the menu pictures, the tray animation frames, the program icon and the About logo.
#pragma once

#include <QIcon>
#include <QImage>
#include <QVector>

enum class MenuPicture { Language, View, Record, Play, Open, DriveInfo, Options, Print, About, Exit };

QImage DrawBackground();        // 443x544, blue texture with a bevelled border
QImage DrawTitleStrip();        // 443x30, blue bar with the product name
QImage DrawMenuButtonGlyph();   // 39x19, the word "Menu"
QImage DrawRollButtonGlyph();   // 19x19, a minimise bar
QImage DrawCloseButtonGlyph();  // 19x19, a cross
QImage DrawMenuPicture(MenuPicture picture);  // 16x16
// The 4 frames of the tray animation, a moving graph, at one size (16 to 256 px square).
QVector<QImage> DrawTrayFrames(int size = 16);
// The sizes the tray frames are drawn at, for panels of any height and scale.
inline constexpr int kTrayFrameSizes[] = {16, 22, 24, 32, 48};
// One icon per animation frame, holding the frame at every size above, so the tray picks a crisp
// picture for any panel height and scale. Needs the GUI application to exist.
QVector<QIcon> TrayFrameIcons();
QImage DrawAppIcon(int size);                 // the program's icon at any size
QImage DrawAboutLogo();                       // 229x79
