// SPDX-License-Identifier: MIT
#pragma once

#include "QMNoteMarkup.h"

#include <QByteArray>
#include <QString>
#include <QStringDecoder>

#include <functional>
#include <optional>

// A note as one Markdown file (CommonMark, with GFM's "~~" strike-through), made only from the
// note's text and markup: what a CommonMark parser reads back from it is the note's text, marks,
// lists and links, but for the losses the README lists (sizes and time stamps as plain text, runs
// of empty lines as one, a tab at a line's start as four spaces, marks of whole code lines).
//
// Every character of the text that a parser would take as markup is escaped; a mark whose
// delimiters a parser would not read as one (such as "**" between a letter and a quote) is written
// in its HTML form instead.
class QMMarkdownWriter
{
public:
    enum class Flavour {
        CommonMark,
        // For Obsidian and Logseq: "==" highlights, "[[...]]" links between notes.
        Obsidian,
    };

    struct Note
    {
        QString title;
        QByteArray text; // UTF-8, as the plain-text export writes it
        const QMNoteMarkup *markup = nullptr; // none: the text is plain
        QString notebook;
        // The file's path below the export's folder, "/" between folders: the links start there.
        QString path;
    };

    // The path below the export's folder of the file that the note of `title` gets in this export
    // (titles matched ignoring case); nothing for a note that is not in it.
    using LinkTarget = std::function<std::optional<QString>(const QString &title)>;

    struct Options
    {
        Flavour flavour = Flavour::CommonMark;
        bool frontMatter = false; // YAML: title, dates, tags, notebook
    };

    static QByteArray write(const Note &note, const Options &options, const LinkTarget &linkTarget);

    // `path` as a link from a file in `fromFolder` (both below the export's folder, "" for the
    // folder itself), percent-encoded.
    static QString relativeLink(const QString &fromFolder, const QString &path);

    // Appends the UTF-16 of `utf8` (a piece of a note's text, whole characters) at `end`, as
    // `decoder` (stateless UTF-8) would; the end of what it wrote.
    static QChar *appendDecoded(QStringDecoder &decoder, QChar *end, QByteArrayView utf8);
};
