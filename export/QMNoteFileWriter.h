// SPDX-License-Identifier: MIT
#pragma once

#include "QMFileDescriptor.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>

#include <atomic>
#include <optional>
#include <utility>

// Writes note files into one destination folder, always through the folder's own descriptor and
// never through a link, so that nothing outside the folder can be written, whatever lies at a
// name or appears there meanwhile.
//
// A file is written first and named later, so that many can be written (on several threads) and
// made durable by one sync before any of them takes its name:
//
// - A new file is written, where the file system can (Linux: ext4, XFS, Btrfs, tmpfs), into a
//   file without a name, which giveName() links exclusively: anything already at the name (a
//   file, a folder, a named pipe, a link, even a dangling one) answers "exists" and the file is
//   dropped. Elsewhere it is created exclusively at its name and written there.
// - A replacement is written into a file of the writer's own, which giveName() renames over the
//   name, so the old file stays intact until the new one is complete. Where the name holds a
//   regular file of exactly the same bytes already (an export made again), that file stays and
//   only gets its date: freeing it for an identical copy would cost ext4 twice what writing does.
//   No other file is ever read.
//
// The writer's own files carry a temporary name (".quillmere-partial-" and twelve letters and
// digits, which no note's file name can be: those all end in an extension), and the writer holds
// an advisory lock on each while it lives. removeLeftovers() removes only files of such a name
// that no live writer locks, so neither a running export's files nor the user's own go.
//
// A file written with a modification time gets it on its own descriptor before it is synced and
// named, so that no name is looked up for it again.
//
// Results are 0 for success or the system's error number (EEXIST: something is at the name);
// errorString() gives the system's text for it.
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

    // A note's file between its write and its name: open, its text in it.
    struct Pending
    {
#ifdef Q_OS_UNIX
        QMFileDescriptor fd;
#endif
        // The file written, once it is.
        FileId made;
        // The name it is to take.
        QByteArray name;
        // A replacement's name of the writer's own, once it has one.
        QByteArray temporary;
        bool replacing = false;
        // Created at its name, where the file system has no files without one.
        bool atName = false;
        // A replacement that found its bytes at its name: the file there is kept, and `fd` is it.
        bool kept = false;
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

    // Both may be called on any thread. On failure nothing is left of the file.
    // A new file `name` holding exactly `bytes`, last modified at `modified`. Where it is written
    // without a name, an entry at `name` answers "exists" only when giveName() links it.
    int writeNew(Pending *file, const QByteArray &name, const QByteArray &bytes, ModificationTime modified);
    // A file holding exactly `bytes`, last modified at `modified`, to take the place of whatever
    // entry is at `name` (or none), with the old file's permission bits when it was a regular file;
    // the old file itself when it holds exactly `bytes`. A folder at the name is left alone (EISDIR).
    int writeReplacement(Pending *file, const QByteArray &name, const QByteArray &bytes, ModificationTime modified);

    // Makes the data of every file written so far in the folder's file system durable; `files`
    // are the ones that count, synced one by one where the system has no sync of a whole file system.
    int syncData(const QList<Pending *> &files);
    // Whether syncData() makes the names given in the folder before it durable too, as one sync of
    // the whole file system does; else syncFolder() does that.
    bool syncsNames() const;
    // Gives a written file its name and closes it; on failure the file stays as it was, for discard().
    int giveName(Pending *file);
    // Closes a file that is not to be named and removes what it left in the folder.
    void discard(Pending *file);
    // So that a power cut cannot undo the names given. The files are named whatever this answers.
    void syncFolder();

    // The file the entry at `name` is (not a link's target); none when nothing is there, or where
    // the system does not tell.
    std::optional<FileId> entryAt(const QByteArray &name) const;
    // Removes the writer's temporary files that no live writer holds (what an interrupted run
    // left), and answers what else the folder holds.
    Entries removeLeftovers();

    // Whether new files are written without a name (and so can be written in any order and
    // named in the notes' order); false where they are created at their names.
    bool hasUnnamedFiles() const;

    static QString errorString(int error);

private:
#ifdef Q_OS_UNIX
    // A new locked temporary file, its name in `name`; invalid with errno set on failure.
    QMFileDescriptor createTemporary(QByteArray *name);
    // A new file without a name; invalid with errno set, EOPNOTSUPP when there is none to be had.
    QMFileDescriptor createUnnamed();
    // Links an unnamed file at `name`, exclusively.
    int linkUnnamed(const QMFileDescriptor &file, const QByteArray &name);

    QMFileDescriptor m_folder;
    int m_openError = 0;
    // Until the file system or the system says it has none; the threads that write share it.
    std::atomic<bool> m_unnamedFiles = true;
    // Until the system refuses a link by the descriptor alone.
    std::atomic<bool> m_linksByDescriptor = true;
    // Until the system says it cannot sync a whole file system.
    std::atomic<bool> m_syncsFileSystem = true;
#else
    QString m_folderPath;
#endif
};
