// SPDX-License-Identifier: MIT
// Starting other programs through ShellExecuteW: the read-me and the mail link with the user's
// default programs, the System control panel through Rundll32. Nothing passes through cmd.exe.
#include <windows.h>
#include <shellapi.h>

#include <QDir>

#include "system/shell.h"
#include "system/windows/command_line_windows.h"

namespace {

const wchar_t* Wide(const QString& text) { return reinterpret_cast<const wchar_t*>(text.utf16()); }

// ShellExecute's result is an error code below 33, a success above.
bool Succeeded(HINSTANCE result) { return reinterpret_cast<INT_PTR>(result) > 32; }

class WindowsShell final : public ShellLauncher {
 public:
  bool OpenUrl(const QUrl& url) override {
    if (!url.isValid() || url.isEmpty()) return false;
    const QString target = url.isLocalFile() ? QDir::toNativeSeparators(url.toLocalFile())
                                             : url.toString(QUrl::FullyEncoded);
    return Succeeded(
        ShellExecuteW(nullptr, L"open", Wide(target), nullptr, nullptr, SW_SHOWNORMAL));
  }

  QString FindProgram(const QString& name) override {
    if (name.isEmpty() || name.contains(QChar(0))) return {};
    // The system folders before PATH, as Windows itself looks for a program.
    wchar_t found[MAX_PATH];
    const DWORD length = SearchPathW(nullptr, Wide(name), L".exe", MAX_PATH, found, nullptr);
    if (length == 0 || length >= MAX_PATH) return {};
    return QString::fromWCharArray(found, int(length));
  }

  bool StartProgram(const QString& path, const QStringList& arguments) override {
    if (path.isEmpty()) return false;
    const QString parameters = JoinWindowsArguments(arguments);
    return Succeeded(ShellExecuteW(nullptr, L"open", Wide(QDir::toNativeSeparators(path)),
                                   parameters.isEmpty() ? nullptr : Wide(parameters), nullptr,
                                   SW_SHOWNORMAL));
  }
};

}  // namespace

ShellLauncher& SystemShell() {
  static WindowsShell shell;
  return shell;
}

bool StartSystemInfoPanel(ShellLauncher& shell) {
  const QString rundll = shell.FindProgram(QStringLiteral("Rundll32.exe"));
  if (rundll.isEmpty()) return false;
  return shell.StartProgram(rundll, {QStringLiteral("shell32,Control_RunDLL"),
                                     QStringLiteral("sysdm.cpl")});
}

QString QuoteWindowsArgument(const QString& argument) {
  // Plain words pass as they are; the rest is quoted as CommandLineToArgvW and the C runtime
  // read it back: backslashes count only before a quote, where each is doubled.
  if (!argument.isEmpty() && !argument.contains(QRegularExpression(QStringLiteral("[ \t\n\v\"]")))) {
    return argument;
  }
  QString quoted = QStringLiteral("\"");
  int backslashes = 0;
  for (const QChar c : argument) {
    if (c == QLatin1Char('\\')) {
      ++backslashes;
      continue;
    }
    if (c == QLatin1Char('"')) {
      quoted += QString(backslashes * 2 + 1, QLatin1Char('\\'));
    } else {
      quoted += QString(backslashes, QLatin1Char('\\'));
    }
    backslashes = 0;
    quoted += c;
  }
  quoted += QString(backslashes * 2, QLatin1Char('\\'));
  quoted += QLatin1Char('"');
  return quoted;
}

QString JoinWindowsArguments(const QStringList& arguments) {
  QStringList quoted;
  for (const QString& argument : arguments) quoted << QuoteWindowsArgument(argument);
  return quoted.join(QLatin1Char(' '));
}
