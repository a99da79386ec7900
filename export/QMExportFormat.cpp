// SPDX-License-Identifier: MIT
#include "QMExportFormat.h"

#include "QMExportNames.h"
#include "QMHtmlWriter.h"

QString QMExportFormat::folderFor(const QString &notebook) const
{
    return notebookFolders ? QMExportNames::folderNameForNotebook(notebook) : QString();
}

QString QMExportFormat::extension() const
{
    switch (kind) {
    case Text:
        break;
    case Markdown:
    case Obsidian:
        return QStringLiteral(".md");
    case Html:
        return QStringLiteral(".html");
    }
    return QStringLiteral(".txt");
}

QByteArray QMExportFormat::bytes(const QMMarkdownWriter::Note &note,
                                 const QMMarkdownWriter::LinkTarget &linkTarget) const
{
    if (kind == Text) {
        return note.text;
    }
    QByteArray file;
    if (kind == Html) {
        file = QMHtmlWriter::write(note, linkTarget);
    } else {
        const QMMarkdownWriter::Options options{kind == Obsidian ? QMMarkdownWriter::Flavour::Obsidian
                                                                 : QMMarkdownWriter::Flavour::CommonMark,
                                                frontMatter};
        file = QMMarkdownWriter::write(note, options, linkTarget);
    }
    // The writers' UTF-8 comes in room for three bytes a character (Qt's conversion takes the
    // worst case). An export holds thousands of files until they are written and named, and that
    // room would be most of its memory; given back, the allocator shrinks the block in place.
    file.squeeze();
    return file;
}
