// SPDX-License-Identifier: MIT
#include "QMSourceEnumerator.h"

#include "QMFileDescriptor.h"

#include <QFile>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>

#include <vector>
#else
#include <filesystem>
#include <system_error>
#endif

namespace {

#ifdef Q_OS_UNIX

// Each folder is read through its descriptor and each entry's type comes with its name, so no
// path is built or taken apart per entry, and names stay the bytes the system gave.

// Folders kept open at once while listing; deeper than that, the oldest are closed and opened
// again from the nearest open one when they are needed.
constexpr int openFolderLimit = 32;

bool isDotOrDotDot(const char *name)
{
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// A folder itself, not a link to one.
bool isFolder(const QMFileDescriptor &folder, const dirent &entry)
{
    if (entry.d_type != DT_UNKNOWN) {
        return entry.d_type == DT_DIR;
    }
    struct stat status
    {
    };
    return ::fstatat(folder.get(), entry.d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(status.st_mode);
}

QMFileDescriptor openSubfolder(const QMFileDescriptor &folder, const char *name)
{
    return QMFileDescriptor::openAt(folder, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

struct Child
{
    QByteArray name;
    bool folder;
};

// One folder on the way down: all its entries, read at once, so that its descriptor can be
// closed while its subfolders are listed and its listing still goes on where it was.
struct Level
{
    QByteArray name; // in its parent
    QByteArray prefix; // its path below the top folder with a "/", empty for the top folder
    QMFileDescriptor fd; // invalid while closed
    std::vector<Child> children;
    std::size_t next = 0;
};

// False when the folder cannot be listed. The entries before its first subfolder go to `found`
// as they are read, since nothing is listed before them; the rest wait in `level` for their turn.
bool readChildren(Level &level, const QMSourceEnumerator::Found &found)
{
    QMFolderListing folder(level.fd);
    if (!folder.isValid()) {
        return false;
    }
    while (const dirent *entry = folder.next()) {
        if (isDotOrDotDot(entry->d_name)) {
            continue;
        }
        const bool subfolder = isFolder(level.fd, *entry);
        if (level.children.empty() && !subfolder) {
            found(level.prefix + entry->d_name);
        } else {
            level.children.push_back({QByteArray(entry->d_name), subfolder});
        }
    }
    return true;
}

class Walk
{
public:
    explicit Walk(const QMSourceEnumerator::Found &found)
        : m_found(found)
    { }

    Q_DISABLE_COPY_MOVE(Walk)

    void run(QMFileDescriptor top)
    {
        if (!enter(std::move(top), QByteArray())) {
            return;
        }
        while (!m_levels.empty()) {
            Level &level = m_levels.back();
            if (level.next == level.children.size()) {
                if (level.fd.isValid()) {
                    --m_open;
                }
                m_levels.pop_back();
                continue;
            }
            // A copy: entering the subfolder below may move the levels.
            const Child child = level.children[level.next++];
            const QByteArray relative = level.prefix + child.name;
            m_found(relative);
            if (!child.folder) {
                continue;
            }
            const QMFileDescriptor *parent = openLevel(m_levels.size() - 1);
            QMFileDescriptor folder = parent ? openSubfolder(*parent, child.name.constData()) : QMFileDescriptor();
            if (folder.isValid()) {
                enter(std::move(folder), child.name, relative + '/');
            }
        }
    }

private:
    // False when the folder cannot be listed.
    bool enter(QMFileDescriptor folder, const QByteArray &name, QByteArray prefix = QByteArray())
    {
        Level level{name, std::move(prefix), std::move(folder), {}, 0};
        if (!readChildren(level, m_found)) {
            return false;
        }
        m_levels.push_back(std::move(level));
        ++m_open;
        // The top folder stays open: every other one is opened again from it at worst.
        for (std::size_t i = 1; m_open > openFolderLimit && i + 1 < m_levels.size(); ++i) {
            if (m_levels[i].fd.isValid()) {
                m_levels[i].fd.close();
                --m_open;
            }
        }
        return true;
    }

    // The descriptor of the folder at `index`, opened again from the nearest open one, one name
    // at a time, when it was closed; nullptr when that fails.
    const QMFileDescriptor *openLevel(std::size_t index)
    {
        if (m_levels[index].fd.isValid()) {
            return &m_levels[index].fd;
        }
        std::size_t open = index;
        while (!m_levels[open].fd.isValid()) {
            --open;
        }
        QMFileDescriptor fd;
        for (std::size_t i = open + 1; i <= index; ++i) {
            fd = openSubfolder(i == open + 1 ? m_levels[open].fd : fd, m_levels[i].name.constData());
            if (!fd.isValid()) {
                return nullptr;
            }
        }
        m_levels[index].fd = std::move(fd);
        ++m_open;
        return &m_levels[index].fd;
    }

    const QMSourceEnumerator::Found &m_found;
    std::vector<Level> m_levels;
    int m_open = 0;
};

#else

namespace fs = std::filesystem;

// Names in UTF-8: the system keeps them as UTF-16 on Windows.
QByteArray fromNative(const fs::path &path)
{
#ifdef Q_OS_WIN
    return QString::fromStdWString(path.native()).toUtf8();
#else
    return QByteArray(path.native().c_str());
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

void listInto(const fs::path &folder, const QByteArray &prefix, const QMSourceEnumerator::Found &found)
{
    std::error_code error;
    fs::directory_iterator it(folder, error);
    for (; !error && it != fs::directory_iterator(); it.increment(error)) {
        const fs::directory_entry &entry = *it;
        const QByteArray relative = prefix + fromNative(entry.path().filename());
        found(relative);
        std::error_code typeError;
        if (entry.is_directory(typeError) && !entry.is_symlink(typeError)) {
            listInto(entry.path(), relative + '/', found);
        }
    }
}

#endif

// Every entry below `folder`, in the listing's order.
void listEntries(const QString &folder, const QMSourceEnumerator::Found &found)
{
    if (folder.isEmpty()) {
        return;
    }
#ifdef Q_OS_UNIX
    QMFileDescriptor top
        = QMFileDescriptor::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (top.isValid()) {
        Walk(found).run(std::move(top));
    }
#else
    listInto(toNative(folder), QByteArray(), found);
#endif
}

bool isNoteFile(const QByteArray &entry)
{
    static constexpr QByteArrayView extension(".note");
    const qsizetype nameStart = entry.lastIndexOf('/') + 1;
    return entry.endsWith(extension) && entry.size() - nameStart > extension.size();
}

} // namespace

QList<QByteArray> QMSourceEnumerator::entries(const QString &folder)
{
    QList<QByteArray> entries;
    listEntries(folder, [&entries](const QByteArray &entry) { entries.append(entry); });
    return entries;
}

QList<QByteArray> QMSourceEnumerator::noteFiles(const QString &folder)
{
    QList<QByteArray> files;
    noteFiles(folder, [&files](const QByteArray &file) { files.append(file); });
    return files;
}

void QMSourceEnumerator::noteFiles(const QString &folder, const Found &found)
{
    listEntries(folder, [&found](const QByteArray &entry) {
        if (isNoteFile(entry)) {
            found(entry);
        }
    });
}
