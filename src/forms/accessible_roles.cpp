// SPDX-License-Identifier: MIT
// What screen readers take our own controls for. Qt sees plain widgets: the main window would
// read as a filler rather than a window, and the graphs as fillers rather than charts.
#include <QAccessible>
#include <QAccessibleWidget>

#include "forms/Kestrova_main.h"

namespace {

QAccessibleInterface* AccessibleFor(const QString& key, QObject* object) {
  if (!object || !object->isWidgetType()) return nullptr;
  auto* widget = static_cast<QWidget*>(object);
  if (key == QLatin1String("TMainForm")) return new QAccessibleWidget(widget, QAccessible::Window);
  if (key == QLatin1String("ImageControl") && widget->objectName() == QLatin1String(kGraphName)) {
    return new QAccessibleWidget(widget, QAccessible::Chart);
  }
  return nullptr;
}

}  // namespace

void InstallAccessibleRoles() {
  static const bool installed = [] {
    QAccessible::installFactory(AccessibleFor);
    return true;
  }();
  (void)installed;
}
