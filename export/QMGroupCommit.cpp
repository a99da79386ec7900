// SPDX-License-Identifier: MIT
#include "QMGroupCommit.h"

#include <QThread>

#include <algorithm>
#include <cerrno>

#ifdef Q_OS_UNIX
#include <sys/resource.h>
#endif

namespace {

// On ext4 here: 1,000 files a sync cost a fraction of 256 a sync, and more gained little.
constexpr qsizetype mostNotesPerBatch = 1000;
constexpr qsizetype mostBytesPerBatch = qsizetype(32) << 20;
// So that the rows and the bar move at least this often while notes come slowly.
constexpr std::chrono::milliseconds longestBatch{200};
// Kept free for the rest of the program (Qt, the window system, the reader).
constexpr qsizetype descriptorsForTheRest = 256;
// One batch is named while the next one is synced and the one after it written.
constexpr qsizetype batchesInFlight = 3;
// Idle writers are woken once this many notes wait for them.
constexpr qsizetype wakeWritersEvery = 32;

} // namespace

QMGroupCommit::Bounds QMGroupCommit::defaultBounds()
{
    qsizetype descriptors = 1024;
#ifdef Q_OS_UNIX
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
        descriptors = qsizetype(std::min<rlim_t>(limit.rlim_cur, 1 << 20));
    } else if (limit.rlim_cur == RLIM_INFINITY) {
        descriptors = 1 << 20;
    }
#endif
    const qsizetype notes
        = std::clamp((descriptors - descriptorsForTheRest) / batchesInFlight, qsizetype(1), mostNotesPerBatch);
    return {notes, mostBytesPerBatch, longestBatch};
}

int QMGroupCommit::defaultThreads()
{
    // Unnamed files and their links scaled to 4 threads on ext4 here and hardly further; one
    // core stays for the export's own thread.
    return std::clamp(QThread::idealThreadCount() - 1, 1, 4);
}

void QMGroupCommit::raiseDescriptorLimit()
{
#ifdef Q_OS_UNIX
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
#endif
}

QMGroupCommit::QMGroupCommit(const QMNoteFileWriter &writer)
    : m_bounds(defaultBounds())
{
    // Files created at their names are written by the export's own thread, in order.
    const int threads = writer.hasUnnamedFiles() ? defaultThreads() : 1;
    for (int i = 0; i < threads; ++i) {
        m_writers.emplace_back([this] { writeAll(); });
    }
    m_syncer = std::thread([this] { syncAll(); });
    m_committer = std::thread([this] { commitAll(); });
}

QMGroupCommit::~QMGroupCommit()
{
    discardUncommitted();
    {
        std::unique_lock lock(m_mutex);
        // Every name given is durable before the threads go.
        m_committed.wait(lock, [this] { return m_batches.empty() && m_committedEnd >= m_namedEnd; });
        m_stopping = true;
    }
    m_toWrite.notify_all();
    m_toCommit.notify_all();
    for (std::thread &thread : m_writers) {
        thread.join();
    }
    m_syncer.join();
    m_committer.join();
}

void QMGroupCommit::add(Kind kind, Folder folder, const QByteArray &name, const QByteArray &bytes,
                        QMNoteFileWriter::ModificationTime modified)
{
    enter(Entry{kind, folder, name, bytes, bytes.size(), modified, {}, {}});
}

void QMGroupCommit::addWritten(Folder folder, QMNoteFileWriter::Pending &&file, qsizetype bytes)
{
    const Kind kind = file.replacing ? Replacement : New;
    const QByteArray name = file.name;
    Entry entry{kind, folder, name, {}, bytes, {}, std::move(file), {}};
    entry.prewritten = true;
    enter(std::move(entry));
}

void QMGroupCommit::enter(Entry &&entry)
{
    bool opened = false;
    bool closed = false;
    bool wakeWriters = false;
    {
        const std::lock_guard lock(m_mutex);
        const qsizetype index = m_firstEntry + qsizetype(m_entries.size());
        const qsizetype bytes = entry.size;
        m_entries.push_back(std::move(entry));
        if (m_batches.empty() || m_batches.back().closed) {
            Batch batch;
            batch.first = batch.end = batch.next = index;
            batch.opened = std::chrono::steady_clock::now();
            m_batches.push_back(batch);
            // The committer times a new batch from its first note.
            opened = true;
        }
        Batch &batch = m_batches.back();
        ++batch.end;
        batch.bytes += bytes;
        m_bytesInFlight += bytes;
        batch.closed = batch.end - batch.first >= m_bounds.notes || batch.bytes >= m_bounds.bytes;
        closed = batch.closed;
        // Waking a thread costs more than writing a note: idle writers are woken for a few notes
        // at once, or for the last of a batch.
        wakeWriters = m_idleWriters > 0 && (closed || index + 1 - m_nextToWrite >= wakeWritersEvery);
    }
    if (wakeWriters) {
        m_toWrite.notify_all();
    }
    if (opened || closed) {
        m_toCommit.notify_all();
    }
}

