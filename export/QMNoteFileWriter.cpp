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
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The writer's temporary files are hidden, and named so that no exported note and hardly any file
// of the user's can be taken for one: the prefix, then randomLength letters and digits and
// checkLength more that follow from them. No note's file name matches, as each ends in an
// extension with its dot.
constexpr char temporaryPrefix[] = ".quillmere-partial-";
constexpr std::size_t temporaryPrefixLength = sizeof(temporaryPrefix) - 1;
constexpr int randomLength = 8;
constexpr int checkLength = 4;
constexpr char letters[] = "0123456789abcdefghijklmnopqrstuvwxyz";
constexpr quint32 letterCount = sizeof(letters) - 1;
// Another writer holding every name tried is past any real chance.
constexpr int temporaryNameAttempts = 100;

// Never follows a link, and "exists" for anything at the name.
constexpr int exclusiveCreateFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
constexpr mode_t newFileMode = 0666; // less the umask, as for any new file

// The letters that follow from a temporary name's random ones (FNV-1a, in base 36).
void appendCheck(QByteArray *name)
{
    quint32 hash = 2166136261u;
    for (qsizetype i = qsizetype(temporaryPrefixLength); i < name->size(); ++i) {
        hash = (hash ^ quint8(name->at(i))) * 16777619u;
    }
    for (int i = 0; i < checkLength; ++i) {
        name->append(letters[hash % letterCount]);
        hash /= letterCount;
    }
}

bool isTemporaryName(const char *name)
{
    if (std::strncmp(name, temporaryPrefix, temporaryPrefixLength) != 0
        || std::strlen(name) != temporaryPrefixLength + randomLength + checkLength) {
        return false;
    }
    for (const char *c = name + temporaryPrefixLength; *c; ++c) {
        if (!std::strchr(letters, *c)) {
            return false;
        }
    }
    QByteArray expected(name, qsizetype(temporaryPrefixLength + randomLength));
    appendCheck(&expected);
    return expected == name;
}

QMFileDescriptor openExclusively(const QMFileDescriptor &folder, const char *name)
{
    return QMFileDescriptor::openAt(folder, name, exclusiveCreateFlags, newFileMode);
}

// Held for the file's life in this process; the system lets it go when the process ends, however.
void lockFile(int fd)
{
    while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
    }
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

struct timespec timeOf(qint64 modified)
{
    constexpr qint64 nanosecondsPerSecond = 1'000'000'000;
    // Rounded down, so that the nanoseconds stay within a second before 1970 too.
    qint64 seconds = modified / nanosecondsPerSecond;
    qint64 nanoseconds = modified % nanosecondsPerSecond;
    if (nanoseconds < 0) {
        --seconds;
        nanoseconds += nanosecondsPerSecond;
    }
    return {time_t(seconds), long(nanoseconds)};
}

int setModificationTime(int fd, QMNoteFileWriter::ModificationTime modified)
{
    if (!modified) {
        return 0;
    }
    const struct timespec times[2] = {{0, UTIME_OMIT}, timeOf(*modified)};
    return ::futimens(fd, times) == 0 ? 0 : errno;
}

