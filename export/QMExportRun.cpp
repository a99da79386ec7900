// SPDX-License-Identifier: MIT
#include "QMExportRun.h"

#include "QMLog.h"

#include <QFile>

#include <cerrno>
#include <future>

namespace {

// How long the run waits for its writers at a time before `whileWaiting` has its turn.
constexpr std::chrono::milliseconds waitStep{10};

// What a destination answers for a name it cannot hold: FAT and NTFS say EINVAL, exFAT through
// FUSE ENOENT, strict encodings EILSEQ.
bool isRefusedName(int error)
{
    return error == EINVAL || error == ENOENT || error == EILSEQ;
}

bool isFull(int error)
{
    return error == ENOSPC || error == EDQUOT;
}

} // namespace

QMExportRun::QMExportRun(const QString &folder, qsizetype noteCount, Question ask, Done done, const QString &extension,
                         std::function<void()> whileWaiting)
    : m_top{QMExportNames(folder, noteCount, extension), QMNoteFileWriter(folder), {}, {}}
    , m_folder(folder)
    , m_extension(extension)
    , m_ask(std::move(ask))
    , m_done(std::move(done))
    , m_whileWaiting(std::move(whileWaiting))
    , m_noteCount(noteCount)
{
    if (noteCount > 0) {
        m_top.before = m_top.writer.removeLeftovers();
    }
}

