// SPDX-License-Identifier: MIT
// The export run: every ticked note is written as a file named after its title into the
// destination folder, as UTF-8 text or as Markdown, and the user is asked what to do where a file
// of that name exists. The run ends with a report in the window of what it did.
#include "QMAppDelegate.h"

#include "QMEventPacer.h"
#include "QMExportLinkTargets.h"
#include "QMExportRun.h"
#include "QMFileExistsAlertController.h"
#include "QMLocalization.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QMainWindow>
#include <QThread>

#include <atomic>
#include <future>
#include <thread>

void QMAppDelegate::exportItems()
{
    const QMExportFormat format = m_exportFormat;
    std::vector<int> checkedIndexes = getCheckedItemsSet();
    if (format.skipTemplates) {
        // Left out, and their rows say so.
        std::erase_if(checkedIndexes, [this](int row) {
            if (!arrayContent()[std::size_t(row)].isTemplate()) {
                return false;
            }
            setStatusForRowIdx(row, QMNoteStatusSkipped);
            return true;
        });
    }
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
    QMEventPacer pacer(showCurrentRow);
    // A note links to notes written after it: every file's name is settled first.
    QMExportLinkTargets links(folder, format.extension(), qsizetype(checkedIndexes.size()));
    if (format.isMarkdown()) {
        for (const int row : checkedIndexes) {
            pacer.tick();
            const QMNote &note = arrayContent()[std::size_t(row)];
            if (note.textFailure().isEmpty()) {
                links.add(note.title(), format.folderFor(note.notebook()));
            } else {
                // Never written, so it takes no name from the notes after it.
                links.addUnnamed();
            }
        }
    }
    const QMMarkdownWriter::LinkTarget linkTarget = [&links](const QString &title) { return links.target(title); };
    QMExportRun run(
        folder, qsizetype(checkedIndexes.size()),
        [this, &showCurrentRow](const QString &path) {
            showCurrentRow();
            setWaiting(true);
            const QMFileExistsResult answer = QMFileExistsAlertController::runModalForFilename(path);
            setWaiting(false);
            return answer;
        },
        format.extension());
    // The files' bytes are made for a batch of notes at a time on every core, the next batch while
    // this one is written here in order; a text file is the note's text as it is.
    const std::size_t batch = std::size_t(16 * QThread::idealThreadCount());
    const auto makeBatch = [&](std::size_t first) {
        return std::async(std::launch::async, [this, &format, &links, &linkTarget, &checkedIndexes, first, batch] {
            return markdownFiles(format, links, linkTarget, checkedIndexes, first, batch);
        });
    };
    std::future<std::vector<QByteArray>> nextFiles;
    if (format.isMarkdown() && !checkedIndexes.empty()) {
        nextFiles = makeBatch(0);
    }
    std::vector<QByteArray> files;
    for (std::size_t position = 0; position < checkedIndexes.size(); ++position) {
        const int row = checkedIndexes[position];
        const QMNote &note = arrayContent()[std::size_t(row)];
        if (format.isMarkdown() && position % batch == 0) {
            files = nextFiles.get();
            if (position + batch < checkedIndexes.size()) {
                nextFiles = makeBatch(position + batch);
            }
        }
        currentRow = row;
        exportItem(row, run, format.isMarkdown() ? files[position % batch] : note.note(),
                   format.folderFor(note.notebook()));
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

std::vector<QByteArray> QMAppDelegate::markdownFiles(const QMExportFormat &format, const QMExportLinkTargets &links,
                                                     const QMMarkdownWriter::LinkTarget &linkTarget,
                                                     const std::vector<int> &rows, std::size_t first,
                                                     std::size_t count) const
{
    const std::size_t end = std::min(rows.size(), first + count);
    std::vector<QByteArray> files(end - first);
    std::atomic<std::size_t> next{first};
    const auto work = [&] {
        // Nothing here changes the list or the names: each thread reads them and fills its own files.
        for (std::size_t position = next++; position < end; position = next++) {
            const QMNote &note = arrayContent()[std::size_t(rows[position])];
            if (!note.textFailure().isEmpty()) {
                continue;
            }
            files[position - first] = format.bytes({note.title(), note.note(), note.markup().get(), note.notebook(),
                                                    links.fileName(qsizetype(position))},
                                                   linkTarget);
        }
    };
    std::vector<std::jthread> workers(std::size_t(std::max(1, QThread::idealThreadCount() - 1)));
    for (std::jthread &worker : workers) {
        worker = std::jthread(work);
    }
    work();
    workers.clear(); // joined before the files are handed over
    return files;
}

void QMAppDelegate::exportItem(int row, QMExportRun &run, const QByteArray &bytes, const QString &folder)
{
    const QMNote &note = arrayContent()[std::size_t(row)];
    const QMExportRun::Result result
        = !note.textFailure().isEmpty()
            ? run.exportUnreadableNote(note.textFailure())
            : run.exportNote(note.title(), bytes, keepDates() ? note.lastChange() : std::nullopt, folder);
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
