// SPDX-License-Identifier: MIT
#include "QMFileContents.h"

#include <QFile>
#include <QScopeGuard>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace QMFileContents {

#ifdef Q_OS_UNIX

std::optional<QByteArray> read(const QString &path)
{
    const QByteArray nativePath = QFile::encodeName(path);
    int fd = -1;
    do {
        fd = ::open(nativePath.constData(), O_RDONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        return std::nullopt;
    }
    const auto closeFile = qScopeGuard([fd] { ::close(fd); });

    struct stat status {};
    if (::fstat(fd, &status) != 0 || S_ISDIR(status.st_mode)) {
        return std::nullopt;
    }
    // One byte more than a regular file's size, so that the read that finds its end needs no new
    // room; other files (and one that grows meanwhile) get room as they fill it.
    constexpr qsizetype unknownSizeRoom = 16384;
    QByteArray data(S_ISREG(status.st_mode) ? qsizetype(status.st_size) + 1 : unknownSizeRoom, Qt::Uninitialized);
    qsizetype filled = 0;
    for (;;) {
        if (filled == data.size()) {
            data.resize(data.size() * 2);
        }
        const ssize_t count = ::read(fd, data.data() + filled, std::size_t(data.size() - filled));
        if (count == 0) {
            break;
        }
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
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
