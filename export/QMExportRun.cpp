// SPDX-License-Identifier: MIT
#include "QMExportRun.h"

#include "QMLog.h"

#include <QFile>

#include <cerrno>

QMExportRun::QMExportRun(const QString &folder, qsizetype noteCount, Question ask, const QString &extension)
    : m_top{QMExportNames(folder, noteCount, extension), QMNoteFileWriter(folder), {}}
    , m_folder(folder)
    , m_extension(extension)
    , m_ask(std::move(ask))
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
                                {}});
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

namespace {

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

QMExportRun::Result QMExportRun::exportNote(const QString &title, const QByteArray &text,
                                            QMNoteFileWriter::ModificationTime modified, const QString &folderName)
{
    Folder &folder = folderName.isEmpty() ? m_top : subfolder(folderName);
    const QString prefix = folderName.isEmpty() ? QString() : folderName + QLatin1Char('/');
    QMExportNames &names = folder.names;
    QMNoteFileWriter &writer = folder.writer;
    QString namedTitle = title;
    QMExportNames::Target target = names.settleTarget(namedTitle);
    QByteArray name = QFile::encodeName(target.fileName);
    QMNoteFileWriter::FileId made;

    // Whether the target exists is what the exclusive create answers: there is no earlier look
    // that could be out of date by the time of the write.
    int error = writer.create(name, text, modified, &made);
    bool nameChanged = false;
    for (bool portableTried = false;;) {
        if (error == EEXIST && !isExisting(folder, name)) {
            target = names.settleTarget(namedTitle);
        } else if (isRefusedName(error) && !portableTried
                   && QMExportNames::withPortableCharacters(namedTitle) != namedTitle) {
            portableTried = true;
            namedTitle = QMExportNames::withPortableCharacters(namedTitle);
            target = names.settleTarget(namedTitle);
        } else {
            break;
        }
        nameChanged = true;
        name = QFile::encodeName(target.fileName);
        error = writer.create(name, text, modified, &made);
    }
    if (error == EEXIST) {
        if (m_askUser) {
            applyAnswer(m_ask(target.path));
        }
        if (m_abortExport) {
            return {Aborted, prefix + target.fileName, {}};
        }
        if (!m_overwriteExisting) {
            ++m_skipped;
            return {Skipped, prefix + target.fileName, {}};
        }
        error = writer.replace(name, text, modified, &made);
    }
    if (error != 0) {
        const QString reason = QMNoteFileWriter::errorString(error);
        ++m_failed;
        if (isFull(error)) {
            // Every later note would fail the same way: one line, and the run stops.
            m_destinationFull = true;
            QMLog::line(QStringLiteral("Error - could not write \"%1\" - %2 - aborting").arg(target.path, reason));
        } else {
            QMLog::line(QStringLiteral("Error - could not write \"%1\" - %2").arg(target.path, reason));
        }
        return {Failed, prefix + target.fileName, reason};
    }
    m_made.insert(made);
    ++m_written;
    return {Exported, prefix + target.fileName, {}, nameChanged};
}

QMExportRun::Result QMExportRun::exportUnreadableNote(const QString &readFailure)
{
    ++m_failed;
    return {Unreadable, {}, readFailure};
}
