// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>

// The note files and source folders that the reader's and the scan's tests read, as rows of the
// test data being made: tst_reader and tst_scan hold the notes to them, tst_rows the list's rows
// that the controller makes of them.

// `text` as UTF-16 with its byte-order mark.
QByteArray utf16(const QString &text, bool bigEndian);

// Note files of every kind the reader meets: columns "content", "title" and "text" (what the
// reader gives).
void addReaderRows();

// Things at a note's name that are no note files: columns "kind" (for placeNonNote) and "reason"
// (what the log line adds to its end).
void addNonNoteRows();

// Puts a thing of that kind at a note's name in `folder`; its name relative to `folder`, or empty
// when it could not be made. Where this system cannot have it, why, in `skip`.
QByteArray placeNonNote(const QString &folder, const QString &kind, QString *skip);

// Source folders that hold no notes: column "folder", below the test's folder, which holds a file
// "file".
void addEmptySourceRows();