bool QMGroupCommit::isFull() const
{
    // Only the export's thread adds and takes notes, so it may look without the lock.
    return qsizetype(m_entries.size()) >= batchesInFlight * m_bounds.notes
        || m_bytesInFlight >= batchesInFlight * m_bounds.bytes;
}

bool QMGroupCommit::hasOutcomes() const
{
    return m_committedEnd.load() > m_firstEntry;
}

void QMGroupCommit::endBatch()
{
    {
        const std::lock_guard lock(m_mutex);
        if (!m_batches.empty()) {
            m_batches.back().closed = true;
        }
    }
    m_toWrite.notify_all();
    m_toCommit.notify_all();
}

std::vector<QMGroupCommit::Outcome> QMGroupCommit::takeOutcomes(std::chrono::milliseconds wait)
{
    std::vector<Outcome> outcomes;
    std::unique_lock lock(m_mutex);
    m_committed.wait_for(lock, wait, [this] { return !m_entries.empty() && m_entries.front().committed; });
    while (!m_entries.empty() && m_entries.front().committed) {
        outcomes.push_back(m_entries.front().outcome);
        m_bytesInFlight -= m_entries.front().size;
        m_entries.pop_front();
        ++m_firstEntry;
    }
    return outcomes;
}

void QMGroupCommit::resume()
{
    {
        const std::lock_guard lock(m_mutex);
        m_paused = false;
    }
    m_toCommit.notify_all();
}

void QMGroupCommit::discardUncommitted()
{
    {
        const std::lock_guard lock(m_mutex);
        m_discardBelow = m_firstEntry + qsizetype(m_entries.size());
        if (!m_batches.empty()) {
            m_batches.back().closed = true;
        }
        m_paused = false;
    }
    m_toWrite.notify_all();
    m_toCommit.notify_all();
}

void QMGroupCommit::write(Entry &entry)
{
    if (entry.prewritten) {
        return;
    }
    QMNoteFileWriter &writer = *entry.folder.writer;
    int error = 0;
    if (entry.kind == Replacement) {
        error = writer.writeReplacement(&entry.file, entry.name, entry.bytes, entry.modified);
    } else {
        // Only a name the folder held before is looked at before the text is written: a look at
        // a missing name takes the folder's lock, which the committer needs for every name it
        // gives, and the exclusive link answers for an entry that came meanwhile.
        const bool wasThere = entry.folder.namesBefore->contains(entry.name);
        error = wasThere && writer.entryAt(entry.name)
                  ? EEXIST
                  : writer.writeNew(&entry.file, entry.name, entry.bytes, entry.modified);
        // Whatever else took the name (a file of this export under a folded name, one that came
        // meanwhile) is for the export's thread to decide on.
        if (error == EEXIST && entry.kind != New && wasThere) {
            if (entry.kind == NewOrReplacement) {
                error = writer.writeReplacement(&entry.file, entry.name, entry.bytes, entry.modified);
            } else {
                entry.outcome.leftAlone = true;
            }
        }
    }
    entry.outcome.error = error;
    // The text is in the file now; the note keeps its own.
    entry.bytes = QByteArray();
}

void QMGroupCommit::writeAll()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        ++m_idleWriters;
        m_toWrite.wait(lock,
                       [this] { return m_stopping || m_nextToWrite < m_firstEntry + qsizetype(m_entries.size()); });
        --m_idleWriters;
        if (m_stopping) {
            return;
        }
        const qsizetype index = m_nextToWrite++;
        Entry &next = entry(index);
        const bool dropped = index < m_discardBelow;
        lock.unlock();
        if (dropped) {
            next.outcome.error = ECANCELED;
        } else {
            write(next);
        }
        lock.lock();
        next.written = true;
        for (Batch &batch : m_batches) {
            if (index >= batch.first && index < batch.end) {
                // The committer waits for the last of its batch.
                if (++batch.written == batch.end - batch.first && batch.closed) {
                    m_toCommit.notify_all();
                }
                break;
            }
        }
    }
}

void QMGroupCommit::syncAll()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        if (m_stopping) {
            return;
        }
        auto batch = std::find_if(m_batches.begin(), m_batches.end(), [](const Batch &each) { return !each.synced; });
        if (batch != m_batches.end()) {
            const bool started = batch->end > batch->first;
            if (!batch->closed && started && std::chrono::steady_clock::now() >= batch->opened + m_bounds.time) {
                batch->closed = true;
                // Its last notes may wait for more to come before a writer is woken.
                m_toWrite.notify_all();
            }
            if (batch->closed && batch->written == batch->end - batch->first) {
                sync(*batch, lock);
                m_toCommit.notify_all();
                continue;
            }
        }
        // Names given while no batch waits for its sync are synced on their own, so that their
        // outcomes come without waiting for more notes.
        if (m_namedEnd > m_committedEnd) {
            syncNames(lock);
            continue;
        }
        if (batch != m_batches.end() && !batch->closed && batch->end > batch->first) {
            m_toCommit.wait_until(lock, batch->opened + m_bounds.time);
            continue;
        }
        m_toCommit.wait(lock);
    }
}

