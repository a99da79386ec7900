// SPDX-License-Identifier: MIT
#include "QMExportRun.h"

#include "QMLog.h"

#include <QFile>

#include <cerrno>

QMExportRun::QMExportRun(const QString &folder, qsizetype noteCount, Question ask, const QString &extension)
    : m_names(folder, noteCount, extension)
    , m_writer(folder)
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
                                            QMNoteFileWriter::ModificationTime modified)
{
    const std::optional<QMExportNames::Target> target = m_names.settleTarget(title);
    if (!target) {
        QMLog::line(QStringLiteral("Error - could not get unique filename from title \"%1\" - aborting").arg(title));
        ++m_failed;
        m_outOfNames = true;
        return {NoFreeName, {}, {}};
    }
    const QByteArray name = QFile::encodeName(target->fileName);

    // Whether the target exists is what the exclusive create answers: there is no earlier look
    // that could be out of date by the time of the write.
    int error = m_writer.create(name, text, modified);
    if (error == EEXIST) {
        if (m_askUser) {
            applyAnswer(m_ask(target->path));
        }
        if (m_abortExport) {
            return {Aborted, target->fileName, {}};
        }
        if (!m_overwriteExisting) {
            ++m_skipped;
            return {Skipped, target->fileName, {}};
        }
        error = m_writer.replace(name, text, modified);
    }
    if (error != 0) {
        const QString reason = QMNoteFileWriter::errorString(error);
        QMLog::line(QStringLiteral("Error - could not write \"%1\" - %2").arg(target->path, reason));
        ++m_failed;
        return {Failed, target->fileName, reason};
    }
    ++m_written;
    return {Exported, target->fileName, {}};
}
