// SPDX-License-Identifier: MIT
#include "QMExportRun.h"

#include "QMLog.h"

#include <QFile>

#include <cerrno>

QMExportRun::QMExportRun(const QString &folder, qsizetype noteCount, Question ask, const QString &extension)
    : m_names(folder, noteCount, extension)
    , m_writer(folder)
    , m_folder(folder)
    , m_extension(extension)
    , m_ask(std::move(ask))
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

QMExportRun::Result QMExportRun::exportNote(const QString &title, const QByteArray &text,
                                            QMNoteFileWriter::ModificationTime modified, const QString &folder)
{
    QMExportNames *names = &m_names;
    QMNoteFileWriter *writer = &m_writer;
    QString prefix;
    if (!folder.isEmpty()) {
        std::shared_ptr<Subfolder> &subfolder = m_subfolders[folder];
        if (!subfolder) {
            subfolder.reset(new Subfolder{QMExportNames(m_folder + QLatin1Char('/') + folder, 0, m_extension),
                                          QMNoteFileWriter(m_writer, QFile::encodeName(folder))});
            subfolder->writer.removeLeftovers();
        }
        names = &subfolder->names;
        writer = &subfolder->writer;
        prefix = folder + QLatin1Char('/');
    }
    const std::optional<QMExportNames::Target> target = names->settleTarget(title);
    if (!target) {
        QMLog::line(QStringLiteral("Error - could not get unique filename from title \"%1\" - aborting").arg(title));
        ++m_failed;
        m_outOfNames = true;
        return {NoFreeName, {}, {}};
    }
    const QByteArray name = QFile::encodeName(target->fileName);

    // Whether the target exists is what the exclusive create answers: there is no earlier look
    // that could be out of date by the time of the write.
    int error = writer->create(name, text, modified);
    if (error == EEXIST) {
        if (m_askUser) {
            applyAnswer(m_ask(target->path));
        }
        if (m_abortExport) {
            return {Aborted, prefix + target->fileName, {}};
        }
        if (!m_overwriteExisting) {
            ++m_skipped;
            return {Skipped, prefix + target->fileName, {}};
        }
        error = writer->replace(name, text, modified);
    }
    if (error != 0) {
        const QString reason = QMNoteFileWriter::errorString(error);
        QMLog::line(QStringLiteral("Error - could not write \"%1\" - %2").arg(target->path, reason));
        ++m_failed;
        return {Failed, prefix + target->fileName, reason};
    }
    ++m_written;
    return {Exported, prefix + target->fileName, {}};
}
