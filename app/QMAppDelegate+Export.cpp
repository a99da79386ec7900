// SPDX-License-Identifier: MIT
// The export run: every ticked note is written as a file named after its title into the
// destination folder, as UTF-8 text or as Markdown, and the user is asked what to do where a file
// of that name exists. The run ends with a report in the window of what it did.
#include "QMAppDelegate.h"

#include "QMEventPacer.h"
#include "QMExportLinkTargets.h"
#include "QMExportRun.h"
#include "QMFileExistsAlertController.h"
#include "QMFilesAhead.h"
#include "QMHtmlIndex.h"
#include "QMLocalization.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QMainWindow>

#include <future>
#include <optional>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

// What an export let go of (its files, names and links) stays resident as free room in the
// allocator's pools of the threads that made it, and the index page and the next step took fresh
// memory beside it: at a hundred thousand notes the HTML export's peak was 27 MB higher, its very
// end, and 100 MB stayed resident after it. glibc gives free pages back only when asked, here in
// about 5 ms.
void giveBackFreeMemory()
{
#ifdef __GLIBC__
    ::malloc_trim(0);
#endif
}

} // namespace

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
    // The notes with their results, in the order of checkedIndexes.
    std::size_t settled = 0;
    // The bar and the row at hand show where the run stands whenever the window is painted: while
    // the question waits, and while the writers work at the pacer's pace rather than for every note.
    const auto showCurrentRow = [this, &currentRow] {
        showProgress();
        scrollRowToVisible(currentRow);
    };
    QMEventPacer pacer(showCurrentRow);
    // A note links to notes written after it: every file's name is settled first, and let go
    // once the notes are written.
    std::optional<QMExportLinkTargets> links(std::in_place, folder, format.extension(),
                                             qsizetype(checkedIndexes.size()));
    if (!format.indexName().isEmpty()) {
        links->reserveName(format.indexName());
    }
    if (format.keepsMarkup()) {
        for (const int row : checkedIndexes) {
            pacer.tick();
            const QMNote &note = arrayContent()[std::size_t(row)];
            if (note.textFailure().isEmpty()) {
                links->add(note.title(), format.folderFor(note.notebook()));
            } else {
                // Never written, so it takes no name from the notes after it.
                links->addUnnamed();
            }
        }
    }
    const QMMarkdownWriter::LinkTarget linkTarget = [&links](const QString &title) { return links->target(title); };
    const auto ask = [this, &showCurrentRow, &currentRow, &settled, &checkedIndexes](const QString &path) {
        // The notes before the one asked about have their results.
        if (settled < checkedIndexes.size()) {
            currentRow = checkedIndexes[settled];
        }
        showCurrentRow();
        setWaiting(true);
        const QMFileExistsResult answer = QMFileExistsAlertController::runModalForFilename(path);
        setWaiting(false);
        return answer;
    };
    std::optional<QMHtmlIndex> indexPage;
    if (!format.indexName().isEmpty()) {
        QList<QMHtmlWriter::IndexEntry> notes;
        notes.reserve(qsizetype(checkedIndexes.size()));
        for (const int row : checkedIndexes) {
            const QMNote &note = arrayContent()[std::size_t(row)];
            notes.append({note.title(), note.notebook(), {}});
        }
        indexPage.emplace(std::move(notes));
    }
    const auto done = [this, &currentRow, &settled, &checkedIndexes, &indexPage](qsizetype index,
                                                                                 const QMExportRun::Result &result) {
        currentRow = checkedIndexes[std::size_t(index)];
        settled = std::size_t(index) + 1;
        showExportResult(currentRow, result);
        if (indexPage && (result.outcome == QMExportRun::Exported || result.outcome == QMExportRun::Skipped)) {
            const QMNote &note = arrayContent()[std::size_t(currentRow)];
            indexPage->list(index, note.title(), note.notebook(), result.fileName);
        }
    };
    QMExportRun run(folder, qsizetype(checkedIndexes.size()), ask, done, format.extension(),
                    [&pacer] { pacer.tick(); });
    if (!format.indexName().isEmpty()) {
        run.reserveName(format.indexName());
    }
    // The files' bytes are made on threads of their own, ahead of the notes given to the run in
    // order; a text file is the note's text as it is.
    std::optional<QMFilesAhead> files;
    if (format.keepsMarkup()) {
        files.emplace(checkedIndexes.size(),
                      [this, &format, &links, &linkTarget, &checkedIndexes](std::size_t position) {
                          return markdownFile(format, *links, linkTarget, checkedIndexes, position);
                      });
    }
    for (std::size_t position = 0; position < checkedIndexes.size(); ++position) {
        const int row = checkedIndexes[position];
        const QMNote &note = arrayContent()[std::size_t(row)];
        std::optional<QByteArray> file;
        while (files && !(file = files->take(std::chrono::milliseconds(10)))) {
            pacer.tick();
        }
        if (!note.textFailure().isEmpty()) {
            run.addUnreadableNote(note.textFailure());
        } else {
            run.addNote(note.title(), file ? *file : note.note(), keepDates() ? note.lastChange() : std::nullopt,
                        format.folderFor(note.notebook()));
        }
        if (run.isStopped()) {
            break;
        }
        pacer.tick();
    }
    run.finish();
    scrollRowToVisible(currentRow);
    files.reset();
    links.reset();
    giveBackFreeMemory();
    QString pageFailure;
    if (indexPage && !indexPage->isEmpty() && !run.isStopped()) {
        // Made beside the window, which meanwhile serves its events.
        std::future<QByteArray> index = std::async(std::launch::async, [&indexPage] { return indexPage->page(); });
        while (index.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) {
            pacer.tick();
        }
        const QMExportRun::Result page = run.exportPage(format.indexName() + format.extension(), index.get());
        if (page.outcome == QMExportRun::Failed) {
            pageFailure = QMLocalization::localizedString(
                              QT_TRANSLATE_NOOP("Quillmere", "The index %1 could not be written: %2"))
                              .arg(page.fileName, page.reason);
        }
        giveBackFreeMemory();
    }

    QMFileExistsAlertController::finalClose();
    setTableViewEnabled(true);
    m_reportedDirectory = destinationDirectory();
    showExportReport(run);
    if (!pageFailure.isEmpty()) {
        setExportReport(m_exportReport + QLatin1Char(' ') + pageFailure, true);
    }
}

