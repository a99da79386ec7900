// SPDX-License-Identifier: MIT
// The export run: every ticked note is written as a UTF-8 text file named after its title into
// the destination folder, and the user is asked what to do where a file of that name exists.
// The run ends with a report in the window of what it did.
#include "QMAppDelegate.h"

#include "QMExportNames.h"
#include "QMFileExistsAlertController.h"
#include "QMLocalization.h"
#include "QMLog.h"
#include "QMNoteFileWriter.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMainWindow>
#include <QTableView>

#include <cerrno>
#include <optional>

// One run's state; nothing of it carries over to the next run.
struct QMAppDelegate::ExportRun
{
    void applyAnswer(QMFileExistsResult answer);

    QMExportNames names;
    QMNoteFileWriter writer;
    bool askUser = true;
    bool overwriteExisting = false;
    bool abortExport = false;
    // Set when a title had no free name left.
    bool outOfNames = false;
    std::size_t written = 0;
    std::size_t skipped = 0;
    std::size_t failed = 0;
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

    ExportRun run{QMExportNames(folder, qsizetype(checkedIndexes.size())), QMNoteFileWriter(folder)};
    if (!checkedIndexes.empty()) {
        run.writer.removeLeftovers();
    }
    for (const int row : checkedIndexes) {
        if (!exportItem(row, run)) {
            break;
        }
        setCurProgress(curProgress() + 1.0);
    }

    QMFileExistsAlertController::finalClose();
    setTableViewEnabled(true);
    m_reportedDirectory = destinationDirectory();
    showExportReport(run, checkedIndexes.size());
}

bool QMAppDelegate::exportItem(int row, ExportRun &run)
{
    if (QTableView *table = m_outlets.tableView) {
        table->scrollTo(bindingArray().index(row, QMNoteListModel::TitleColumn));
    }
    const QString title = arrayContent()[std::size_t(row)].title();
    const std::optional<QMExportNames::Target> target = run.names.settleTarget(title);
    if (!target) {
        QMLog::line(QStringLiteral("Error - could not get unique filename from title \"%1\" - aborting").arg(title));
        setStatusForRowIdx(row, QMNoteStatusFailed,
                           QMLocalization::localizedString(QM_TEXT("no free file name for this title")));
        ++run.failed;
        run.outOfNames = true;
        return false;
    }
    const QByteArray name = QFile::encodeName(target->fileName);

    // Whether the target exists is what the exclusive create answers: there is no earlier look
    // that could be out of date by the time of the write.
    int error = run.writer.create(name, arrayContent()[std::size_t(row)].note());
    if (error == EEXIST) {
        if (run.askUser) {
            // The bar shows where the run stands while the question waits.
            showProgress();
            setWaiting(true);
            const QMFileExistsResult answer = QMFileExistsAlertController::runModalForFilename(target->path);
            setWaiting(false);
            run.applyAnswer(answer);
        }
        if (run.abortExport) {
            setStatusForRowIdx(row, QMNoteStatusAborted);
            return false;
        }
        if (!run.overwriteExisting) {
            setStatusForRowIdx(row, QMNoteStatusSkipped);
            ++run.skipped;
            return true;
        }
        error = run.writer.replace(name, arrayContent()[std::size_t(row)].note());
    }
    if (error != 0) {
        // Stays ticked, so that the next export tries again.
        const QString reason = QMNoteFileWriter::errorString(error);
        QMLog::line(QStringLiteral("Error - could not write \"%1\" - %2").arg(target->path, reason));
        setStatusForRowIdx(row, QMNoteStatusFailed, reason);
        ++run.failed;
        return true;
    }
    bindingArray().objectAtIndex(row).setChecked(false);
    setStatusForRowIdx(row, QMNoteStatusSuccess);
    ++run.written;
    return true;
}

void QMAppDelegate::showExportReport(const ExportRun &run, std::size_t checkedCount)
{
    const char *format = QM_TEXT("Export finished: %1 written, %2 skipped, %3 failed, %4 not reached.");
    if (run.abortExport) {
        format = QM_TEXT("Export aborted: %1 written, %2 skipped, %3 failed, %4 not reached.");
    } else if (run.outOfNames) {
        format = QM_TEXT("Export stopped, no free file name: %1 written, %2 skipped, %3 failed, %4 not reached.");
    }
    // Not reached: the note the user aborted at, and every ticked note after the one that ended the run.
    const std::size_t notReached = checkedCount - run.written - run.skipped - run.failed;
    const QString text = QMLocalization::localizedString(format)
                             .arg(run.written)
                             .arg(run.skipped)
                             .arg(run.failed)
                             .arg(notReached);
    if (QLabel *label = m_outlets.exportReportLabel) {
        label->setText(text);
        // Its name is its text; a screen reader that reads descriptions gets it too.
        label->setAccessibleDescription(text);
    }
    if (QWidget *report = m_outlets.exportReport) {
        report->show();
    }
}

void QMAppDelegate::hideExportReport()
{
    if (QWidget *report = m_outlets.exportReport) {
        report->hide();
    }
}

void QMAppDelegate::openDestinationAction()
{
    QDesktopServices::openUrl(m_reportedDirectory.isEmpty() ? destinationDirectory() : m_reportedDirectory);
}
