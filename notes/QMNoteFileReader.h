// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

class QMNoteFolder;
class QMNoteMarkup;

// Reads one note file below the source folder into the title, text, notebook and last change of
// a note. It touches
// nothing but the file system (no controller, no widget), so any thread may call it.
//
// The file is reached through the descriptor of its folder with the names' own bytes, so any
// name, depth and path length is read as the file it is. Only a regular file of at most
// sizeCeiling bytes is read; anything else gives the placeholders and a log line saying why.
class QMNoteFileReader
{
public:
    static constexpr qint64 sizeCeiling = qint64(256) << 20;

    // Whether a read gives the note's text, and its markup with it: a listing shows only the
    // titles, and the plain-text export needs no markup.
    enum class Text { Kept, LeftOut, KeptWithMarkup };

    struct Note
    {
        QString title; // "(ERROR)" where the file gave none
        QByteArray text; // UTF-8; "(ERROR)" where the file gave none; empty where left out
        QString notebook; // empty for a note in none
        std::optional<qint64> lastChange; // nanoseconds since 1970 UTC (QMNoteDate)
        bool isTemplate = false; // tagged "system:template"
        std::shared_ptr<const QMNoteMarkup> markup; // with Text::KeptWithMarkup, for a note read whole
        // The line for the log when a placeholder stands in; empty when the note was read whole.
        QString logLine;
        // Why the text could not be read, where "(ERROR)" stands in for it; empty when it was
        // read (also where it was then left out).
        QString textFailure;
    };

    // `relativePath`: the note file's path below `sourceFolder` as the scan lists it, in the
    // bytes of the system's own names ("/" between them). With the text left out, the file is
    // read and judged as with it, and the log line is the same.
    static Note read(const QString &sourceFolder, const QByteArray &relativePath, Text text = Text::Kept);

    // The same for a note of `source`, which keeps its folders open for the next notes.
    static Note read(QMNoteFolder &source, const QByteArray &relativePath, Text text = Text::Kept);
};