// The regular file `old` at `name`, open, where it holds exactly `bytes` and is now dated as a
// file written at `modified` would be; invalid where it is not, or cannot be dated so.
QMFileDescriptor openIdentical(const QMFileDescriptor &folder, const char *name, const struct stat &old,
                               const QByteArray &bytes, QMNoteFileWriter::ModificationTime modified)
{
    // A file of several names stays one of the user's: a replacement gives this name a file of
    // its own, as it would for other bytes.
    if (!S_ISREG(old.st_mode) || old.st_nlink != 1 || old.st_size != bytes.size()) {
        return {};
    }
    // Never through a link, and never waiting for a writer: only the regular file looked at.
    QMFileDescriptor file = QMFileDescriptor::openAt(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (!file.isValid()) {
        return {};
    }
    const int fd = file.get();
    struct stat held
    {
    };
    bool same = ::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && held.st_ino == old.st_ino
             && held.st_dev == old.st_dev && held.st_size == bytes.size();
    if (same) {
        QByteArray content(bytes.size(), Qt::Uninitialized);
        qsizetype done = 0;
        while (same && done < content.size()) {
            const ssize_t count = ::read(fd, content.data() + done, std::size_t(content.size() - done));
            if (count < 0 && errno == EINTR) {
                continue;
            }
            same = count > 0;
            done += count > 0 ? count : 0;
        }
        same = same && content == bytes;
    }
    if (same) {
        // A file written now would be dated now, or at the note's time; a date that is right
        // already is left, so that the file's inode stays clean.
        struct timespec times[2] = {{0, UTIME_OMIT}, {0, UTIME_NOW}};
        if (modified) {
            times[1] = timeOf(*modified);
        }
        const bool dated
            = modified && times[1].tv_sec == held.st_mtim.tv_sec && times[1].tv_nsec == held.st_mtim.tv_nsec;
        same = dated || ::futimens(fd, times) == 0;
    }
    if (!same) {
        return {};
    }
    return file;
}

// The text, then its date: what a file holds before it is synced.
int fill(int fd, const QByteArray &bytes, QMNoteFileWriter::ModificationTime modified)
{
    const int error = writeAll(fd, bytes);
    return error ? error : setModificationTime(fd, modified);
}

QMNoteFileWriter::FileId fileOf(const struct stat &status)
{
    return {quint64(status.st_dev), quint64(status.st_ino)};
}

// The file behind `fd`, which keeps it whatever name it takes.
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

} // namespace

QMNoteFileWriter::QMNoteFileWriter(const QString &folder)
{
    m_folder = QMFileDescriptor::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    m_openError = m_folder.isValid() ? 0 : errno;
    // One unnamed file tells whether the file system makes them.
    if (m_folder.isValid()) {
        createUnnamed();
    }
}

bool QMNoteFileWriter::hasUnnamedFiles() const
{
    return m_unnamedFiles;
}

QMNoteFileWriter::QMNoteFileWriter(const QMNoteFileWriter &parent, const QByteArray &name)
{
    if (!parent.m_folder.isValid()) {
        m_openError = parent.m_openError;
        return;
    }
    const bool made = ::mkdirat(parent.m_folder.get(), name.constData(), 0777) == 0;
    if (!made && errno != EEXIST) {
        m_openError = errno;
        return;
    }
    m_folder
        = QMFileDescriptor::openAt(parent.m_folder, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    m_openError = m_folder.isValid() ? 0 : errno;
    if (made) {
        // The new folder's name is to survive a power cut with the files named in it.
        ::fsync(parent.m_folder.get());
    }
    if (m_folder.isValid()) {
        createUnnamed();
    }
}

QMNoteFileWriter::~QMNoteFileWriter() = default;

QMFileDescriptor QMNoteFileWriter::createUnnamed()
{
#ifdef O_TMPFILE
    if (m_unnamedFiles) {
        QMFileDescriptor file = QMFileDescriptor::openAt(m_folder, ".", O_WRONLY | O_TMPFILE | O_CLOEXEC, newFileMode);
        if (file.isValid()) {
            return file;
        }
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
            return {};
        }
        // This file system (or system) has no unnamed files.
        m_unnamedFiles = false;
    }
#endif
    errno = EOPNOTSUPP;
    return {};
}

int QMNoteFileWriter::writeNew(Pending *file, const QByteArray &name, const QByteArray &bytes,
                               ModificationTime modified)
{
    if (!m_folder.isValid()) {
        return m_openError;
    }
    *file = Pending{};
    file->name = name;
    // The name is not looked at here: the exclusive link (or create) answers "exists" for
    // whatever is there, and a look at a missing name would take the folder's lock that the
    // names given meanwhile need.
    file->fd = createUnnamed();
    if (!file->fd.isValid() && errno == EOPNOTSUPP) {
        file->fd = openExclusively(m_folder, name.constData());
        file->atName = true;
    }
    if (!file->fd.isValid()) {
        return errno;
    }
    int error = fill(file->fd.get(), bytes, modified);
    if (!error) {
        error = identify(file->fd.get(), &file->made);
    }
    if (error) {
        discard(file);
    }
    return error;
}

