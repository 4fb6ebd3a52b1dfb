// The notification-area icon: frames from an image list, a tooltip that keeps the old text when
// a new one is 64 characters or longer, hiding the window to the tray and restoring it. Where no
// tray exists, hiding minimises to the taskbar instead so the window is never lost.
#pragma once

#include <QIcon>
#include <QObject>
#include <QString>
#include <QSystemTrayIcon>
#include <QVector>

class QWidget;

class TrayIcon : public QObject {
  Q_OBJECT
 public:
  TrayIcon(QWidget* window, QVector<QIcon> frames);

  void SetIconIndex(int index);
  int IconIndex() const { return icon_index_; }
  // Returns whether the tooltip was changed.
  bool SetHint(const QString& hint);
  const QString& Hint() const { return hint_; }
  int HintChanges() const { return hint_changes_; }

  void Minimize();
  void Restore();
  bool InTray() const { return in_tray_; }
  bool TrayAvailable() const;
  QSystemTrayIcon* SystemIcon() { return icon_; }

 Q_SIGNALS:
  void Restored();

 private:
  QWidget* window_;
  QSystemTrayIcon* icon_ = nullptr;
  QVector<QIcon> frames_;
  QString hint_;
  int icon_index_ = -1;
  int hint_changes_ = 0;
  bool in_tray_ = false;
};
