// SPDX-License-Identifier: MIT
#pragma once

#include "QMExportNames.h"
#include "QMFileExistsResult.h"
#include "QMGroupCommit.h"
#include "QMNoteFileWriter.h"

#include <QByteArray>
#include <QString>

#include <deque>
#include <functional>
#include <optional>

// One export run: the notes, in the order they are given, written as text files named after
// their titles into one destination folder. Where a file exists at a name, the run puts the
// question to whoever started it (the window asks the user, the command line answers once for
// all) until an answer for all makes further questions needless. Nothing carries over to the
// next run.
//
// The files are written on writer threads and committed in groups (QMGroupCommit); the names,
// the questions and every note's result stay in the order of the notes, on the thread that
// drives the run. A note's result comes once its file has its name, durably; before a question
// is put, the notes before it are committed and their results given.
class QMExportRun
{
public:
    enum Outcome {
        Exported,
        Skipped,
        Failed,
        // The title's name and all its numbered names were taken; the run stops. Shown with
        // noFreeNameReason.
        NoFreeName,
        // The answer was Abort; the run stops.
        Aborted,
        // Given before the run stopped, and dropped unwritten when it did.
        NotReached,
    };

    // Why a NoFreeName note failed; a translation key, shown as it is on the command line.
    static constexpr const char *noFreeNameReason = QT_TRANSLATE_NOOP("Quillmere", "no free file name for this title");

    struct Result
    {
        Outcome outcome;
        // The name in the folder; empty for NoFreeName.
        QString fileName;
        // For Failed: the system's reason.
        QString reason;
    };

    // Asked with the existing file's full path.
    using Question = std::function<QMFileExistsResult(const QString &path)>;
    // The result of the run's note number `index` (from 0, in the order given).
    using Done = std::function<void(qsizetype index, const Result &result)>;

    // With notes to write, first removes what an interrupted earlier run left in the folder.
    // `whileWaiting` is called every few milliseconds while the run waits for its writers.
    QMExportRun(const QString &folder, qsizetype noteCount, Question ask, Done done,
                std::function<void()> whileWaiting = {});

    // Gives the run its next note; its file gets `modified` as its modification time, or the time
    // of the write for none. Results of earlier notes may come meanwhile. Once isStopped(), no
    // more notes are to be given.
    void addNote(const QString &title, const QByteArray &text, QMNoteFileWriter::ModificationTime modified);
    // Waits until every note given has its result.
    void finish();

    bool isStopped() const { return m_abortExport || m_outOfNames; }
    bool wasAborted() const { return m_abortExport; }
    bool ranOutOfNames() const { return m_outOfNames; }
    qsizetype written() const { return m_written; }
    qsizetype skipped() const { return m_skipped; }
    qsizetype failed() const { return m_failed; }
    // The run's notes neither written, skipped nor failed: the one aborted at and those after the
    // note that stopped the run.
    qsizetype notReached() const { return m_noteCount - m_written - m_skipped - m_failed; }

private:
    struct Note
    {
        qsizetype index;
        QMGroupCommit::Kind kind;
        QString fileName;
        QString path;
        QByteArray name;
        QByteArray text;
        QMNoteFileWriter::ModificationTime modified;
        std::optional<Result> result;
    };

    void applyAnswer(QMFileExistsResult answer);
    // Takes the outcomes the commit has ready, waiting up to `wait` for one, and gives the results
    // that are complete.
    void serve(std::chrono::milliseconds wait);
    void settle(Note &note, const QMGroupCommit::Outcome &outcome);
    // The note whose name was taken, and which was to be asked about: everything before it is
    // committed and the commit waits.
    void settleExisting(Note &note);
    void resubmitAsReplacement(Note &note);
    void giveResults();
    Result failure(const Note &note, int error);

    QMExportNames m_names;
    QMNoteFileWriter m_writer;
    std::optional<QMGroupCommit> m_commit;
    Question m_ask;
    Done m_done;
    std::function<void()> m_whileWaiting;
    qsizetype m_noteCount;
    qsizetype m_added = 0;
    // The notes without their result given, in order; a deque keeps them in place.
    std::deque<Note> m_notes;
    // Those of them in the commit, in the order they were added to it.
    std::deque<Note *> m_committing;
    bool m_askUser = true;
    bool m_overwriteExisting = false;
    bool m_abortExport = false;
    bool m_outOfNames = false;
    qsizetype m_written = 0;
    qsizetype m_skipped = 0;
    qsizetype m_failed = 0;
};
