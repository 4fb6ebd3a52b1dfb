// SPDX-License-Identifier: MIT
// The command line: --help and --version answer at once, without a display; every other
// argument is left to Qt and the program as before.
#pragma once

#include <QString>
#include <QStringList>

enum class CommandLineAction { Run, ShowHelp, ShowVersion };

// The arguments after the program's name; the first of -h, --help or --version decides.
CommandLineAction ParseCommandLine(const QStringList& arguments);
QStringList ArgumentsOf(int argc, char** argv);

QString HelpText();
QString VersionText();
