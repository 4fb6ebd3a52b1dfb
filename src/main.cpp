// SPDX-License-Identifier: MIT
// Kestrova: a small desktop memory monitor.
#include <QDir>
#include <cstdio>
#include <exception>

#include "app/application.h"
#include "app/command_line.h"
#include "app/session.h"
#include "forms/Kestrova_main.h"
#include "forms/error_box.h"
#include "system/display_platform.h"
#include "system/file_size_limit.h"
#include "system/session_bus.h"
#include "system/single_instance.h"

int main(int argc, char** argv) {
  IgnoreFileSizeLimitSignal();
  // Answered before anything opens a display, so they work on a console and in scripts.
  switch (ParseCommandLine(ArgumentsOf(argc, argv))) {
    case CommandLineAction::ShowHelp:
      std::fputs(HelpText().toLocal8Bit().constData(), stdout);
      return 0;
    case CommandLineAction::ShowVersion:
      std::fputs(VersionText().toLocal8Bit().constData(), stdout);
      return 0;
    case CommandLineAction::Run:
      break;
  }
  ApplicationArguments arguments(argc, argv,
                                 ChooseDisplayPlatform(CurrentDisplayEnvironment(argc, argv)));
  KestrovaApplication app(arguments.Count(), arguments.Values());
  JoinDesktopSession(app);
  try {
    Services services;
    services.Paths = ResolveLocations(QCoreApplication::applicationDirPath());
    // Two windows on one settings file would overwrite each other's settings at close.
    const QString settings = QDir(services.Paths.SettingsFolder).canonicalPath();
    const auto instance =
        CreateSingleInstance(settings.isEmpty() ? services.Paths.SettingsFolder : settings);
    const ClaimResult claim = ClaimTheSettings(*instance);
    if (!claim.Run) return claim.ExitCode;
    // Only now the rest, the session bus among it: a later start never waits for it.
    SkipStalledSessionBus(1000);
    const auto memory = CreateMemoryStatus();
    const auto sound = CreateSoundPlayer();
    const auto notifier = CreateNotifier();
    const auto users = CreateMemoryUsersSource();
    services.Memory = memory.get();
    services.Sound = sound.get();
    services.Notify = notifier.get();
    services.Users = users.get();
    TMainForm form(services);
    JoinSession(
        form, *instance,
        [&form] {
          // A Wayland client can neither raise its window nor take it out of the minimised
          // state (and is not told of that state); mapped anew, the window shows again, on top.
          if (!WindowCanPlaceItself()) form.hide();
          form.TrayIcon_->Restore();
        },
        [&form] {
          try {
            form.SaveSettings();
          } catch (const KestrovaError& error) {
            ShowErrorBox(error.Message());
          }
        });
    form.show();
    app.exec();
  } catch (const std::exception& error) {
    ShowErrorBox(QString::fromLocal8Bit(error.what()));
  }
  return 0;
}