int QMNoteFileWriter::writeReplacement(Pending *file, const QByteArray &name, const QByteArray &bytes,
                                       ModificationTime modified)
{
    if (!m_folder.isValid()) {
        return m_openError;
    }
    *file = Pending{};
    file->name = name;
    file->replacing = true;
    // Only the entry itself is looked at: a link's target is none of the folder's business.
    struct stat old
    {
    };
    const bool hadEntry = ::fstatat(m_folder.get(), name.constData(), &old, AT_SYMLINK_NOFOLLOW) == 0;
    if (hadEntry && S_ISDIR(old.st_mode)) {
        return EISDIR;
    }
    if (hadEntry) {
        file->fd = openIdentical(m_folder, name.constData(), old, bytes, modified);
        if (file->fd.isValid()) {
            file->kept = true;
            file->made = fileOf(old);
            return 0;
        }
    }
    file->fd = createTemporary(&file->temporary);
    if (!file->fd.isValid()) {
        return errno;
    }
    int error = writeAll(file->fd.get(), bytes);
    if (!error && hadEntry && S_ISREG(old.st_mode) && ::fchmod(file->fd.get(), old.st_mode & 0777) != 0) {
        error = errno;
    }
    if (!error) {
        error = setModificationTime(file->fd.get(), modified);
    }
    if (!error) {
        error = identify(file->fd.get(), &file->made);
    }
    if (error) {
        discard(file);
    }
    return error;
}

int QMNoteFileWriter::syncData(const QList<Pending *> &files)
{
#ifdef Q_OS_LINUX
    // One sync of the whole file system costs a fraction of one per file.
    if (m_syncsFileSystem) {
        if (::syncfs(m_folder.get()) == 0) {
            return 0;
        }
        if (errno != ENOSYS) {
            return errno;
        }
    }
#endif
    m_syncsFileSystem = false;
    for (const Pending *file : files) {
        if (::fsync(file->fd.get()) != 0) {
            return errno;
        }
    }
    return 0;
}

int QMNoteFileWriter::linkUnnamed(const QMFileDescriptor &file, const QByteArray &name)
{
    // linkat() never replaces an entry, nor follows a link at the new name. By the descriptor
    // itself where the system lets this process (as root, or from Linux 6.10 on for a file it
    // opened itself): the way through /proc costs about as much as the link does.
    bool byDescriptorRefused = false;
    if (m_linksByDescriptor) {
        if (::linkat(file.get(), "", m_folder.get(), name.constData(), AT_EMPTY_PATH) == 0) {
            return 0;
        }
        // Without the right to, the system answers as if the file were missing.
        if (errno != ENOENT && errno != EPERM && errno != EINVAL) {
            return errno;
        }
        byDescriptorRefused = true;
    }
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(file.get());
    if (::linkat(AT_FDCWD, self.constData(), m_folder.get(), name.constData(), AT_SYMLINK_FOLLOW) == 0) {
        if (byDescriptorRefused) {
            m_linksByDescriptor = false;
        }
        return 0;
    }
    const int error = errno;
    // No /proc, or a file system that makes unnamed files but links none: the next files are
    // created at their names or as named temporary files instead.
    if ((error == ENOENT && ::access("/proc/self/fd", F_OK) != 0) || error == EPERM || error == EOPNOTSUPP) {
        m_unnamedFiles = false;
    }
    return error;
}

int QMNoteFileWriter::giveName(Pending *file)
{
    if (file->kept) {
        // It has its name already, and was only read and dated.
        file->fd.close();
        return 0;
    }
    int error = 0;
    if (!file->replacing) {
        if (!file->atName) {
            error = linkUnnamed(file->fd, file->name);
        }
    } else if (::renameat(m_folder.get(), file->temporary.constData(), m_folder.get(), file->name.constData()) != 0) {
        error = errno;
    }
    if (error) {
        return error;
    }
    // A file system may report a failed write only here (network file systems do).
    const int closeError = file->fd.close();
    if (closeError) {
        // This writer gave the file its name, so nothing of the user's goes with it.
        ::unlinkat(m_folder.get(), file->name.constData(), 0);
    }
    return closeError;
}

void QMNoteFileWriter::discard(Pending *file)
{
    if (!file->fd.isValid()) {
        return;
    }
    if (file->replacing && !file->temporary.isEmpty()) {
        ::unlinkat(m_folder.get(), file->temporary.constData(), 0);
    } else if (file->atName) {
        // This writer made the file, so nothing of the user's goes with it.
        ::unlinkat(m_folder.get(), file->name.constData(), 0);
    }
    file->fd.close();
}

bool QMNoteFileWriter::syncsNames() const
{
    return m_syncsFileSystem;
}

