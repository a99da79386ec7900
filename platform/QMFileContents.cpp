// SPDX-License-Identifier: MIT
#include "QMFileContents.h"

#include <QFile>
#include <QScopeGuard>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace QMFileContents {

#ifdef Q_OS_UNIX

namespace {

// Room for all but the largest notes.
constexpr qsizetype initialRoom = 16384;

} // namespace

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

    // No status query for the size: most note files fit the first room, larger ones get more as
    // they fill it, and a folder fails at its first read.
    QByteArray data(initialRoom, Qt::Uninitialized);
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
