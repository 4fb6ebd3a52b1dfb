// SPDX-License-Identifier: MIT
#include "app/command_line.h"

// Walks the arguments in order and returns at the first of -h, --help or --version, so "--version
// --help" shows the version. Any other argument is skipped, and an empty list gives Run.
CommandLineAction ParseCommandLine(const QStringList& arguments) {
  for (const QString& argument : arguments) {
    if (argument == QLatin1String("-h") || argument == QLatin1String("--help")) {
      return CommandLineAction::ShowHelp;
    }
    // Only the long form is matched: "-v" is not a version request and falls through like any
    // other argument.
    if (argument == QLatin1String("--version")) return CommandLineAction::ShowVersion;
  }
  return CommandLineAction::Run;
}

QStringList ArgumentsOf(int argc, char** argv) {
  QStringList arguments;
  // Starts at 1 to skip the program's name, so an argc of 0 or 1 gives an empty list. Each
  // argument is decoded with the locale's 8-bit encoding.
  for (int i = 1; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  return arguments;
}

// KESTROVA_VERSION must expand to a string literal, since it is joined to the text at compile
// time. The trailing newline lets the caller print the text as it is.
QString VersionText() { return QStringLiteral("kestrova " KESTROVA_VERSION "\n"); }

// KESTROVA_DOCDIR is spliced in at compile time the same way. The $XDG_ names are printed as
// written and are not expanded.
QString HelpText() {
  return QStringLiteral(
      "Usage: kestrova [--help | --version]\n"
      "\n"
      "Kestrova watches the system's memory: physical memory, swap and their sum, drawn\n"
      "as scrolling graphs in a small window with an animated tray icon. One runs per\n"
      "user (an unpacked build: one per folder); starting it again brings the running\n"
      "window back to the front.\n"
      "\n"
      "Options:\n"
      "  -h, --help     show this help and exit\n"
      "  --version      show the version and exit\n"
      "Any other argument is ignored.\n"
      "\n"
      "Files:\n"
      "  options.ini    the settings\n"
      "  Record/        the record files (*.dat)\n"
      "  ReadMe.txt     the read-me shown by About\n"
      "An installed program keeps its settings in $XDG_CONFIG_HOME/kestrova/\n"
      "(~/.config/kestrova/) and its record files in $XDG_DATA_HOME/kestrova/Record/\n"
      "(~/.local/share/kestrova/Record/); its read-me is in\n"
      "  " KESTROVA_DOCDIR "/.\n"
      "An unpacked build whose folder can be written keeps all three beside itself.\n"
      "\n"
      "Environment:\n"
      "  DISPLAY, WAYLAND_DISPLAY\n"
      "                 the display to use; in a Wayland session Kestrova runs through\n"
      "                 XWayland when an X display is reachable\n"
      "  QT_QPA_PLATFORM\n"
      "                 a platform chosen here (for example wayland) is used as given\n"
      "  LC_ALL, LC_MESSAGES, LANG\n"
      "                 the language of Qt's standard dialogs and the date in record\n"
      "                 file names (the window's own language is set in the menu)\n"
      "  XDG_CONFIG_HOME, XDG_DATA_HOME\n"
      "                 where an installed program keeps its files\n"
      "  XDG_RUNTIME_DIR\n"
      "                 where the running Kestrova listens for a second start\n");
}
