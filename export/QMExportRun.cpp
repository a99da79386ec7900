// SPDX-License-Identifier: MIT
#include "QMExportRun.h"

#include "QMLog.h"

#include <QFile>

#include <cerrno>

namespace {

// How long the run waits for its writers at a time before `whileWaiting` has its turn.
constexpr std::chrono::milliseconds waitStep{10};

} // namespace

QMExportRun::QMExportRun(const QString &folder, qsizetype noteCount, Question ask, Done done,
                         std::function<void()> whileWaiting)
    : m_names(folder, noteCount)
    , m_writer(folder)
    , m_ask(std::move(ask))
    , m_done(std::move(done))
    , m_whileWaiting(std::move(whileWaiting))
    , m_noteCount(noteCount)
{
    if (noteCount > 0) {
        m_writer.removeLeftovers();
    }
}

void QMExportRun::applyAnswer(QMFileExistsResult answer)
{
    switch (answer) {
    case QMFileExistsSkipThis:
        m_overwriteExisting = false;
        m_askUser = true;
        break;
    case QMFileExistsSkipAll:
        m_overwriteExisting = false;
        m_askUser = false;
        break;
    case QMFileExistsOverwriteThis:
        m_overwriteExisting = true;
        m_askUser = true;
        break;
    case QMFileExistsOverwriteAll:
        m_overwriteExisting = true;
        m_askUser = false;
        break;
    default: // QMFileExistsAbort, and any answer without a meaning of its own
        m_abortExport = true;
        break;
    }
}

void QMExportRun::addNote(const QString &title, const QByteArray &text, QMNoteFileWriter::ModificationTime modified)
{
    const qsizetype index = m_added++;
    const std::optional<QMExportNames::Target> target = m_names.settleTarget(title);
    if (!target) {
        QMLog::line(QStringLiteral("Error - could not get unique filename from title \"%1\" - aborting").arg(title));
        ++m_failed;
        m_outOfNames = true;
        m_notes.push_back(Note{index, QMGroupCommit::New, {}, {}, {}, {}, {}, Result{NoFreeName, {}, {}}});
        giveResults();
        return;
    }
    // Once an answer holds for all, a taken name needs no question, and the writers settle it.
    const QMGroupCommit::Kind kind = m_askUser           ? QMGroupCommit::New
                                   : m_overwriteExisting ? QMGroupCommit::NewOrReplacement
                                                         : QMGroupCommit::NewOrNothing;
    if (!m_commit) {
        m_commit.emplace(m_writer);
    }
    while (m_commit->isFull()) {
        serve(waitStep);
    }
    const QByteArray name = QFile::encodeName(target->fileName);
    m_notes.push_back(Note{index, kind, target->fileName, target->path, name, text, modified, {}});
    m_committing.push_back(&m_notes.back());
    m_commit->add(kind, name, text, modified);
    serve(std::chrono::milliseconds(0));
}

void QMExportRun::finish()
{
    if (m_commit) {
        m_commit->endBatch();
    }
    while (!m_notes.empty()) {
        serve(waitStep);
    }
}

void QMExportRun::serve(std::chrono::milliseconds wait)
{
    if (m_commit) {
        for (const QMGroupCommit::Outcome &outcome : m_commit->takeOutcomes(wait)) {
            Note *note = m_committing.front();
            m_committing.pop_front();
            settle(*note, outcome);
        }
    }
    giveResults();
    if (wait.count() > 0 && m_whileWaiting) {
        m_whileWaiting();
    }
}

void QMExportRun::settle(Note &note, const QMGroupCommit::Outcome &outcome)
{
    if (outcome.error == ECANCELED) {
        note.result = Result{NotReached, note.fileName, {}};
    } else if (outcome.error == 0) {
        ++m_written;
        note.result = Result{Exported, note.fileName, {}};
    } else if (outcome.error != EEXIST) {
        note.result = failure(note, outcome.error);
    } else if (note.kind == QMGroupCommit::New) {
        settleExisting(note);
    } else if (note.kind == QMGroupCommit::NewOrReplacement) {
        // Taken between its write and its name: replaced in turn with the notes after it.
        resubmitAsReplacement(note);
        return;
    } else {
        ++m_skipped;
        note.result = Result{Skipped, note.fileName, {}};
    }
    // The text is in its file or never will be; the note keeps its own.
    note.text = QByteArray();
}

void QMExportRun::settleExisting(Note &note)
{
    if (m_askUser) {
        // The notes before it show their results while the question waits.
        giveResults();
        applyAnswer(m_ask(note.path));
    }
    if (m_abortExport) {
        note.result = Result{Aborted, note.fileName, {}};
        m_commit->discardUncommitted();
        return;
    }
    if (!m_overwriteExisting) {
        ++m_skipped;
        note.result = Result{Skipped, note.fileName, {}};
        m_commit->resume();
        return;
    }
    if (!m_askUser) {
        // No more questions can come, so the replacement takes its turn with the notes after it.
        resubmitAsReplacement(note);
        m_commit->resume();
        return;
    }
    // Replaced on its own, durably, before the next question can abort what waits.
    QMNoteFileWriter::Pending file;
    int error = m_writer.writeReplacement(&file, note.name, note.text, note.modified);
    if (!error) {
        error = m_writer.syncData({&file});
    }
    if (!error) {
        error = m_writer.giveName(&file);
    }
    if (error) {
        m_writer.discard(&file);
        note.result = failure(note, error);
    } else {
        m_writer.syncFolder();
        ++m_written;
        note.result = Result{Exported, note.fileName, {}};
    }
    m_commit->resume();
}

void QMExportRun::resubmitAsReplacement(Note &note)
{
    note.kind = QMGroupCommit::Replacement;
    m_committing.push_back(&note);
    m_commit->add(QMGroupCommit::Replacement, note.name, note.text, note.modified);
}

QMExportRun::Result QMExportRun::failure(const Note &note, int error)
{
    const QString reason = QMNoteFileWriter::errorString(error);
    QMLog::line(QStringLiteral("Error - could not write \"%1\" - %2").arg(note.path, reason));
    ++m_failed;
    return Result{Failed, note.fileName, reason};
}

void QMExportRun::giveResults()
{
    while (!m_notes.empty() && m_notes.front().result) {
        const Note note = std::move(m_notes.front());
        m_notes.pop_front();
        m_done(note.index, *note.result);
    }
}
