// SPDX-License-Identifier: MIT
#pragma once

#include "QMExportNames.h"
#include "QMFileExistsResult.h"
#include "QMGroupCommit.h"
#include "QMNoteFileWriter.h"

#include <QByteArray>
#include <QSet>
#include <QString>

#include <QHash>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

// One export run: the notes, in the order they are given, written as text files named after
// their titles into one destination folder. Where a file that was there before the run exists at
// a name, the run puts the question to whoever started it (the window asks the user, the command
// line answers once for all) until an answer for all makes further questions needless. Where the
// destination takes a name for one of the run's own files (a file system that folds case or
// normalises names), the name counts as used and the next one is taken, unasked. A name refused
// for its characters is tried once more with those replaced. A full destination stops the run.
// Nothing carries over to the next run.
//
// The files are written on writer threads and committed in groups (QMGroupCommit); the names,
// the questions and every note's result stay in the order of the notes, on the thread that drives
// the run. A note's result comes once its file has its name, durably; before a question is put,
// the notes before it are committed and their results given.
class QMExportRun
{
public:
    enum Outcome {
        Exported,
        Skipped,
        Failed,
        // The note's text could not be read, so nothing was written. Shown with unreadableReason.
        Unreadable,
        // The answer was Abort; the run stops.
        Aborted,
        // Given before the run stopped, and dropped unwritten when it did.
        NotReached,
    };

    // Why an Unreadable note failed, "%1" the reader's reason; a translation key, shown as it is
    // on the command line.
    static constexpr const char *unreadableReason
        = QT_TRANSLATE_NOOP("Quillmere", "the note file could not be read: %1");

    struct Result
    {
        Outcome outcome;
        // The name in the folder, after its notebook's folder where it has one ("Book/T.md");
        // empty for Unreadable.
        QString fileName;
        // For Failed: the system's reason; for Unreadable: the reader's.
        QString reason;
        // The destination made the name differ from the title's: it refused the title's
        // characters, or took the name for one of the run's earlier files.
        bool nameChanged = false;
    };

    // Asked with the existing file's full path.
    using Question = std::function<QMFileExistsResult(const QString &path)>;
    // The result of the run's note number `index` (from 0, in the order given).
    using Done = std::function<void(qsizetype index, const Result &result)>;

    // With notes to write, first removes what an interrupted earlier run left in the folder. The
    // files get `extension` (ASCII, its dot included). `whileWaiting` is called every few
    // milliseconds while the run waits for its writers.
    QMExportRun(const QString &folder, qsizetype noteCount, Question ask, Done done,
                const QString &extension = QStringLiteral(".txt"), std::function<void()> whileWaiting = {});

    // Gives every question of the run the answer `skipOrOverwriteAll` (QMFileExistsSkipAll or
    // QMFileExistsOverwriteAll) before any is put, so that the writers can apply it from the first
    // note on.
    void answerAllBeforehand(QMFileExistsResult skipOrOverwriteAll) { applyAnswer(skipOrOverwriteAll); }
    // Gives the run its next note; its file gets `modified` as its modification time, or the time
    // of the write for none. A note with a `folder` goes into that folder of the destination (made
    // when missing), and is numbered among that folder's notes only. Results of earlier notes may
    // come meanwhile. Once isStopped(), no more notes are to be given.
    void addNote(const QString &title, const QByteArray &text, QMNoteFileWriter::ModificationTime modified,
                 const QString &folder = {});
    // Gives the run its next note, whose text the reader could not get (`readFailure` says why):
    // it fails, and nothing is written or touched for it.
    void addUnreadableNote(const QString &readFailure);
    // Waits until every note given has its result.
    void finish();
    // A page of the run's own (the index) at `fileName` in the destination, after finish(): it
    // counts as no note, and a file that was there before the run is asked about as a note's is.
    // It has its name durably when this returns. Its name is to be kept from the notes' names with
    // reserveName().
    Result exportPage(const QString &fileName, const QByteArray &bytes);
    // Keeps `name` (without the extension) from the names of the notes at the top.
    void reserveName(const QString &name) { m_top.names.reserve(name); }

