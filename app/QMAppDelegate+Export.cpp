// SPDX-License-Identifier: MIT
// The export run: every ticked note is written as a UTF-8 text file named after its title into
// the destination folder, and the user is asked what to do where a file of that name exists.
// The run ends with a report in the window of what it did.
#include "QMAppDelegate.h"

#include "QMEventPacer.h"
#include "QMExportRun.h"
#include "QMFileExistsAlertController.h"
#include "QMLocalization.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QMainWindow>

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

    int currentRow = -1;
    // The bar and the row at hand show where the run stands whenever the window is painted: while
    // the question waits, and between notes at the pacer's pace rather than for every note.
    const auto showCurrentRow = [this, &currentRow] {
        showProgress();
        scrollRowToVisible(currentRow);
    };
    QMExportRun run(folder, qsizetype(checkedIndexes.size()), [this, &showCurrentRow](const QString &path) {
        showCurrentRow();
        setWaiting(true);
        const QMFileExistsResult answer = QMFileExistsAlertController::runModalForFilename(path);
        setWaiting(false);
        return answer;
    });
    QMEventPacer pacer(showCurrentRow);
    for (const int row : checkedIndexes) {
        currentRow = row;
        exportItem(row, run);
        if (run.isStopped()) {
            break;
        }
        setCurProgress(curProgress() + 1.0);
        pacer.tick();
    }
    scrollRowToVisible(currentRow);

    QMFileExistsAlertController::finalClose();
    setTableViewEnabled(true);
    m_reportedDirectory = destinationDirectory();
    showExportReport(run);
}

void QMAppDelegate::exportItem(int row, QMExportRun &run)
{
    const QMNote &note = arrayContent()[std::size_t(row)];
    const QMExportRun::Result result
        = !note.textFailure().isEmpty()
            ? run.exportUnreadableNote(note.textFailure())
            : run.exportNote(note.title(), note.note(), keepDates() ? note.lastChange() : std::nullopt);
    switch (result.outcome) {
    case QMExportRun::Exported:
        bindingArray().objectAtIndex(row).setChecked(false);
        setStatusForRowIdx(row, QMNoteStatusSuccess, result.nameChanged ? result.fileName : QString());
        break;
    case QMExportRun::Skipped:
        setStatusForRowIdx(row, QMNoteStatusSkipped);
        break;
    case QMExportRun::Aborted:
        setStatusForRowIdx(row, QMNoteStatusAborted);
        break;
    case QMExportRun::Unreadable:
        setStatusForRowIdx(row, QMNoteStatusFailed,
                           QMLocalization::localizedString(QMExportRun::unreadableReason).arg(result.reason));
        break;
    case QMExportRun::Failed:
        // Stays ticked, so that the next export tries again.
        setStatusForRowIdx(row, QMNoteStatusFailed, result.reason);
        break;
    }
}

void QMAppDelegate::showExportReport(const QMExportRun &run)
{
    const char *format
        = QT_TRANSLATE_NOOP("Quillmere", "Export finished: %1 written, %2 skipped, %3 failed, %4 not reached.");
    if (run.wasAborted()) {
        format = QT_TRANSLATE_NOOP("Quillmere", "Export aborted: %1 written, %2 skipped, %3 failed, %4 not reached.");
    } else if (run.foundDestinationFull()) {
        format = QT_TRANSLATE_NOOP(
            "Quillmere", "Export stopped, the destination is full: %1 written, %2 skipped, %3 failed, %4 not reached.");
    } else if (run.failed() > 0) {
        format = QT_TRANSLATE_NOOP("Quillmere",
                                   "Export finished with failures: %1 written, %2 skipped, %3 failed, %4 not reached.");
    }
    const QString text = QMLocalization::localizedString(format)
                             .arg(run.written())
                             .arg(run.skipped())
                             .arg(run.failed())
                             .arg(run.notReached());
    setExportReport(text, run.failed() + run.notReached() > 0);
}

void QMAppDelegate::setExportReport(const QString &report, bool incomplete)
{
    m_exportReport = report;
    m_exportIncomplete = incomplete;
    emit exportReportChanged(report);
}

void QMAppDelegate::openDestinationAction()
{
    const QUrl folder = m_reportedDirectory.isEmpty() ? destinationDirectory() : m_reportedDirectory;
    if (QDesktopServices::openUrl(folder)) {
        return;
    }
    // Without a file manager (or one that cannot start) the click would seem to do nothing.
    const QString problem = QMLocalization::localizedString(
                                QT_TRANSLATE_NOOP("Quillmere", "No file manager could be started to show %1."))
                                .arg(QDir::toNativeSeparators(folder.toLocalFile()));
    if (!m_exportReport.endsWith(problem)) {
        setExportReport(m_exportReport.isEmpty() ? problem : m_exportReport + u'\n' + problem);
    }
}
