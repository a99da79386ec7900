// SPDX-License-Identifier: MIT
#include "QMFileContents.h"

#include <QFile>
#include <QScopeGuard>

#include <algorithm>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace QMFileContents {

#ifdef Q_OS_UNIX

namespace {

// Room for all but the largest notes.
constexpr qsizetype initialRoom = 16384;

// Room for a large regular file's whole contents and the read that finds its end, so that it
// is not moved from room to room as it grows; -1 for anything but a regular file.
qsizetype sizeHint(int fd)
{
    struct stat status {};
    return ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) ? qsizetype(status.st_size) + 1 : -1;
}

} // namespace

std::optional<QByteArray> read(const QString &path)
{
    const QByteArray nativePath = QFile::encodeName(path);
    int fd = -1;
    do {
        // Non-blocking, so that a named pipe gives what it has (most likely nothing) at once
        // instead of holding the load until something writes to it.
        fd = ::open(nativePath.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        return std::nullopt;
    }
    const auto closeFile = qScopeGuard([fd] { ::close(fd); });

    // No status query for the size unless the file outgrows the first room, which most note
    // files fit; a folder fails at its first read.
    QByteArray data(initialRoom, Qt::Uninitialized);
    qsizetype filled = 0;
    for (;;) {
        if (filled == data.size()) {
            // Past the first room only a regular file is read on: a device may never end.
            const qsizetype hint = sizeHint(fd);
            if (hint < 0) {
                return std::nullopt;
            }
            data.resize(std::max(data.size() * 2, hint));
        }
        const ssize_t count = ::read(fd, data.data() + filled, std::size_t(data.size() - filled));
        if (count == 0) {
            break;
        }
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            // EAGAIN included: a pipe with a writer that has nothing to say yet.
            return std::nullopt;
        }
        filled += count;
    }
    data.resize(filled);
    return data;
}

#else

std::optional<QByteArray> read(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    return file.readAll();
}

#endif

} // namespace QMFileContents
