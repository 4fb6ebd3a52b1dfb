// SPDX-License-Identifier: MIT
// The record line append (record_append.h) for the window's Qt strings.
#pragma once

#include <QByteArray>
#include <QString>

// Returns false when the line is not on disk; *error then says why, in the system's words
// ("No space left on device", "File too large").
bool AppendRecordFileLine(const QString& path, const QByteArray& line, QString* error = nullptr);
