// SPDX-License-Identifier: MIT
#include "QMNoteFolder.h"

#ifdef Q_OS_UNIX
#include <QFile>

#include <cerrno>
#include <fcntl.h>

// Turns a relative folder path into an open descriptor, walking one name at a time from the source
// folder or from the last folder reached. The source folder is opened by the first call that needs
// it, and tried again after a failure. The pointer returned is to a member, so a later call may
// make it stand for another folder.
const QMFileDescriptor *QMNoteFolder::folder(QByteArrayView relative)
{
    if (!m_source.isValid()) {
        // The source folder itself may be reached through links, as the scan reaches it.
        m_source = QMFileDescriptor::open(QFile::encodeName(m_path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (!m_source.isValid()) {
            return nullptr;
        }
    }
    if (relative.isEmpty()) {
        return &m_source;
    }
    if (m_lastFolder.isValid() && relative == m_lastFolderPath) {
        return &m_lastFolder;
    }
    const QMFileDescriptor *start = &m_source;
    QByteArrayView rest = relative;
    // The "/" check keeps whole names apart: after "a/b", a request for "a/b/c" opens only "c",
    // while "a/bc" starts from the source folder.
    if (m_lastFolder.isValid() && relative.size() > m_lastFolderPath.size() && relative.startsWith(m_lastFolderPath)
        && relative[m_lastFolderPath.size()] == '/') {
        start = &m_lastFolder;
        rest = relative.sliced(m_lastFolderPath.size() + 1);
    }
    QMFileDescriptor opened;
    while (!rest.isEmpty()) {
        const qsizetype slash = rest.indexOf('/');
        const QByteArray name = (slash < 0 ? rest : rest.first(slash)).toByteArray();
        rest = slash < 0 ? QByteArrayView() : rest.sliced(slash + 1);
        // Not through a link: the scan lists no folder behind one.
        opened = QMFileDescriptor::openAt(opened.isValid() ? opened : *start, name.constData(),
                                          O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (!opened.isValid()) {
            return nullptr;
        }
    }
    if (!opened.isValid()) {
        return start; // `relative` ended in "/"
    }
    // Kept only once the whole path is open, so a failed walk leaves the earlier folder and its
    // path matching.
    m_lastFolder = std::move(opened);
    m_lastFolderPath = relative.toByteArray();
    return &m_lastFolder;
}
#endif
