// SPDX-License-Identifier: MIT
#include "QMNote.h"

#include "QMAppDelegate.h"
#include "QMFileContents.h"
#include "QMLocalization.h"
#include "QMLog.h"
#include "QMNoteFileParser.h"
#include "QMImages.h"

namespace {

const QString errorPlaceholder = QStringLiteral("(ERROR)");

const char *statusTextKey(QMNoteStatus status)
{
    switch (status) {
    case QMNoteStatusSelected:
        return QM_TEXT("Selected: Will be export on next export");
    case QMNoteStatusSkipped:
        return QM_TEXT("Skipped: Item has been skipped");
    case QMNoteStatusSuccess:
        return QM_TEXT("Success: Item has been successfully exported");
    case QMNoteStatusAborted:
        return QM_TEXT("Abort: Export aborted by user");
    case QMNoteStatusFailed:
        return QM_TEXT("Failed: Item could not be written");
    default:
        return QM_TEXT("Not selected: Item will be ignored on next export");
    }
}

} // namespace

QMNote QMNote::noteFromFilename(const QString &relativePath)
{
    const QString path = sourceDirectory().toLocalFile() + QLatin1Char('/') + relativePath;

    QMNoteFileParser::Content content;
    if (std::optional<QByteArray> data = QMFileContents::read(path)) {
        content = QMNoteFileParser::parse(std::move(*data));
    }

    if (!content.title || !content.text) {
        if (!content.title) {
            content.title = errorPlaceholder;
        }
        if (!content.text) {
            content.text = errorPlaceholder.toUtf8();
        }
        QMLog::line(QStringLiteral("(ERROR) Item: %1 - could not get title or rawNote correctly (\"%2\"/\"%3\")- ignored")
                        .arg(path, *content.title, QString::fromUtf8(*content.text)));
    }

    QMNote item;
    item.setTitle(*content.title);
    item.setNote(*content.text);
    item.setChecked(false);
    item.setStatus(QMNoteStatusNotSelected);
    item.m_relativePath = relativePath;
    return item;
}

QMAppDelegate *QMNote::appDelegate()
{
    return QMAppDelegate::sharedInstance();
}

QUrl QMNote::sourceDirectory()
{
    QMAppDelegate *delegate = appDelegate();
    return delegate ? delegate->sourceDirectory() : QUrl();
}

QString QMNote::folder() const
{
    const qsizetype slash = m_relativePath.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : m_relativePath.left(slash);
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

void QMNote::updateStatusInfo(const QString &reason)
{
    if (m_status == QMNoteStatusFailed && !reason.isEmpty()) {
        // After the text, why: the system's words ("No space left on device") or the export's own.
        m_statusInfo = QMLocalization::localizedString(QM_TEXT("Failed: Item could not be written: %1")).arg(reason);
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