    bool isStopped() const { return m_abortExport || m_destinationFull; }
    bool wasAborted() const { return m_abortExport; }
    // A write found no space (or no quota) left; the run stopped at that note.
    bool foundDestinationFull() const { return m_destinationFull; }
    qsizetype written() const { return m_written; }
    qsizetype skipped() const { return m_skipped; }
    qsizetype failed() const { return m_failed; }
    // The run's notes neither written, skipped nor failed: the one aborted at and those after the
    // note that stopped the run.
    qsizetype notReached() const { return m_noteCount - m_written - m_skipped - m_failed; }

private:
    // A folder the run writes into: the destination, or a folder of notes inside it.
    struct Folder
    {
        QMExportNames names;
        QMNoteFileWriter writer;
        // What was there before the run.
        QMNoteFileWriter::Entries before;
        // "Book/" for a notebook's folder, before its files' names in the results.
        QString prefix;

        QMGroupCommit::Folder forCommit() { return {&writer, &before.names}; }
    };

    struct Note
    {
        qsizetype index = 0;
        Folder *folder = nullptr;
        // The title its name comes from, its characters replaced once the destination refused them.
        QString namedTitle;
        QMExportNames::Target target;
        QByteArray name;
        QByteArray text;
        QMNoteFileWriter::ModificationTime modified;
        QMGroupCommit::Kind kind = QMGroupCommit::New;
        bool portableTried = false;
        bool fullRetried = false;
        bool nameChanged = false;
        std::optional<Result> result;
    };

    // Its name in the results, after its notebook's folder.
    static QString fileName(const Note &note) { return note.folder->prefix + note.target.fileName; }
    void applyAnswer(QMFileExistsResult answer);
    // The folder of that name inside the destination, made and opened at its first note.
    Folder &subfolder(const QString &name);
    // Whether the entry at `name` in `folder`, which the write found taken, is one that was there
    // before the run rather than one of the run's own files under a name the destination folds.
    bool isExisting(const Folder &folder, const QByteArray &name) const;
    // Writes, syncs and names one file at once, durably; 0 or the error, the file dropped.
    int writeAlone(QMNoteFileWriter &writer, bool replacement, const QByteArray &name, const QByteArray &bytes,
                   QMNoteFileWriter::ModificationTime modified, QMNoteFileWriter::FileId *made);
    // Takes the outcomes the commit has ready, waiting up to `wait` for one, and gives the results
    // that are complete.
    void serve(std::chrono::milliseconds wait);
    // Every outcome but success stopped the commit at its note; this decides, and lets it go on
    // unless the run stops.
    void settle(Note &note, const QMGroupCommit::Outcome &outcome);
    void settleExisting(Note &note);
    // Where new files are created at their names, the note is written here and now, so that its
    // name is settled before the next note's: the names the destination refuses or folds move it
    // on at once, as they would in a run of one note at a time. The commit syncs and counts it.
    void writeInOrder(Note &note);
    // Commits what waits and gives the results, before a question.
    void commitWaiting();
    // The notes after it, written at the same time, may have taken the space the note found
    // missing: they are taken back, the note is tried alone once more, and unless the destination
    // is full even then, they are written again after it.
    void retryAlone(Note &note);
    void submit(Note &note, QMGroupCommit::Kind kind);
    // The note under its next name.
    void rename(Note &note, const QString &namedTitle);
    void written(Note &note, const QMNoteFileWriter::FileId &made);
    void fail(Note &note, int error);
    void giveResults();
    // The run's next note, without its result.
    Note &nextNote();
    // The run's next note, its result already known.
    void addSettled(const Result &result);

    Folder m_top;
    QString m_folder;
    QString m_extension;
    QHash<QString, std::shared_ptr<Folder>> m_subfolders;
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
    bool m_destinationFull = false;
    // The notes dropped from the commit are taken back, not given up.
    bool m_takingBack = false;
    QSet<QMNoteFileWriter::FileId> m_made;
    qsizetype m_written = 0;
    qsizetype m_skipped = 0;
    qsizetype m_failed = 0;
};
