// SPDX-License-Identifier: MIT
#pragma once

#include "QMMarkdownWriter.h"

#include <QByteArray>
#include <QString>

// What an export writes, as the window's choices and the command line's options give it: the
// text as it is or Markdown, and the options of the Markdown and of the export.
struct QMExportFormat
{
    enum Kind { Text, Markdown, Obsidian };

    Kind kind = Text;
    bool notebookFolders = false; // each note in a folder named after its notebook
    bool frontMatter = false; // Markdown only: YAML front matter
    bool skipTemplates = false; // template notes left out

    bool isMarkdown() const { return kind != Text; }
    QString extension() const { return isMarkdown() ? QStringLiteral(".md") : QStringLiteral(".txt"); }
    // The folder below the destination that a note of `notebook` goes into; empty for the top.
    QString folderFor(const QString &notebook) const;
    // A note's file: its text as it is, or its Markdown (`note.path` its own file's path).
    QByteArray bytes(const QMMarkdownWriter::Note &note, const QMMarkdownWriter::LinkTarget &linkTarget) const;

    bool operator==(const QMExportFormat &) const = default;
};
