// Kestrova: a small desktop memory monitor.
#include <QDir>
#include <QTimer>
#include <exception>

#include "app/application.h"
#include "forms/Kestrova_main.h"
#include "forms/error_box.h"
#include "system/working_set.h"

int main(int argc, char** argv) {
  KestrovaApplication app(argc, argv);
  try {
    const auto memory = CreateMemoryStatus();
    const auto sound = CreateSoundPlayer();
    Services services;
    services.Memory = memory.get();
    services.Sound = sound.get();
    services.Paths = ResolveLocations(QCoreApplication::applicationDirPath());
    TMainForm form(services);
    form.show();
    // Once the window is up and has ticked a few times, only the steady work's pages are needed.
    QTimer::singleShot(3000, &form, [] { ReleaseStartupPages(); });
    app.exec();
  } catch (const std::exception& error) {
    ShowErrorBox(QString::fromLocal8Bit(error.what()));
  }
  return 0;
}
