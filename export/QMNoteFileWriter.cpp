// SPDX-License-Identifier: MIT
#include "QMNoteFileWriter.h"

#include <QDir>
#include <QFile>

#include <cerrno>

#ifdef Q_OS_UNIX

#include <QRandomGenerator>

#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The writer's temporary files are hidden, and named so that no exported note and no file of
// the user's can be taken for one: the prefix, then randomSuffixLength letters and digits.
constexpr char temporaryPrefix[] = ".quillmere-partial-";
constexpr std::size_t temporaryPrefixLength = sizeof(temporaryPrefix) - 1;
constexpr int randomSuffixLength = 12;
// Another writer holding every name tried is past any real chance.
constexpr int temporaryNameAttempts = 100;

// Never follows a link, and "exists" for anything at the name.
constexpr int exclusiveCreateFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
constexpr mode_t newFileMode = 0666; // less the umask, as for any new file

bool isTemporaryName(const char *name)
{
    return std::strncmp(name, temporaryPrefix, temporaryPrefixLength) == 0
        && std::strlen(name) == temporaryPrefixLength + randomSuffixLength;
}

int openExclusively(int folder, const char *name)
{
    int fd = -1;
    do {
        fd = ::openat(folder, name, exclusiveCreateFlags, newFileMode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

int writeAll(int fd, const QByteArray &bytes)
{
    const char *data = bytes.constData();
    std::size_t left = std::size_t(bytes.size());
    while (left > 0) {
        const ssize_t count = ::write(fd, data, left);
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        if (count == 0) {
            return EIO;
        }
        data += count;
        left -= std::size_t(count);
    }
    return 0;
}

int setModificationTime(int fd, QMNoteFileWriter::ModificationTime modified)
{
    if (!modified) {
        return 0;
    }
    constexpr qint64 nanosecondsPerSecond = 1'000'000'000;
    // Rounded down, so that the nanoseconds stay within a second before 1970 too.
    qint64 seconds = *modified / nanosecondsPerSecond;
    qint64 nanoseconds = *modified % nanosecondsPerSecond;
    if (nanoseconds < 0) {
        --seconds;
        nanoseconds += nanosecondsPerSecond;
    }
    const struct timespec times[2] = {{0, UTIME_OMIT}, {time_t(seconds), long(nanoseconds)}};
    return ::futimens(fd, times) == 0 ? 0 : errno;
}

// The text, then its date: what a new file holds before it is closed.
int fill(int fd, const QByteArray &bytes, QMNoteFileWriter::ModificationTime modified)
{
    const int error = writeAll(fd, bytes);
    return error ? error : setModificationTime(fd, modified);
}

QMNoteFileWriter::FileId fileOf(const struct stat &status)
{
    return {quint64(status.st_dev), quint64(status.st_ino)};
}

// The file behind `fd`, which has a name once linked.
int identify(int fd, QMNoteFileWriter::FileId *made)
{
    struct stat status
    {
    };
    if (::fstat(fd, &status) != 0) {
        return errno;
    }
    *made = fileOf(status);
    return 0;
}

// A file system may report a failed write only here (network file systems do).
int closeFile(int fd)
{
    return ::close(fd) == 0 || errno == EINTR ? 0 : errno;
}

} // namespace

QMNoteFileWriter::QMNoteFileWriter(const QString &folder)
{
    m_folder = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    m_openError = m_folder < 0 ? errno : 0;
}

QMNoteFileWriter::QMNoteFileWriter(const QMNoteFileWriter &parent, const QByteArray &name)
{
    if (parent.m_folder < 0) {
        m_openError = parent.m_openError;
        return;
    }
    if (::mkdirat(parent.m_folder, name.constData(), 0777) != 0 && errno != EEXIST) {
        m_openError = errno;
        return;
    }
    m_folder = ::openat(parent.m_folder, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    m_openError = m_folder < 0 ? errno : 0;
}

QMNoteFileWriter::~QMNoteFileWriter()
{
    if (m_folder >= 0) {
        ::close(m_folder);
    }
}

int QMNoteFileWriter::create(const QByteArray &name, const QByteArray &bytes, ModificationTime modified, FileId *made)
{
    if (m_folder < 0) {
        return m_openError;
    }
#ifdef O_TMPFILE
    if (m_unnamedFiles) {
        // Only the entry itself is looked at, as the exclusive create would: whatever is there
        // answers "exists" before any text is written.
        struct stat entry
        {
        };
        if (::fstatat(m_folder, name.constData(), &entry, AT_SYMLINK_NOFOLLOW) == 0) {
            return EEXIST;
        }
        int fd = -1;
        do {
            fd = ::openat(m_folder, ".", O_WRONLY | O_TMPFILE | O_CLOEXEC, newFileMode);
        } while (fd < 0 && errno == EINTR);
        if (fd >= 0) {
            const int error = createUnnamedThenLink(fd, name, bytes, modified, made);
            // Unless the file could not be given its name that way.
            if (m_unnamedFiles) {
                return error;
            }
        } else if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL) {
            // This file system (or system) has no unnamed files.
            m_unnamedFiles = false;
        } else {
            return errno;
        }
    }
#endif
    return createAtName(name, bytes, modified, made);
}

#ifdef O_TMPFILE
int QMNoteFileWriter::createUnnamedThenLink(int fd, const QByteArray &name, const QByteArray &bytes,
                                            ModificationTime modified, FileId *made)
{
    int error = fill(fd, bytes, modified);
    if (!error) {
        error = identify(fd, made);
    }
    if (!error) {
        // The name is taken only now, and exclusively: linkat() never replaces an entry, nor
        // follows a link at the new name.
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
        if (::linkat(AT_FDCWD, self.constData(), m_folder, name.constData(), AT_SYMLINK_FOLLOW) != 0) {
            error = errno;
            // No /proc, or a file system that makes unnamed files but links none: the caller
            // writes the file at its name instead, which reports its own failure if there is one.
            if ((error == ENOENT && ::access("/proc/self/fd", F_OK) != 0) || error == EPERM || error == EOPNOTSUPP) {
                m_unnamedFiles = false;
            }
        }
    }
    const int closeError = closeFile(fd);
    if (!error && closeError) {
        // This create gave the file its name, so nothing of the user's goes with it.
        ::unlinkat(m_folder, name.constData(), 0);
        error = closeError;
    }
    return error;
}
#endif

int QMNoteFileWriter::createAtName(const QByteArray &name, const QByteArray &bytes, ModificationTime modified,
                                   FileId *made)
{
    const int fd = openExclusively(m_folder, name.constData());
    if (fd < 0) {
        return errno;
    }
    int writeError = fill(fd, bytes, modified);
    if (!writeError) {
        writeError = identify(fd, made);
    }
    const int closeError = closeFile(fd);
    const int error = writeError ? writeError : closeError;
    if (error) {
        // This create made the file, so nothing of the user's goes with it.
        ::unlinkat(m_folder, name.constData(), 0);
    }
    return error;
}

int QMNoteFileWriter::replace(const QByteArray &name, const QByteArray &bytes, ModificationTime modified, FileId *made)
{
    if (m_folder < 0) {
        return m_openError;
    }
    // Only the entry itself is looked at: a link's target is none of the folder's business.
    struct stat old
    {
    };
    const bool hadEntry = ::fstatat(m_folder, name.constData(), &old, AT_SYMLINK_NOFOLLOW) == 0;
    if (hadEntry && S_ISDIR(old.st_mode)) {
        return EISDIR;
    }
    const bool keepMode = hadEntry && S_ISREG(old.st_mode);

    QByteArray temporary;
    const int fd = createTemporary(&temporary);
    if (fd < 0) {
        return errno;
    }
    int error = writeAll(fd, bytes);
    if (!error && keepMode && ::fchmod(fd, old.st_mode & 0777) != 0) {
        error = errno;
    }
    if (!error) {
        error = setModificationTime(fd, modified);
    }
    if (!error) {
        error = identify(fd, made);
    }
    // The new content is on disk before its name replaces the old file's.
    if (!error && ::fsync(fd) != 0) {
        error = errno;
    }
    const int closeError = closeFile(fd);
    if (!error) {
        error = closeError;
    }
    if (!error && ::renameat(m_folder, temporary.constData(), m_folder, name.constData()) != 0) {
        error = errno;
    }
    if (error) {
        ::unlinkat(m_folder, temporary.constData(), 0);
        return error;
    }
    // So that a crash now cannot undo the rename. The new file is in place whatever this
    // answers, so the note counts as written.
    ::fsync(m_folder);
    return 0;
}

int QMNoteFileWriter::createTemporary(QByteArray *name)
{
    static constexpr char letters[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    for (int attempt = 0; attempt < temporaryNameAttempts; ++attempt) {
        *name = QByteArray(temporaryPrefix);
        for (int i = 0; i < randomSuffixLength; ++i) {
            name->append(letters[QRandomGenerator::global()->bounded(int(sizeof(letters) - 1))]);
        }
        const int fd = openExclusively(m_folder, name->constData());
        if (fd >= 0 || errno != EEXIST) {
            return fd;
        }
    }
    errno = EEXIST;
    return -1;
}

std::optional<QMNoteFileWriter::FileId> QMNoteFileWriter::entryAt(const QByteArray &name) const
{
    struct stat status
    {
    };
    if (m_folder < 0 || ::fstatat(m_folder, name.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
        return std::nullopt;
    }
    return fileOf(status);
}

QMNoteFileWriter::Entries QMNoteFileWriter::removeLeftovers()
{
    Entries entries;
    struct stat folder
    {
    };
    if (m_folder < 0 || ::fstat(m_folder, &folder) != 0) {
        return entries;
    }
    // The listing gets a descriptor of its own: closedir() closes it.
    const int listed = ::openat(m_folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR *dir = listed < 0 ? nullptr : ::fdopendir(listed);
    if (!dir) {
        if (listed >= 0) {
            ::close(listed);
        }
        return entries;
    }
    while (const dirent *entry = ::readdir(dir)) {
        if (!isTemporaryName(entry->d_name)) {
            // The listing's inode numbers, which spare a look at each entry.
            entries.names.insert(QByteArray(entry->d_name));
            entries.files.insert({quint64(folder.st_dev), quint64(entry->d_ino)});
            continue;
        }
        bool regular = entry->d_type == DT_REG;
        if (entry->d_type == DT_UNKNOWN) {
            struct stat status
            {
            };
            regular = ::fstatat(m_folder, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(status.st_mode);
        }
        if (regular) {
            ::unlinkat(m_folder, entry->d_name, 0);
        }
    }
    ::closedir(dir);
    return entries;
}

#else // no descriptors of the Unix kind: Qt's own exclusive create and safe save, which name no reason

#include <QDateTime>
#include <QSaveFile>

QMNoteFileWriter::QMNoteFileWriter(const QString &folder)
    : m_folderPath(folder + QLatin1Char('/'))
{ }

QMNoteFileWriter::QMNoteFileWriter(const QMNoteFileWriter &parent, const QByteArray &name)
    : m_folderPath(parent.m_folderPath + QFile::decodeName(name) + QLatin1Char('/'))
{
    QDir().mkdir(m_folderPath);
}

QMNoteFileWriter::~QMNoteFileWriter() = default;

namespace {

bool setModificationTime(QFileDevice &file, QMNoteFileWriter::ModificationTime modified)
{
    return !modified
        || file.setFileTime(QDateTime::fromMSecsSinceEpoch(*modified / 1'000'000, Qt::UTC),
                            QFileDevice::FileModificationTime);
}

} // namespace

int QMNoteFileWriter::create(const QByteArray &name, const QByteArray &bytes, ModificationTime modified, FileId *)
{
    QFile file(m_folderPath + QFile::decodeName(name));
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        return file.exists() ? EEXIST : EIO;
    }
    if (file.write(bytes) != bytes.size() || !file.flush() || !setModificationTime(file, modified)) {
        file.close();
        file.remove();
        return EIO;
    }
    return 0;
}

int QMNoteFileWriter::replace(const QByteArray &name, const QByteArray &bytes, ModificationTime modified, FileId *)
{
    QSaveFile file(m_folderPath + QFile::decodeName(name));
    const bool written = file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush()
                      && setModificationTime(file, modified) && file.commit();
    return written ? 0 : EIO;
}

std::optional<QMNoteFileWriter::FileId> QMNoteFileWriter::entryAt(const QByteArray &) const
{
    return std::nullopt;
}

QMNoteFileWriter::Entries QMNoteFileWriter::removeLeftovers()
{
    return {};
}

#endif

QString QMNoteFileWriter::errorString(int error)
{
    return qt_error_string(error);
}
