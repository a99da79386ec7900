// SPDX-License-Identifier: MIT
#include "QMNote.h"

#include "QMFileNames.h"
#include "QMImages.h"
#include "QMLocalization.h"
#include "QMLog.h"

namespace {

const char *statusTextKey(QMNoteStatus status)
{
    switch (status) {
    case QMNoteStatusSelected:
        return QT_TRANSLATE_NOOP("Quillmere", "Selected: Will be export on next export");
    case QMNoteStatusSkipped:
        return QT_TRANSLATE_NOOP("Quillmere", "Skipped: Item has been skipped");
    case QMNoteStatusSuccess:
        return QT_TRANSLATE_NOOP("Quillmere", "Success: Item has been successfully exported");
    case QMNoteStatusAborted:
        return QT_TRANSLATE_NOOP("Quillmere", "Abort: Export aborted by user");
    case QMNoteStatusFailed:
        return QT_TRANSLATE_NOOP("Quillmere", "Failed: Item could not be written");
    default:
        return QT_TRANSLATE_NOOP("Quillmere", "Not selected: Item will be ignored on next export");
    }
}

} // namespace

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
    item.setChecked(false);
    item.setStatus(QMNoteStatusNotSelected);
    item.m_relativePath = relativePath;
    return item;
}

QString QMNote::folder() const
{
    const qsizetype slash = m_relativePath.lastIndexOf('/');
    return slash < 0 ? QString() : QMFileNames::displayName(QByteArrayView(m_relativePath).first(slash));
}

void QMNote::setStatus(QMNoteStatus status, const QString &reason)
{
    m_status = status;
    updateStatusInfo(reason);
}

QIcon QMNote::statusImage() const
{
    if (m_statusImage.isNull()) {
        m_statusImage = getStateImage();
    }
    return m_statusImage;
}

void QMNote::updateStatusImage()
{
    setStatusImage(getStateImage());
}

bool QMNote::isMarkedUnreadable() const
{
    switch (m_status) {
    case QMNoteStatusSkipped:
    case QMNoteStatusSuccess:
    case QMNoteStatusAborted:
    case QMNoteStatusFailed:
        return false;
    default:
        return !m_textFailure.isEmpty();
    }
}

void QMNote::updateStatusInfo(const QString &reason)
{
    if (isMarkedUnreadable()) {
        m_statusInfo = QMLocalization::localizedString(
                           QT_TRANSLATE_NOOP("Quillmere", "Unreadable: the note file could not be read: %1"))
                           .arg(m_textFailure);
        return;
    }
    if (m_status == QMNoteStatusSuccess && !reason.isEmpty()) {
        m_statusInfo
            = QMLocalization::localizedString(QT_TRANSLATE_NOOP("Quillmere", "Success: Item has been exported as %1"))
                  .arg(reason);
        return;
    }
    if (m_status == QMNoteStatusFailed && !reason.isEmpty()) {
        // After the text, why: the system's words ("No space left on device") or the export's own.
        m_statusInfo
            = QMLocalization::localizedString(QT_TRANSLATE_NOOP("Quillmere", "Failed: Item could not be written: %1"))
                  .arg(reason);
        return;
    }
    m_statusInfo = QMLocalization::localizedString(statusTextKey(m_status));
}

QIcon QMNote::getStateImage() const
{
    return QMImages::imageNamed(getStateImagename());
}

QString QMNote::getStateImagename() const
{
    if (isMarkedUnreadable()) {
        return QStringLiteral("failed.png");
    }
    switch (m_status) {
    case QMNoteStatusSelected:
        return QStringLiteral("selected.png");
    case QMNoteStatusSkipped:
        return QStringLiteral("skipped.png");
    case QMNoteStatusSuccess:
        return QStringLiteral("success.png");
    case QMNoteStatusAborted:
        return QStringLiteral("aborted.png");
    case QMNoteStatusFailed:
        return QStringLiteral("failed.png");
    default:
        return QStringLiteral("unselected.png");
    }
}