QMExportRun::Folder &QMExportRun::subfolder(const QString &name)
{
    std::shared_ptr<Folder> &folder = m_subfolders[name];
    if (!folder) {
        folder.reset(new Folder{QMExportNames(m_folder + QLatin1Char('/') + name, 0, m_extension),
                                QMNoteFileWriter(m_top.writer, QFile::encodeName(name)),
                                {},
                                name + QLatin1Char('/')});
        // Before any note of this run is in it, as the destination's own.
        folder->before = folder->writer.removeLeftovers();
    }
    return *folder;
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

bool QMExportRun::isExisting(const Folder &folder, const QByteArray &name) const
{
    const std::optional<QMNoteFileWriter::FileId> entry = folder.writer.entryAt(name);
    if (!entry) {
        // Nothing to tell it by: as any entry in the way, it is asked about.
        return true;
    }
    if (m_made.contains(*entry)) {
        return false;
    }
    // An entry that came meanwhile under a new name is no file of the user's to ask about either;
    // the inode numbers find an earlier entry under a folded name where names alone do not.
    return folder.before.names.contains(name) || folder.before.files.contains(*entry);
}

void QMExportRun::addNote(const QString &title, const QByteArray &text, QMNoteFileWriter::ModificationTime modified,
                          const QString &folderName)
{
    if (!m_commit) {
        // Only what each folder held before the run is looked at by the writers, from their
        // threads; the run's own files are known to this one alone.
        m_commit.emplace(m_top.writer);
    }
    while (m_commit->isFull() && !isStopped()) {
        serve(waitStep);
    }
    if (isStopped()) {
        // Stopped while it waited for room.
        addSettled(Result{NotReached, {}, {}});
        return;
    }
    Folder &folder = folderName.isEmpty() ? m_top : subfolder(folderName);
    Note &note = nextNote();
    // The names are settled here, in the notes' order.
    note.folder = &folder;
    note.namedTitle = title;
    note.target = folder.names.settleTarget(title);
    note.name = QFile::encodeName(note.target.fileName);
    note.text = text;
    note.modified = modified;
    if (!folder.writer.hasUnnamedFiles()) {
        writeInOrder(note);
        return;
    }
    // Once an answer holds for all, the writers apply it to the files that were there before.
    submit(note, m_askUser             ? QMGroupCommit::New
                 : m_overwriteExisting ? QMGroupCommit::NewOrReplacement
                                       : QMGroupCommit::NewOrNothing);
    if (m_commit->hasOutcomes()) {
        serve(std::chrono::milliseconds(0));
    }
}

void QMExportRun::addUnreadableNote(const QString &readFailure)
{
    ++m_failed;
    addSettled(Result{Unreadable, {}, readFailure});
}

QMExportRun::Note &QMExportRun::nextNote()
{
    m_notes.emplace_back();
    m_notes.back().index = m_added++;
    return m_notes.back();
}

void QMExportRun::addSettled(const Result &result)
{
    nextNote().result = result;
    giveResults();
}

void QMExportRun::finish()
{
    while (!m_notes.empty()) {
        // Also the notes written again meanwhile are committed without waiting for more.
        if (m_commit) {
            m_commit->endBatch();
        }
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

void QMExportRun::submit(Note &note, QMGroupCommit::Kind kind)
{
    note.kind = kind;
    m_committing.push_back(&note);
    m_commit->add(kind, note.folder->forCommit(), note.name, note.text, note.modified);
}

void QMExportRun::rename(Note &note, const QString &namedTitle)
{
    note.namedTitle = namedTitle;
    note.target = note.folder->names.settleTarget(namedTitle);
    note.name = QFile::encodeName(note.target.fileName);
    note.nameChanged = true;
}

void QMExportRun::settle(Note &note, const QMGroupCommit::Outcome &outcome)
{
    const int error = outcome.error;
    if (error == 0) {
        written(note, outcome.made);
        return;
    }
    if (error == ECANCELED) {
        if (!m_takingBack) {
            note.result = Result{NotReached, fileName(note), {}};
        }
        return;
    }
    if (outcome.leftAlone) {
        // The commit went on past it.
        ++m_skipped;
        note.result = Result{Skipped, fileName(note), {}};
        return;
    }
    if (isFull(error) && !note.fullRetried) {
        retryAlone(note);
        return;
    }
    // The commit waits at this note until it is settled.
    if (error == EEXIST && !isExisting(*note.folder, note.name)) {
        rename(note, note.namedTitle);
        submit(note, note.kind);
    } else if (error == EEXIST) {
        settleExisting(note);
        if (m_abortExport) {
            return;
        }
    } else if (isRefusedName(error) && !note.portableTried
               && QMExportNames::withPortableCharacters(note.namedTitle) != note.namedTitle) {
        note.portableTried = true;
        rename(note, QMExportNames::withPortableCharacters(note.namedTitle));
        submit(note, note.kind);
    } else {
        fail(note, error);
    }
    if (m_destinationFull) {
        m_commit->discardUncommitted();
    } else {
        m_commit->resume();
    }
}

void QMExportRun::settleExisting(Note &note)
{
    if (m_askUser) {
        // The notes before it show their results while the question waits.
        giveResults();
        applyAnswer(m_ask(note.target.path));
    }
    if (m_abortExport) {
        note.result = Result{Aborted, fileName(note), {}};
        m_commit->discardUncommitted();
        return;
    }
    if (!m_overwriteExisting) {
        ++m_skipped;
        note.result = Result{Skipped, fileName(note), {}};
        return;
    }
    if (!m_askUser) {
        // No more questions can come, so the replacement takes its turn with the notes after it.
        submit(note, QMGroupCommit::Replacement);
        return;
    }
    // Replaced on its own, durably, before the next question can abort what waits.
    QMNoteFileWriter::FileId made;
    if (const int error = writeAlone(note.folder->writer, true, note.name, note.text, note.modified, &made)) {
        fail(note, error);
        return;
    }
    written(note, made);
}

int QMExportRun::writeAlone(QMNoteFileWriter &writer, bool replacement, const QByteArray &name, const QByteArray &bytes,
                            QMNoteFileWriter::ModificationTime modified, QMNoteFileWriter::FileId *made)
{
    QMNoteFileWriter::Pending file;
    int error = replacement ? writer.writeReplacement(&file, name, bytes, modified)
                            : writer.writeNew(&file, name, bytes, modified);
    if (!error) {
        error = writer.syncData({&file});
    }
    if (!error) {
        error = writer.giveName(&file);
    }
    if (error) {
        writer.discard(&file);
        return error;
    }
    writer.syncFolder();
    *made = file.made;
    return 0;
}

void QMExportRun::writeInOrder(Note &note)
{
    QMNoteFileWriter &writer = note.folder->writer;
    QMNoteFileWriter::Pending file;
    int error = writer.writeNew(&file, note.name, note.text, note.modified);
    for (;;) {
        if (error == EEXIST && !isExisting(*note.folder, note.name)) {
            rename(note, note.namedTitle);
        } else if (isRefusedName(error) && !note.portableTried
                   && QMExportNames::withPortableCharacters(note.namedTitle) != note.namedTitle) {
            note.portableTried = true;
            rename(note, QMExportNames::withPortableCharacters(note.namedTitle));
        } else {
            break;
        }
        error = writer.writeNew(&file, note.name, note.text, note.modified);
    }
    if (error == EEXIST) {
        if (m_askUser) {
            commitWaiting();
            applyAnswer(m_ask(note.target.path));
        }
        if (m_abortExport) {
            note.result = Result{Aborted, fileName(note), {}};
            m_commit->discardUncommitted();
            giveResults();
            return;
        }
        if (!m_overwriteExisting) {
            ++m_skipped;
            note.result = Result{Skipped, fileName(note), {}};
            giveResults();
            return;
        }
        error = writer.writeReplacement(&file, note.name, note.text, note.modified);
    }
    if (error) {
        fail(note, error);
        giveResults();
        return;
    }
    if (!file.replacing) {
        // It has its name already, which the next notes must find as the run's own.
        m_made.insert(file.made);
    }
    m_committing.push_back(&note);
    m_commit->addWritten(note.folder->forCommit(), std::move(file), note.text.size());
}

void QMExportRun::retryAlone(Note &note)
{
    note.fullRetried = true;
    const std::vector<Note *> after(m_committing.begin(), m_committing.end());
    m_commit->discardUncommitted();
    m_takingBack = true;
    while (!m_committing.empty()) {
        serve(waitStep);
    }
    m_takingBack = false;

    QMNoteFileWriter::FileId made;
    if (const int error = writeAlone(note.folder->writer, note.kind == QMGroupCommit::Replacement, note.name, note.text,
                                     note.modified, &made)) {
        fail(note, error);
    } else {
        written(note, made);
    }
    for (Note *later : after) {
        if (m_destinationFull) {
            later->result = Result{NotReached, fileName(*later), {}};
        } else {
            submit(*later, later->kind);
        }
    }
}

void QMExportRun::commitWaiting()
{
    m_commit->endBatch();
    while (!m_committing.empty()) {
        serve(waitStep);
    }
    giveResults();
}

void QMExportRun::written(Note &note, const QMNoteFileWriter::FileId &made)
{
    m_made.insert(made);
    ++m_written;
    note.result = Result{Exported, fileName(note), {}, note.nameChanged};
}

void QMExportRun::fail(Note &note, int error)
{
    const QString reason = QMNoteFileWriter::errorString(error);
    ++m_failed;
    if (isFull(error)) {
        // Every later note would fail the same way: one line, and the run stops.
        m_destinationFull = true;
        QMLog::line(QStringLiteral("Error - could not write \"%1\" - %2 - aborting").arg(note.target.path, reason));
    } else {
        QMLog::line(QStringLiteral("Error - could not write \"%1\" - %2").arg(note.target.path, reason));
    }
    note.result = Result{Failed, fileName(note), reason};
}

QMExportRun::Result QMExportRun::exportPage(const QString &fileName, const QByteArray &bytes)
{
    const QString path = m_folder + QLatin1Char('/') + fileName;
    const QByteArray name = QFile::encodeName(fileName);
    QMNoteFileWriter::FileId made;
    // Its syncs take as long as the disk makes them, a tenth of a second on a busy one: they are
    // waited for beside `whileWaiting`, as the notes' are.
    const auto write = [&](bool replacement) {
        std::future<int> written = std::async(std::launch::async, [&] {
            return writeAlone(m_top.writer, replacement, name, bytes, std::nullopt, &made);
        });
        while (written.wait_for(waitStep) != std::future_status::ready) {
            if (m_whileWaiting) {
                m_whileWaiting();
            }
        }
        return written.get();
    };
    int error = write(false);
    if (error == EEXIST) {
        if (m_askUser) {
            applyAnswer(m_ask(path));
        }
        if (m_abortExport) {
            return {Aborted, fileName, {}};
        }
        if (!m_overwriteExisting) {
            return {Skipped, fileName, {}};
        }
        error = write(true);
    }
    if (error != 0) {
        const QString reason = QMNoteFileWriter::errorString(error);
        QMLog::line(QStringLiteral("Error - could not write \"%1\" - %2").arg(path, reason));
        return {Failed, fileName, reason};
    }
    return {Exported, fileName, {}};
}

void QMExportRun::giveResults()
{
    while (!m_notes.empty() && m_notes.front().result) {
        const Note note = std::move(m_notes.front());
        m_notes.pop_front();
        m_done(note.index, *note.result);
    }
}
