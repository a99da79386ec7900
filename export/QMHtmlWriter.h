// SPDX-License-Identifier: MIT
#pragma once

#include "QMMarkdownWriter.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringView>

#include <vector>

// A note as one self-contained HTML5 page (UTF-8, its style sheet inside, no script, nothing
// fetched), made from the same text and markup as its Markdown: every line as the note has it
// (spacing kept, an empty line for each empty line), every mark, the sizes as classes, the lists
// nested with each item's direction, links between notes as relative links to the files of this
// export, and the tags, notebook and dates in <meta> elements and a footer.
//
// Every text is escaped; characters that HTML does not allow in a page (the control characters
// but tab and line end, U+FFFE and U+FFFF) are shown as their Control Pictures (U+2400...) or as
// U+FFFD.
class QMHtmlWriter
{
public:
    static QByteArray write(const QMMarkdownWriter::Note &note, const QMMarkdownWriter::LinkTarget &linkTarget);

    // One note of the index.
    struct IndexEntry
    {
        QString title;
        QString notebook; // empty for a note in none
        QString path; // its file below the export's folder
    };
    // The positions of `entries` in the order the index lists them: by notebook, those in none
    // first, then by title, in the user's language; entries that compare equal keep their order.
    static std::vector<qsizetype> indexOrder(const QList<IndexEntry> &entries);
    // The page that lists an export's notes by notebook, with links to them, `entries` in the
    // order indexOrder() gives; written at the top of the export's folder.
    static QByteArray writeIndex(const QList<IndexEntry> &entries);

    // `text` as HTML text or attribute value.
    static QString escaped(QStringView text);
};
