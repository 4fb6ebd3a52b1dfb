// SPDX-License-Identifier: MIT
// The program's one icon in the notification area, which also carries its notifications as
// balloons: Windows shows a program's notifications beside its icon.
#pragma once

class QSystemTrayIcon;

// The icon the tray host made and shows now; nullptr before that and after it is removed.
QSystemTrayIcon* ProgramTrayIcon();
