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
// their titles into one destination folder. Where a file exists at a name, the run puts the
// question to whoever started it (the window asks the user, the command line answers once for
// all) until an answer for all makes further questions needless. Nothing carries over to the
// next run.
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
    };

    // Why a NoFreeName note failed; a translation key, shown as it is on the command line.
    static constexpr const char *noFreeNameReason = QT_TRANSLATE_NOOP("Quillmere", "no free file name for this title");

    struct Result
    {
        Outcome outcome;
        // The name in the folder, after its notebook's folder where it has one ("Book/T.md");
        // empty for NoFreeName.
        QString fileName;
        // For Failed: the system's reason.
        QString reason;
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
    void applyAnswer(QMFileExistsResult answer);

    // A folder of notes inside the destination.
    struct Subfolder
    {
        QMExportNames names;
        QMNoteFileWriter writer;
    };

    QMExportNames m_names;
    QMNoteFileWriter m_writer;
    QString m_folder;
    QString m_extension;
    QHash<QString, std::shared_ptr<Subfolder>> m_subfolders;
    Question m_ask;
    qsizetype m_noteCount;
    bool m_askUser = true;
    bool m_overwriteExisting = false;
    bool m_abortExport = false;
    bool m_outOfNames = false;
    qsizetype m_written = 0;
    qsizetype m_skipped = 0;
    qsizetype m_failed = 0;
};
