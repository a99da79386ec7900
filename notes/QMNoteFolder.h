// SPDX-License-Identifier: MIT
#pragma once

#include "QMFileDescriptor.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// A source folder that its notes are read from by their relative paths. On Unix it opens the
// source folder once and keeps the folder of the last note open, since a folder's notes come one
// after another in the scan; both close with it. Each loader worker owns one: no thread shares it.
class QMNoteFolder
{
public:
    explicit QMNoteFolder(QString path)
        : m_path(std::move(path))
    { }
    Q_DISABLE_COPY_MOVE(QMNoteFolder)

    const QString &path() const { return m_path; }

#ifdef Q_OS_UNIX
    // The folder `relative` below the source folder ("/" between the names; empty for the source
    // folder itself), opened one name at a time from the nearest folder open here and kept here;
    // nullptr, with errno set, when it cannot be opened.
    const QMFileDescriptor *folder(QByteArrayView relative);
#endif

private:
    QString m_path;
#ifdef Q_OS_UNIX
    QMFileDescriptor m_source;
    QByteArray m_lastFolderPath;
    QMFileDescriptor m_lastFolder;
#endif
};