QByteArray QMAppDelegate::markdownFile(const QMExportFormat &format, const QMExportLinkTargets &links,
                                       const QMMarkdownWriter::LinkTarget &linkTarget, const std::vector<int> &rows,
                                       std::size_t position) const
{
    const QMNote &note = arrayContent()[std::size_t(rows[position])];
    if (!note.textFailure().isEmpty()) {
        return {};
    }
    return format.bytes({note.title(), note.note(), note.markup().get(), note.notebook(),
                         links.fileName(qsizetype(position))},
                        linkTarget);
}

void QMAppDelegate::showExportResult(int row, const QMExportRun::Result &result)
{
    switch (result.outcome) {
    case QMExportRun::Exported:
        bindingArray().setChecked(row, false);
        setStatusForRowIdx(row, QMNoteStatusSuccess, result.nameChanged ? result.fileName : QString());
        break;
    case QMExportRun::Skipped:
        setStatusForRowIdx(row, QMNoteStatusSkipped);
        break;
    case QMExportRun::Aborted:
        setStatusForRowIdx(row, QMNoteStatusAborted);
        return;
    case QMExportRun::Unreadable:
        setStatusForRowIdx(row, QMNoteStatusFailed,
                           QMLocalization::localizedString(QMExportRun::unreadableReason).arg(result.reason));
        break;
    case QMExportRun::Failed:
        // Stays ticked, so that the next export tries again.
        setStatusForRowIdx(row, QMNoteStatusFailed, result.reason);
        break;
    case QMExportRun::NotReached:
        return;
    }
    // The bar counts the notes the run is done with.
    setCurProgress(curProgress() + 1.0);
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
