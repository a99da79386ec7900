// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Collects the program's log lines while it exists.
class LogCapture
{
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    QStringList lines;
};

// Writes `content` to `path`, making missing parent folders; false when that fails.
bool writeFile(const QString &path, const QByteArray &content);

// A minimal well-formed Tomboy note with the given title and text (both already XML-escaped).
QByteArray tomboyNote(const QByteArray &title, const QByteArray &text);
