// SPDX-License-Identifier: MIT
#pragma once

#include "QMMarkdownWriter.h"

#include <QByteArray>
#include <QString>

// What an export writes, as the window's choices and the command line's options give it: the
// text as it is, Markdown or HTML, and the options of the Markdown and of the export.
struct QMExportFormat
{
    enum Kind { Text, Markdown, Obsidian, Html };

    Kind kind = Text;
    bool notebookFolders = false; // each note in a folder named after its notebook
    bool frontMatter = false; // Markdown only: YAML front matter
    bool skipTemplates = false; // template notes left out

    bool isMarkdown() const { return kind == Markdown || kind == Obsidian; }
    // Whether the files are made from the notes' markup rather than being their text.
    bool keepsMarkup() const { return kind != Text; }
    QString extension() const;
    // The page besides the notes that lists them (HTML only), in the top folder; empty for none.
    // No note's file takes its name: QMExportNames::reserve() keeps it out of the top folder's names.
    QString indexName() const { return kind == Html ? QStringLiteral("index") : QString(); }
    // The folder below the destination that a note of `notebook` goes into; empty for the top.
    QString folderFor(const QString &notebook) const;
    // A note's file: its text as it is, its Markdown or its HTML (`note.path` its own file's path).
    QByteArray bytes(const QMMarkdownWriter::Note &note, const QMMarkdownWriter::LinkTarget &linkTarget) const;

    bool operator==(const QMExportFormat &) const = default;
};
