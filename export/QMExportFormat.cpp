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
    if (kind == Html) {
        return QMHtmlWriter::write(note, linkTarget);
    }
    const QMMarkdownWriter::Options options{kind == Obsidian ? QMMarkdownWriter::Flavour::Obsidian
                                                             : QMMarkdownWriter::Flavour::CommonMark,
                                            frontMatter};
    return QMMarkdownWriter::write(note, options, linkTarget);
}
