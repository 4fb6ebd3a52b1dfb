// SPDX-License-Identifier: MIT
// A Windows program gets one command line and splits it itself; these quote an argument list so
// that CommandLineToArgvW (and the C runtime) give back exactly the arguments.
#pragma once

#include <QRegularExpression>
#include <QString>
#include <QStringList>

QString QuoteWindowsArgument(const QString& argument);
QString JoinWindowsArguments(const QStringList& arguments);
