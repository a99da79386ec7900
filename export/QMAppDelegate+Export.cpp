// SPDX-License-Identifier: MIT
// The export run: every ticked note is written as a UTF-8 text file named after its title into
// the destination folder, and the user is asked what to do where a file of that name exists.
#include "QMAppDelegate.h"

#include "QMExportNames.h"
#include "QMFileExistsAlertController.h"
#include "QMLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMainWindow>

#include <optional>

namespace {

bool writeAll(QFile &file, const QByteArray &bytes)
{
    qint64 written = 0;
    while (written < bytes.size()) {
        // A write that stops part-way is repeated for the rest, which then reports the reason.
        const qint64 count = file.write(bytes.constData() + written, bytes.size() - written);
        if (count <= 0) {
            return false;
        }
        written += count;
    }
    file.close();
    return file.error() == QFileDevice::NoError;
}

// Writes `bytes` at `path` in place, exactly and without a byte-order mark. On failure it gives
// the log line naming the path and the system's reason, and leaves nothing that could pass for
// an exported note: the target then holds exactly what it held before, or is gone. A file this
// write created is removed; a file it was replacing gets its previous content back.
std::optional<QString> writeNoteFile(const QString &path, const QByteArray &bytes, bool replacing)
{
    std::optional<QByteArray> previous;
    if (replacing) {
        QFile existing(path);
        if (existing.open(QIODevice::ReadOnly)) {
            previous = existing.readAll();
            if (existing.error() != QFileDevice::NoError) {
                previous.reset();
            }
        }
    }

    QFile file(path);
    const auto writeMode = QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered;
    if (!file.open(writeMode)) {
        return QStringLiteral("Error - could not write \"%1\" - %2").arg(path, file.errorString());
    }
    if (writeAll(file, bytes)) {
        return std::nullopt;
    }
    const QString reason = file.errorString();
    file.close();
    QString outcome;
    if (QFile restore(path); previous && restore.open(writeMode) && writeAll(restore, *previous)) {
        outcome = QStringLiteral("its previous content was restored");
    } else if (file.remove()) {
        outcome = QStringLiteral("the incomplete file was removed");
    } else {
        outcome = QStringLiteral("the incomplete file could not be removed: ") + file.errorString();
    }
    return QStringLiteral("Error - could not write \"%1\" - %2 - %3").arg(path, reason, outcome);
}

} // namespace

// One run's state; nothing of it carries over to the next run.
struct QMAppDelegate::ExportRun
{
    void applyAnswer(QMFileExistsResult answer);

    QMExportNames names;
    bool askUser = true;
    bool overwriteExisting = false;
    bool abortExport = false;
};

void QMAppDelegate::ExportRun::applyAnswer(QMFileExistsResult answer)
{
    switch (answer) {
    case QMFileExistsSkipThis:
        overwriteExisting = false;
        askUser = true;
        break;
    case QMFileExistsSkipAll:
        overwriteExisting = false;
        askUser = false;
        break;
    case QMFileExistsOverwriteThis:
        overwriteExisting = true;
        askUser = true;
        break;
    case QMFileExistsOverwriteAll:
        overwriteExisting = true;
        askUser = false;
        break;
    default: // QMFileExistsAbort, and any answer without a meaning of its own
        abortExport = true;
        break;
    }
}

void QMAppDelegate::exportItems()
{
    const std::vector<int> checkedIndexes = getCheckedItemsSet();
    setMaxProgress(double(checkedIndexes.size()));
    setCurProgress(0.0);

    // The default destination is not made in advance, so a first export would fail for every
    // note: it offers to make the folder, as its chooser does. "No" leaves it missing.
    const QString folder = destinationDirectory().toLocalFile();
    if (!checkedIndexes.empty() && !folder.isEmpty() && !QFileInfo::exists(folder)) {
        setWaiting(true);
        if (askToCreateFolder(m_outlets.window, folder)) {
            QDir().mkpath(folder);
        }
        setWaiting(false);
    }

    ExportRun run{QMExportNames(folder, qsizetype(checkedIndexes.size()))};
    for (const int row : checkedIndexes) {
        if (!exportItem(row, run)) {
            break;
        }
        setCurProgress(curProgress() + 1.0);
    }

    QMFileExistsAlertController::finalClose();
    setTableViewEnabled(true);
}

bool QMAppDelegate::exportItem(int row, ExportRun &run)
{
    scrollRowToVisible(row);
    const QString title = arrayContent()[std::size_t(row)].title();
    const std::optional<QString> settledPath = run.names.settleTargetPath(title);
    if (!settledPath) {
        QMLog::line(QStringLiteral("Error - could not get unique filename from title \"%1\" - aborting").arg(title));
        return false;
    }
    const QString &targetPath = *settledPath;
    const bool targetExists = QFileInfo::exists(targetPath);

    if (targetExists && run.askUser) {
        // The bar shows where the run stands while the question waits.
        showProgress();
        setWaiting(true);
        const QMFileExistsResult answer = QMFileExistsAlertController::runModalForFilename(targetPath);
        setWaiting(false);
        run.applyAnswer(answer);
    }

    if (run.abortExport) {
        setStatusForRowIdx(row, QMNoteStatusAborted);
        return false;
    }
    if (targetExists && !run.overwriteExisting) {
        setStatusForRowIdx(row, QMNoteStatusSkipped);
        return true;
    }
    if (const std::optional<QString> failure
        = writeNoteFile(targetPath, arrayContent()[std::size_t(row)].note(), targetExists)) {
        // Stays ticked, so that the next export tries again.
        QMLog::line(*failure);
        setStatusForRowIdx(row, QMNoteStatusFailed);
        return true;
    }
    bindingArray().objectAtIndex(row).setChecked(false);
    setStatusForRowIdx(row, QMNoteStatusSuccess);
    return true;
}
