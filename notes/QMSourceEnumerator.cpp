// SPDX-License-Identifier: MIT
#include "QMSourceEnumerator.h"

#include <QFile>

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// File names in the file system's own encoding: bytes on Unix, UTF-16 on Windows.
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

} // namespace

QStringList QMSourceEnumerator::entries(const QString &folder)
{
    QStringList entries;
    if (!folder.isEmpty()) {
        listInto(toNative(folder), QString(), entries);
    }
    return entries;
}
