// SPDX-License-Identifier: MIT
#include "QMExportFormat.h"

#include "QMExportNames.h"

QString QMExportFormat::folderFor(const QString &notebook) const
{
    return notebookFolders ? QMExportNames::folderNameForNotebook(notebook) : QString();
}

QByteArray QMExportFormat::bytes(const QMMarkdownWriter::Note &note,
                                 const QMMarkdownWriter::LinkTarget &linkTarget) const
{
    if (!isMarkdown()) {
        return note.text;
    }
    const QMMarkdownWriter::Options options{kind == Obsidian ? QMMarkdownWriter::Flavour::Obsidian
                                                             : QMMarkdownWriter::Flavour::CommonMark,
                                            frontMatter};
    return QMMarkdownWriter::write(note, options, linkTarget);
}
