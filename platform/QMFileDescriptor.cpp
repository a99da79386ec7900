// SPDX-License-Identifier: MIT
#include "QMFileDescriptor.h"

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

QMFileDescriptor &QMFileDescriptor::operator=(QMFileDescriptor &&other) noexcept
{
    if (this != &other) {
        // Leaves errno to the open that replaces the descriptor, whose error the caller reads.
        const int error = errno;
        close();
        errno = error;
        m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
}

QMFileDescriptor::~QMFileDescriptor()
{
    const int error = errno;
    close();
    errno = error;
}

QMFileDescriptor QMFileDescriptor::open(const char *path, int flags)
{
    int fd;
    do {
        fd = ::open(path, flags);
    } while (fd < 0 && errno == EINTR);
    return QMFileDescriptor(fd);
}

QMFileDescriptor QMFileDescriptor::openAt(const QMFileDescriptor &folder, const char *name, int flags, mode_t mode)
{
    int fd;
    do {
        fd = ::openat(folder.m_fd, name, flags, mode);
    } while (fd < 0 && errno == EINTR);
    return QMFileDescriptor(fd);
}

int QMFileDescriptor::close()
{
    if (m_fd < 0) {
        return 0;
    }
    // Linux closes the descriptor also when the close is interrupted; closing it again could close
    // a descriptor that another thread has opened meanwhile.
    const int closed = ::close(std::exchange(m_fd, -1));
    return closed == 0 || errno == EINTR ? 0 : errno;
}

QMFolderListing::QMFolderListing(const QMFileDescriptor &folder)
{
    QMFileDescriptor listed = QMFileDescriptor::openAt(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listed.isValid()) {
        m_folder = ::fdopendir(listed.get());
        if (m_folder) {
            listed.release();
        }
    }
}

QMFolderListing::~QMFolderListing()
{
    if (m_folder) {
        ::closedir(m_folder);
    }
}

const dirent *QMFolderListing::next()
{
    return m_folder ? ::readdir(m_folder) : nullptr;
}
#endif
