// SPDX-License-Identifier: MIT
#include "QMSourceEnumerator.h"

#include <QFile>

#ifdef Q_OS_UNIX
#include <QScopeGuard>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#else
#include <filesystem>
#include <system_error>
#endif

namespace {

#ifdef Q_OS_UNIX

// Each folder is read through its descriptor and each entry's type comes with its name, so no
// path is built or taken apart per entry: std::filesystem spent more on that than on the read.

bool isDotOrDotDot(const char *name)
{
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// A folder itself, not a link to one.
bool isFolder(int folderFd, const dirent &entry)
{
    if (entry.d_type != DT_UNKNOWN) {
        return entry.d_type == DT_DIR;
    }
    struct stat status {};
    return ::fstatat(folderFd, entry.d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(status.st_mode);
}

// Takes over `folderFd`.
void listInto(int folderFd, const QString &prefix, QStringList &entries)
{
    DIR *folder = ::fdopendir(folderFd);
    if (!folder) {
        ::close(folderFd);
        return;
    }
    const auto closeFolder = qScopeGuard([folder] { ::closedir(folder); });
    while (const dirent *entry = ::readdir(folder)) {
        if (isDotOrDotDot(entry->d_name)) {
            continue;
        }
        const QString relative = prefix + QFile::decodeName(entry->d_name);
        entries.append(relative);
        if (isFolder(folderFd, *entry)) {
            const int subfolderFd = ::openat(folderFd, entry->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (subfolderFd >= 0) {
                listInto(subfolderFd, relative + QLatin1Char('/'), entries);
            }
        }
    }
}

#else

namespace fs = std::filesystem;

// File names in the file system's own encoding: UTF-16 on Windows, bytes elsewhere.
QString fromNative(const fs::path &path)
{
#ifdef Q_OS_WIN
    return QString::fromStdWString(path.native());
#else
    return QFile::decodeName(path.native().c_str());
#endif
}

fs::path toNative(const QString &path)
{
#ifdef Q_OS_WIN
    return fs::path(path.toStdWString());
#else
    return fs::path(QFile::encodeName(path).toStdString());
#endif
}

void listInto(const fs::path &folder, const QString &prefix, QStringList &entries)
{
    std::error_code error;
    fs::directory_iterator it(folder, error);
    for (; !error && it != fs::directory_iterator(); it.increment(error)) {
        const fs::directory_entry &entry = *it;
        const QString relative = prefix + fromNative(entry.path().filename());
        entries.append(relative);
        std::error_code typeError;
        if (entry.is_directory(typeError) && !entry.is_symlink(typeError)) {
            listInto(entry.path(), relative + QLatin1Char('/'), entries);
        }
    }
}

#endif

} // namespace

QStringList QMSourceEnumerator::entries(const QString &folder)
{
    QStringList entries;
    if (folder.isEmpty()) {
        return entries;
    }
#ifdef Q_OS_UNIX
    const int folderFd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd >= 0) {
        listInto(folderFd, QString(), entries);
    }
#else
    listInto(toNative(folder), QString(), entries);
#endif
    return entries;
}
