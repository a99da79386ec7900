// SPDX-License-Identifier: MIT
#pragma once

#include "QMExportNames.h"
#include "QMFileExistsResult.h"
#include "QMNoteFileWriter.h"

#include <QByteArray>
#include <QString>

#include <QHash>

#include <functional>
#include <memory>

// One export run: the notes, in the order they are given, written as text files named after
// their titles into one destination folder. Where a file that was there before the run exists at
// a name, the run puts the question to whoever started it (the window asks the user, the command
// line answers once for all) until an answer for all makes further questions needless. Where the
// destination takes a name for one of the run's own files (a file system that folds case or
// normalises names), the name counts as used and the next one is taken, unasked. A name refused
// for its characters is tried once more with those replaced. A full destination stops the run.
// Nothing carries over to the next run.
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

    // With notes to write, first removes what an interrupted earlier run left in the folder. The
    // files get `extension` (ASCII, its dot included).
    QMExportRun(const QString &folder, qsizetype noteCount, Question ask,
                const QString &extension = QStringLiteral(".txt"));

    // The steps for the run's next note; its file gets `modified` as its modification time, or
    // the time of the write for none. A note with a `folder` goes into that folder of the
    // destination (made when missing), and is numbered among that folder's notes only. Once
    // isStopped(), no more notes are to be given.
    Result exportNote(const QString &title, const QByteArray &text, QMNoteFileWriter::ModificationTime modified,
                      const QString &folder = {});
    // The run's next note, whose text the reader could not get (`readFailure` says why): it
    // fails, and nothing is written or touched for it.
    Result exportUnreadableNote(const QString &readFailure);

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
    };

    void applyAnswer(QMFileExistsResult answer);
    // The folder of that name inside the destination, made and opened at its first note.
    Folder &subfolder(const QString &name);
    // Whether the entry at `name` in `folder`, which the create found taken, is one that was there
    // before the run rather than one of the run's own files under a name the destination folds.
    bool isExisting(const Folder &folder, const QByteArray &name) const;

    Folder m_top;
    QString m_folder;
    QString m_extension;
    QHash<QString, std::shared_ptr<Folder>> m_subfolders;
    Question m_ask;
    qsizetype m_noteCount;
    bool m_askUser = true;
    bool m_overwriteExisting = false;
    bool m_abortExport = false;
    bool m_destinationFull = false;
    QSet<QMNoteFileWriter::FileId> m_made;
    qsizetype m_written = 0;
    qsizetype m_skipped = 0;
    qsizetype m_failed = 0;
};
