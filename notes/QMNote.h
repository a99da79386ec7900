// SPDX-License-Identifier: MIT
#pragma once

#include "QMNoteFileReader.h"
#include "QMNoteMarkup.h"
#include "QMNoteStatus.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

// One note of the list: its title, text, notebook and last change as read from its file, the
// user's check mark and the export status with its reason. The list model shows the status as
// an image and a text.
//
// The text is only ever written out, so it is kept as the UTF-8 bytes it was read as.
// A plain value: the list model announces changes to the table.
class QMNote
{
public:
    // The note of the file at `relativePath` as the reader gave it; writes the reader's log line.
    static QMNote noteFromReading(const QByteArray &relativePath, QMNoteFileReader::Note &&read);

    const QString &title() const { return m_title; }
    void setTitle(const QString &title) { m_title = title; }
    const QByteArray &note() const { return m_note; }
    void setNote(const QByteArray &note) { m_note = note; }
    // The notebook's name; empty for a note in none.
    const QString &notebook() const { return m_notebook; }
    // Nanoseconds since 1970 UTC, as QMNoteDate gives them; none where the file has no readable date.
    std::optional<qint64> lastChange() const { return m_lastChange; }
    // Tagged "system:template": the note the note-takers copy for each new note.
    bool isTemplate() const { return m_isTemplate; }
    // The marks, links, lists, tags and dates of the text; null where the note was read without.
    const std::shared_ptr<const QMNoteMarkup> &markup() const { return m_markup; }
    bool checked() const { return m_checked; }
    // Why the note's text could not be read; empty when it was. Such a note is marked so in the
    // list from the start, and an export fails it without writing anything.
    const QString &textFailure() const { return m_textFailure; }
    void setChecked(bool checked) { m_checked = checked; }

    // The note file's path relative to the source folder, as the scan found it: the bytes of the
    // system's names, which need not be UTF-8.
    const QByteArray &relativePath() const { return m_relativePath; }
    // The folder part of relativePath() as it is shown; empty for a note directly in the source folder.
    QString folder() const;

    QMNoteStatus status() const { return m_status; }
    // A failure's reason (the system's, or the export's own); for Success, the file's name where
    // the destination made it differ from the title's; empty otherwise.
    const QString &statusReason() const { return m_statusReason; }
    void setStatus(QMNoteStatus status, const QString &reason = {})
    {
        m_status = status;
        m_statusReason = reason;
    }
    // Not exported yet, and its text could not be read: its row says so instead of its status.
    bool isMarkedUnreadable() const;

private:
    QString m_title;
    QByteArray m_note;
    QString m_notebook;
    QString m_textFailure;
    QByteArray m_relativePath;
    QString m_statusReason;
    std::optional<qint64> m_lastChange;
    std::shared_ptr<const QMNoteMarkup> m_markup;
    QMNoteStatus m_status = QMNoteStatusNotSelected;
    bool m_checked = false;
    bool m_isTemplate = false;
};
