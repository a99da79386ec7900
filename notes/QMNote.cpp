// SPDX-License-Identifier: MIT
#include "QMNote.h"

#include "QMFileNames.h"
#include "QMLog.h"

// Turns a reader's result into a list note and derives its folder and unreadable mark from the
// stored path, status and text failure. The log line is written during the call, so log order
// follows call order.
QMNote QMNote::noteFromReading(const QByteArray &relativePath, QMNoteFileReader::Note &&read)
{
    if (!read.logLine.isEmpty()) {
        QMLog::line(read.logLine);
    }

    QMNote item;
    item.m_title = std::move(read.title);
    item.m_note = std::move(read.text);
    item.m_notebook = std::move(read.notebook);
    item.m_lastChange = read.lastChange;
    item.m_isTemplate = read.isTemplate;
    item.m_markup = std::move(read.markup);
    item.m_textFailure = std::move(read.textFailure);
    item.m_relativePath = relativePath;
    return item;
}

QString QMNote::folder() const
{
    const qsizetype slash = m_relativePath.lastIndexOf('/');
    return slash < 0 ? QString() : QMFileNames::displayName(QByteArrayView(m_relativePath).first(slash));
}

bool QMNote::isMarkedUnreadable() const
{
    switch (m_status) {
    case QMNoteStatusSkipped:
    case QMNoteStatusSuccess:
    case QMNoteStatusAborted:
    case QMNoteStatusFailed:
        return false;
    // An export outcome hides the read failure; any other status, such as the initial
    // QMNoteStatusNotSelected, lets it show.
    default:
        return !m_textFailure.isEmpty();
    }
}
