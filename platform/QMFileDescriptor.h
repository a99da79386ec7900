// SPDX-License-Identifier: MIT
#pragma once

#include <QtGlobal>

#ifdef Q_OS_UNIX
#include <dirent.h>
#include <sys/types.h>

#include <utility>

// An open file or folder of the system's, closed when its owner lets go of it: it moves, and is
// never copied, so that each descriptor is closed exactly once.
class QMFileDescriptor
{
public:
    QMFileDescriptor() = default;
    QMFileDescriptor(QMFileDescriptor &&other) noexcept
        : m_fd(std::exchange(other.m_fd, -1))
    { }
    QMFileDescriptor &operator=(QMFileDescriptor &&other) noexcept;
    ~QMFileDescriptor();
    Q_DISABLE_COPY(QMFileDescriptor)

    // Opens `path`, again where a signal interrupted the open; invalid, with errno set, when it fails.
    static QMFileDescriptor open(const char *path, int flags);
    // The same for `name` below the open folder `folder`.
    static QMFileDescriptor openAt(const QMFileDescriptor &folder, const char *name, int flags, mode_t mode = 0);

    bool isValid() const { return m_fd >= 0; }
    int get() const { return m_fd; }
    // Closes it now: 0, or the error that the close reported (a write that failed late); an
    // interrupted close has closed the descriptor all the same.
    int close();

private:
    friend class QMFolderListing;

    explicit QMFileDescriptor(int fd)
        : m_fd(fd)
    { }
    // Lets go of the descriptor without closing it, to whatever closes it from now on.
    int release() { return std::exchange(m_fd, -1); }

    int m_fd = -1;
};

// The entries of an open folder, listed through a descriptor of the listing's own, so that the
// folder's descriptor stays as it is and can go on opening the entries.
class QMFolderListing
{
public:
    explicit QMFolderListing(const QMFileDescriptor &folder);
    ~QMFolderListing();
    Q_DISABLE_COPY_MOVE(QMFolderListing)

    // False, with errno set, when the folder cannot be listed.
    bool isValid() const { return m_folder != nullptr; }
    // The next entry, "." and ".." among them; nullptr after the last.
    const dirent *next();

private:
    DIR *m_folder = nullptr;
};
#endif
