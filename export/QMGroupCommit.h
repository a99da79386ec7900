// SPDX-License-Identifier: MIT
#pragma once

#include "QMNoteFileWriter.h"

#include <QByteArray>
#include <QList>
#include <QSet>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

// Writes an export's files on a few threads of its own and makes them durable in groups: the
// files of a batch are written, one sync makes all their data durable, and only then are they
// named, in the order they were added, while the next batch is synced and the one after it
// written. Their names are made durable before their outcomes are given: by the next batch's
// sync where it syncs their whole file system, or by a sync of each folder that got a name where
// no batch is ready to be synced. So a power cut leaves each
// name absent, with its old file, or with its new complete file, and a file that has its name when
// its outcome is taken survives one. A batch ends at a number of notes, of bytes or of
// milliseconds, whichever comes first, and never holds more descriptors than the process may open.
//
// A note that does not get its name (its name taken, its write failed) stops the commit there,
// unless its kind settles that case (an answer for all that the writers can apply themselves):
// the notes before it are named, the ones after wait unnamed until resume(), so that its run can
// decide (put a question, take another name, stop) before any later note is named, and an answer
// can still keep them from being written.
//
// One thread (the export's) adds notes and takes their outcomes.
class QMGroupCommit
{
public:
    // What a note's file is to become.
    enum Kind {
        // A new file.
        New,
        // The replacement of what is at its name.
        Replacement,
        // A new file, or, where an entry that was there before the export has the name, its
        // replacement.
        NewOrReplacement,
        // A new file, or nothing where an entry that was there before the export has the name.
        NewOrNothing,
    };

    struct Outcome
    {
        // 0: the file has its name. EEXIST: the name was taken (by an entry the folder held before
        // the export, found before the write, or by any entry found when the name is given), and
        // nothing is left of the file. ECANCELED: dropped unwritten.
        int error = 0;
        // For EEXIST of a NewOrNothing note: the entry was there before, and the commit went on.
        bool leftAlone = false;
        // For 0: the file it has become.
        QMNoteFileWriter::FileId made;
    };
    // Where a note's file goes: the writer of its folder, and the names that folder held before
    // the export (read on the writer threads, so unchanged while the commit lives).
    struct Folder
    {
        QMNoteFileWriter *writer;
        const QSet<QByteArray> *namesBefore;
    };

    struct Bounds
    {
        qsizetype notes;
        qsizetype bytes;
        std::chrono::milliseconds time;
    };
    // What measured best on ext4, within the descriptors this process may hold.
    static Bounds defaultBounds();
    static int defaultThreads();
    // Raises the soft limit of open descriptors to the hard one, as file tools do, so that batches
    // can be as large as measured best.
    static void raiseDescriptorLimit();

    // `writer`'s folder tells how many threads may write: files created at their names are
    // written in order, by one.
    explicit QMGroupCommit(const QMNoteFileWriter &writer);
    // Discards what is not committed yet; nothing of it gets a name.
    ~QMGroupCommit();
    QMGroupCommit(const QMGroupCommit &) = delete;
    QMGroupCommit &operator=(const QMGroupCommit &) = delete;

    void add(Kind kind, Folder folder, const QByteArray &name, const QByteArray &bytes,
             QMNoteFileWriter::ModificationTime modified);
    // A file its caller has written already (one created at its name, where the file system has
    // no unnamed files, or a replacement), `bytes` long, to be synced and named with the others.
    void addWritten(Folder folder, QMNoteFileWriter::Pending &&file, qsizetype bytes);
    // Whether as many notes are in flight as the bounds allow: take outcomes before adding more.
    bool isFull() const;
    // Whether takeOutcomes() has outcomes ready without waiting.
    bool hasOutcomes() const;
    // Ends the batch being filled, so that it is committed without waiting for more notes.
    void endBatch();
    // The outcomes of the next notes, in the order they were added, as far as they are committed;
    // waits up to `wait` for at least one when none is ready.
    std::vector<Outcome> takeOutcomes(std::chrono::milliseconds wait);
    // Lets a commit stopped at a note without its name go on.
    void resume();
    // Every note added and not yet named is dropped: its outcome is ECANCELED.
    void discardUncommitted();

private:
    struct Entry
    {
        Kind kind;
        Folder folder;
        QByteArray name;
        QByteArray bytes;
        qsizetype size;
        QMNoteFileWriter::ModificationTime modified;
        QMNoteFileWriter::Pending file;
        Outcome outcome;
        bool written = false;
        bool committed = false;
        // Written by the caller; the writers leave it as it is.
        bool prewritten = false;
    };
    // Adds `entry` to the open batch, or to a new one.
    void enter(Entry &&entry);
    struct Batch
    {
        qsizetype first = 0;
        qsizetype end = 0;
        // The first note not named yet.
        qsizetype next = 0;
        qsizetype bytes = 0;
        qsizetype written = 0;
        bool closed = false;
        bool synced = false;
        int syncError = 0;
        std::chrono::steady_clock::time_point opened;
    };

    Entry &entry(qsizetype index) { return m_entries[std::size_t(index - m_firstEntry)]; }
    void write(Entry &entry);
    void writeAll();
    // Syncs each batch once it is written, while the one before it is named.
    void syncAll();
    void commitAll();
    // Makes the batch's files durable with one sync for each folder's file system, which also
    // makes the names given before it durable, where it syncs their whole file system.
    void sync(Batch &batch, std::unique_lock<std::mutex> &lock);
    // Names the synced batch's files from its first one not named yet, in order, up to the end or
    // a note without its name, which stops the commit.
    void commit(Batch &batch, std::unique_lock<std::mutex> &lock);
    // Makes the names given since the last sync durable, and their notes committed.
    void syncNames(std::unique_lock<std::mutex> &lock);
    // The notes before `end` are committed: their outcomes may be taken.
    void markCommitted(qsizetype end);

    const Bounds m_bounds;

    mutable std::mutex m_mutex;
    // Each waits on its own: the writers for notes, the syncer for a complete batch (or its time)
    // or names given, the committer for a synced batch, the export's thread for outcomes.
    std::condition_variable m_toWrite;
    std::condition_variable m_toCommit;
    std::condition_variable m_committed;
    // The notes in flight, from number m_firstEntry on; a deque keeps them in place as it grows.
    std::deque<Entry> m_entries;
    qsizetype m_firstEntry = 0;
    qsizetype m_nextToWrite = 0;
    // Notes below this number are dropped unless named already.
    qsizetype m_discardBelow = 0;
    qsizetype m_bytesInFlight = 0;
    std::deque<Batch> m_batches;
    int m_idleWriters = 0;
    bool m_paused = false;
    bool m_stopping = false;
    std::vector<std::thread> m_writers;
    std::thread m_syncer;
    std::thread m_committer;
    // The number of the first note not committed, for a look without the lock.
    std::atomic<qsizetype> m_committedEnd = 0;
    // The notes below this number have their names; the next sync of m_unsyncedFolders makes
    // the names given since the last one durable.
    qsizetype m_namedEnd = 0;
    std::vector<QMNoteFileWriter *> m_unsyncedFolders;
};