void QMNoteFileWriter::syncFolder()
{
    if (m_folder.isValid()) {
        ::fsync(m_folder.get());
    }
}

QMFileDescriptor QMNoteFileWriter::createTemporary(QByteArray *name)
{
    for (int attempt = 0; attempt < temporaryNameAttempts; ++attempt) {
        *name = QByteArray(temporaryPrefix);
        for (int i = 0; i < randomLength; ++i) {
            name->append(letters[QRandomGenerator::global()->bounded(letterCount)]);
        }
        appendCheck(name);
        QMFileDescriptor file = openExclusively(m_folder, name->constData());
        if (!file.isValid()) {
            if (errno == EEXIST) {
                continue;
            }
            return file;
        }
        // A clean-up that came between the create and the lock took the file away; it is
        // ours for good once locked with its name still on it.
        lockFile(file.get());
        struct stat status
        {
        };
        if (::fstat(file.get(), &status) == 0 && status.st_nlink > 0) {
            return file;
        }
    }
    errno = EEXIST;
    return {};
}

std::optional<QMNoteFileWriter::FileId> QMNoteFileWriter::entryAt(const QByteArray &name) const
{
    struct stat status
    {
    };
    if (!m_folder.isValid() || ::fstatat(m_folder.get(), name.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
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
    if (!m_folder.isValid() || ::fstat(m_folder.get(), &folder) != 0) {
        return entries;
    }
    QMFolderListing listing(m_folder);
    while (const dirent *entry = listing.next()) {
        if (!isTemporaryName(entry->d_name)) {
            // The listing's inode numbers, which spare a look at each entry.
            entries.names.insert(QByteArray(entry->d_name));
            entries.files.insert({quint64(folder.st_dev), quint64(entry->d_ino)});
            continue;
        }
        if (entry->d_type != DT_REG && entry->d_type != DT_UNKNOWN) {
            continue;
        }
        // Without waiting: a file that a live writer holds is that writer's business.
        const QMFileDescriptor file
            = QMFileDescriptor::openAt(m_folder, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (!file.isValid()) {
            continue;
        }
        const int fd = file.get();
        struct stat held
        {
        };
        struct stat named
        {
        };
        if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0
            && ::fstatat(m_folder.get(), entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == held.st_dev
            && named.st_ino == held.st_ino) {
            // The name cannot move to another file meanwhile: a writer renames its file only
            // while it holds the lock, and never reuses a name.
            ::unlinkat(m_folder.get(), entry->d_name, 0);
        }
    }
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

bool QMNoteFileWriter::hasUnnamedFiles() const
{
    return false;
}

namespace {

bool setModificationTime(QFileDevice &file, QMNoteFileWriter::ModificationTime modified)
{
    return !modified
        || file.setFileTime(QDateTime::fromMSecsSinceEpoch(*modified / 1'000'000, Qt::UTC),
                            QFileDevice::FileModificationTime);
}

} // namespace

int QMNoteFileWriter::writeNew(Pending *file, const QByteArray &name, const QByteArray &bytes,
                               ModificationTime modified)
{
    *file = Pending{};
    file->name = name;
    file->atName = true;
    QFile out(m_folderPath + QFile::decodeName(name));
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        return out.exists() ? EEXIST : EIO;
    }
    if (out.write(bytes) != bytes.size() || !out.flush() || !setModificationTime(out, modified)) {
        out.close();
        out.remove();
        return EIO;
    }
    return 0;
}

int QMNoteFileWriter::writeReplacement(Pending *file, const QByteArray &name, const QByteArray &bytes,
                                       ModificationTime modified)
{
    *file = Pending{};
    file->name = name;
    file->replacing = true;
    file->atName = true;
    QSaveFile out(m_folderPath + QFile::decodeName(name));
    const bool written = out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size() && out.flush()
                      && setModificationTime(out, modified) && out.commit();
    return written ? 0 : EIO;
}

int QMNoteFileWriter::syncData(const QList<Pending *> &)
{
    return 0;
}
bool QMNoteFileWriter::syncsNames() const
{
    return false;
}
int QMNoteFileWriter::giveName(Pending *)
{
    return 0;
}
void QMNoteFileWriter::discard(Pending *) { }
void QMNoteFileWriter::syncFolder() { }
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