void QMGroupCommit::sync(Batch &batch, std::unique_lock<std::mutex> &lock)
{
    // Whatever was written and is to keep its name is made durable: one sync for each folder's
    // file system, which also makes the names given before it durable.
    std::vector<std::pair<QMNoteFileWriter *, QList<QMNoteFileWriter::Pending *>>> folders;
    const auto folderOf = [&folders](QMNoteFileWriter *writer) {
        auto folder = std::find_if(folders.begin(), folders.end(),
                                   [writer](const auto &known) { return known.first == writer; });
        return folder != folders.end() ? folder : folders.insert(folders.end(), {writer, {}});
    };
    for (qsizetype index = std::max(batch.first, m_discardBelow); index < batch.end; ++index) {
        Entry &each = entry(index);
        if (each.outcome.error == 0) {
            folderOf(each.folder.writer)->second.append(&each.file);
        }
    }
    std::vector<QMNoteFileWriter *> named;
    named.swap(m_unsyncedFolders);
    for (QMNoteFileWriter *writer : named) {
        folderOf(writer);
    }
    const qsizetype namedEnd = m_namedEnd;
    lock.unlock();

    int syncError = 0;
    for (auto &[writer, files] : folders) {
        if (const int error = writer->syncData(files); error && !syncError) {
            syncError = error;
        }
    }
    for (QMNoteFileWriter *writer : named) {
        if (!writer->syncsNames()) {
            writer->syncFolder();
        }
    }

    lock.lock();
    batch.syncError = syncError;
    batch.synced = true;
    markCommitted(namedEnd);
}

void QMGroupCommit::commitAll()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        if (m_stopping) {
            return;
        }
        if (!m_batches.empty() && m_batches.front().synced && !m_paused) {
            Batch &batch = m_batches.front();
            commit(batch, lock);
            if (batch.next == batch.end) {
                m_batches.pop_front();
            }
            continue;
        }
        m_toCommit.wait(lock);
    }
}

void QMGroupCommit::commit(Batch &batch, std::unique_lock<std::mutex> &lock)
{
    std::vector<Entry *> entries;
    for (qsizetype index = batch.next; index < batch.end; ++index) {
        entries.push_back(&entry(index));
    }
    const qsizetype discardBelow = m_discardBelow;
    const qsizetype first = batch.next;
    const int syncError = batch.syncError;
    lock.unlock();

    std::vector<QMNoteFileWriter *> named;
    std::size_t done = 0;
    bool stopped = false;
    while (done < entries.size() && !stopped) {
        Entry &next = *entries[done];
        Outcome &outcome = next.outcome;
        QMNoteFileWriter &writer = *next.folder.writer;
        if (first + qsizetype(done) < discardBelow) {
            writer.discard(&next.file);
            outcome.error = ECANCELED;
        } else if (outcome.error == 0 && syncError) {
            writer.discard(&next.file);
            outcome.error = syncError;
        } else if (outcome.error == 0) {
            outcome.error = writer.giveName(&next.file);
            if (outcome.error) {
                writer.discard(&next.file);
            } else {
                outcome.made = next.file.made;
                if (std::find(named.begin(), named.end(), &writer) == named.end()) {
                    named.push_back(&writer);
                }
            }
        }
        stopped = outcome.error != 0 && outcome.error != ECANCELED && !outcome.leftAlone;
        ++done;
    }

    lock.lock();
    batch.next = first + qsizetype(done);
    m_namedEnd = batch.next;
    for (QMNoteFileWriter *writer : named) {
        if (std::find(m_unsyncedFolders.begin(), m_unsyncedFolders.end(), writer) == m_unsyncedFolders.end()) {
            m_unsyncedFolders.push_back(writer);
        }
    }
    m_paused = stopped;
    // For the syncer: the next sync makes these names durable.
    m_toCommit.notify_all();
}

void QMGroupCommit::syncNames(std::unique_lock<std::mutex> &lock)
{
    std::vector<QMNoteFileWriter *> folders;
    folders.swap(m_unsyncedFolders);
    const qsizetype namedEnd = m_namedEnd;
    lock.unlock();
    for (QMNoteFileWriter *writer : folders) {
        writer->syncFolder();
    }
    lock.lock();
    markCommitted(namedEnd);
}

void QMGroupCommit::markCommitted(qsizetype end)
{
    for (qsizetype index = m_committedEnd; index < end; ++index) {
        entry(index).committed = true;
    }
    if (end > m_committedEnd) {
        m_committedEnd = end;
    }
    m_committed.notify_all();
}
