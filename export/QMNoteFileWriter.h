// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QSet>
#include <QString>

#include <optional>
#include <utility>

// Writes note files into one destination folder, always through the folder's own descriptor and
// never through a link, so that nothing outside the folder can be written, whatever lies at a
// name or appears there meanwhile.
//
// A new file is created exclusively: anything already at the name (a file, a folder, a named
// pipe, a link, even a dangling one) makes the create answer "exists" and nothing is written.
// Where the file system can (Linux: ext4, XFS, Btrfs, tmpfs), the text is written into a file
// without a name that takes its name only once it is complete, so that an export killed halfway
// leaves no file with part of a note under the note's name (which a later export would skip as
// already there); elsewhere the file is created at its name and written there.
// An existing entry is replaced whole: the text goes to a temporary file of the writer's own in
// the folder, which is synced and then renamed over the name, so the old file stays intact until
// the new one is complete, and is never read. A temporary file left by a crash is recognised by
// its name and removed by removeLeftovers().
//
// A file written with a modification time gets it on its own descriptor before it is closed, and
// before a replacing file takes the name, so that no name is looked up for it again.
//
// Results are 0 for success or the system's error number (EEXIST from create: something is at
// the name); errorString() gives the system's text for it.
class QMNoteFileWriter
{
public:
    // Nanoseconds since 1970-01-01 00:00 UTC; none leaves the time of the write.
    using ModificationTime = std::optional<qint64>;
    // A file as the system knows it, whatever names lead to it: its device and inode numbers.
    using FileId = std::pair<quint64, quint64>;

    // What the folder holds before a run writes to it.
    struct Entries
    {
        QSet<QByteArray> names;
        QSet<FileId> files;
    };

    // Opens the folder at `folder` for the writer's lifetime; when that fails, every write
    // reports the reason.
    explicit QMNoteFileWriter(const QString &folder);
    // Makes the folder `name` inside the folder of `parent` where it is missing, and opens it the
    // same way (never through a link); when that fails, every write reports the reason.
    QMNoteFileWriter(const QMNoteFileWriter &parent, const QByteArray &name);
    ~QMNoteFileWriter();
    QMNoteFileWriter(const QMNoteFileWriter &) = delete;
    QMNoteFileWriter &operator=(const QMNoteFileWriter &) = delete;

    // Creates the file `name` in the folder holding exactly `bytes`, last modified at `modified`,
    // and on success sets `*made` to the file it made. On a failure after the create, the
    // incomplete file is removed again.
    int create(const QByteArray &name, const QByteArray &bytes, ModificationTime modified, FileId *made);
    // Puts a file holding exactly `bytes`, last modified at `modified`, at `name` in place of
    // whatever entry is there (or none), with the old file's permission bits when it was a regular
    // file, and on success sets `*made` to it. A folder at the name is left alone (EISDIR).
    int replace(const QByteArray &name, const QByteArray &bytes, ModificationTime modified, FileId *made);
    // The file the entry at `name` is (not a link's target); none when nothing is there, or where
    // the system does not tell.
    std::optional<FileId> entryAt(const QByteArray &name) const;
    // Removes the regular files that an interrupted replace() left in the folder, and answers
    // what else it holds.
    Entries removeLeftovers();

    static QString errorString(int error);

private:
#ifdef Q_OS_UNIX
    // The descriptor of a new temporary file, its name in `name`; -1 with errno set on failure.
    int createTemporary(QByteArray *name);
    // The two ways of create(); see above.
    int createUnnamedThenLink(int fd, const QByteArray &name, const QByteArray &bytes, ModificationTime modified,
                              FileId *made);
    int createAtName(const QByteArray &name, const QByteArray &bytes, ModificationTime modified, FileId *made);

    int m_folder = -1;
    int m_openError = 0;
    bool m_unnamedFiles = true; // until the file system or the system says it has none
#else
    QString m_folderPath;
#endif
};
