// Kestrova: a small desktop memory monitor.
#include <QDir>
#include <exception>

#include "app/application.h"
#include "forms/Kestrova_main.h"
#include "forms/error_box.h"
#include "system/file_size_limit.h"

int main(int argc, char** argv) {
  IgnoreFileSizeLimitSignal();
  KestrovaApplication app(argc, argv);
  try {
    const auto memory = CreateMemoryStatus();
    const auto sound = CreateSoundPlayer();
    const auto notifier = CreateNotifier();
    Services services;
    services.Memory = memory.get();
    services.Sound = sound.get();
    services.Notify = notifier.get();
    services.Paths = ResolveLocations(QCoreApplication::applicationDirPath());
    TMainForm form(services);
    form.show();
    app.exec();
  } catch (const std::exception& error) {
    ShowErrorBox(QString::fromLocal8Bit(error.what()));
  }
  return 0;
}
