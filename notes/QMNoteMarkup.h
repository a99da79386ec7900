// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// What a note says beyond its plain text, for the formats that keep it: the marks and links over
// stretches of the text, the list depth of each line, the tags and the two dates as written.
//
// It refers to the note's text (the UTF-8 bytes the plain-text export writes) by byte offsets, so
// the text is never held twice. A line is what ends at a "\n" of the text. Stretches next to each
// other with the same marks and link are one run: Tomboy closes and reopens marks, so the file
// often holds one bold stretch as two elements.
struct QMNoteMarkup
{
    enum Mark : quint16 {
        Bold = 1 << 0,
        Italic = 1 << 1,
        Strike = 1 << 2, // "strikethrough" (Tomboy, Gnote) and "strikeout" (tomboy-ng)
        Highlight = 1 << 3,
        Underline = 1 << 4,
        Monospace = 1 << 5,
        Small = 1 << 6,
        Large = 1 << 7,
        Huge = 1 << 8,
        Datetime = 1 << 9,
    };

    enum class LinkKind : quint8 {
        Internal, // to the note whose title is the link's text
        Url, // to `uri`, or to the link's text where `uri` is empty
        Broken, // to a note that no longer exists
    };

    struct Link
    {
        LinkKind kind;
        QString uri; // "link:bugzilla" and "link:evo-mail" name their target here
    };

    struct Run
    {
        quint32 end; // the byte offset in the text where the run ends; it starts where the last one ended
        quint16 marks;
        quint16 link; // 0 for none, else the index in `links` plus one
    };

    // From the text's start; the bytes after the last run are plain.
    QList<Run> runs;
    QList<Link> links;
    // The list depth of each line, 0 outside a list; lines past its end are at 0.
    QByteArray lineDepths;
    // Every tag as written, "system:" tags included.
    QStringList tags;
    // The dates as the file writes them; empty where it has none.
    QByteArray createDate;
    QByteArray lastChangeDate;

    int lineDepth(qsizetype line) const { return line < lineDepths.size() ? quint8(lineDepths[line]) : 0; }

    // A copy in memory of its own, shared with nothing: the loader keeps a note's markup where
    // the calling thread allocates, as it does the text.
    QMNoteMarkup copied() const
    {
        const auto bytes
            = [](const QByteArray &b) { return b.isEmpty() ? QByteArray() : QByteArray(b.constData(), b.size()); };
        const auto string = [](const QString &s) { return s.isEmpty() ? QString() : QString(s.constData(), s.size()); };
        QMNoteMarkup copy;
        copy.runs = runs.isEmpty() ? QList<Run>() : QList<Run>(runs.constBegin(), runs.constEnd());
        copy.links.reserve(links.size());
        for (const Link &link : links) {
            copy.links.append({link.kind, string(link.uri)});
        }
        copy.lineDepths = bytes(lineDepths);
        for (const QString &tag : tags) {
            copy.tags.append(string(tag));
        }
        copy.createDate = bytes(createDate);
        copy.lastChangeDate = bytes(lastChangeDate);
        return copy;
    }
};
