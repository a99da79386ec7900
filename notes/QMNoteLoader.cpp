// SPDX-License-Identifier: MIT
#include "QMNoteLoader.h"

#include "QMNoteFolder.h"
#include "QMNoteMarkup.h"
#include "QMSourceEnumerator.h"

#include <QThread>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <latch>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Enough for the notes read while the caller serves the window (up to about 25 ms at a time),
// so that the workers do not wait for it meanwhile. A worker reads a note of a few kilobytes in
// about 20 us: on many cores the workers' share of the bound serves, a few workers get a larger
// one, of about 20 ms of reading each on two cores.
constexpr qsizetype notesAheadPerWorker = 256;
constexpr qsizetype fewestNotesAhead = 2048;

// The workers' threads, kept from one load to the next. A thread allocates from a pool of the
// allocator of its own, where the notes it reads stay as the list holds them; the next load's
// workers are the same threads, so the memory of the notes a reload lets go serves the notes it
// reads. Threads made for each load would take other pools, and the list's memory would grow
// anew beside the old one's.
class WorkerThreads
{
public:
    Q_DISABLE_COPY_MOVE(WorkerThreads)
    WorkerThreads() = default;
    ~WorkerThreads()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_ending = true;
        }
        m_queued.notify_all();
        for (std::thread &thread : m_threads) {
            thread.join();
        }
    }

    // Runs `task` on a thread of its own at once: an idle one, or a new one where all are busy,
    // so that no task waits for another.
    void start(std::function<void()> task)
    {
        const std::lock_guard lock(m_mutex);
        m_tasks.push_back(std::move(task));
        if (m_idle > 0) {
            --m_idle;
            m_queued.notify_one();
        } else {
            m_threads.emplace_back([this] { serve(); });
        }
    }

private:
    void serve()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_queued.wait(lock, [this] { return !m_tasks.empty() || m_ending; });
            if (m_tasks.empty()) {
                return;
            }
            std::function<void()> task = std::move(m_tasks.front());
            m_tasks.pop_front();
            lock.unlock();
            task();
            task = {};
            lock.lock();
            ++m_idle;
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_queued;
    std::deque<std::function<void()>> m_tasks;
    std::vector<std::thread> m_threads;
    int m_idle = 0; // threads waiting for a task that none has been promised to them
    bool m_ending = false;
};

WorkerThreads &workerThreads()
{
    static WorkerThreads threads;
    return threads;
}

// Waits, as it goes, until every task counted in `running` has ended: declared after all they
// use, so that nothing they use goes before them.
struct TasksJoined
{
    std::latch &running;
    ~TasksJoined() { running.wait(); }
};

} // namespace

QMNoteLoader::QMNoteLoader(QMNoteFileReader::Text text, int workers)
    : m_text(text)
    , m_workers(workers > 0 ? workers : QThread::idealThreadCount())
{ }

// Grows while a listing runs; an entry once added never moves, so a worker may hold it.
struct QMNoteLoader::Entries
{
    std::mutex mutex;
    std::condition_variable grown; // for the workers that wait for their entry
    std::deque<QByteArray> found;
    int waiting = 0; // workers asleep until their entry is found
    std::atomic<qsizetype> count{0}; // entries in `found`
    std::atomic<bool> complete = false;
};

void QMNoteLoader::load(const QString &sourceFolder, const QList<QByteArray> &entries, const Take &take,
                        const Wait &wait, const Prepare &prepare) const
{
    Entries given;
    given.found.assign(entries.cbegin(), entries.cend());
    given.count = entries.size();
    given.complete = true;
    run(
        sourceFolder, given,
        [&take](qsizetype index, const QByteArray &, QMNoteFileReader::Note &&note) { take(index, std::move(note)); },
        {}, wait, prepare);
}

void QMNoteLoader::load(const QString &sourceFolder, const TakeListed &take, const Listed &listed,
                        const Wait &wait) const
{
    Entries entries;
    run(sourceFolder, entries, take, listed, wait, {});
}

void QMNoteLoader::run(const QString &sourceFolder, Entries &entries, const TakeListed &take, const Listed &listed,
                       const Wait &wait, const Prepare &prepare) const
{
    if (entries.complete && entries.count == 0) {
        return;
    }

    const qsizetype workers = entries.complete ? std::min<qsizetype>(m_workers, entries.count) : m_workers;
    // The workers read at most this many notes ahead of the one the caller takes, so that a
    // caller slower than them (one that writes each note and lets it go) does not gather the
    // notes meanwhile.
    const qsizetype ahead = std::max(notesAheadPerWorker * workers, fewestNotesAhead);
    // A worker held back waits until the caller has made this much room again: waking a thread
    // costs more than taking a note, so it is done once for many notes.
    const qsizetype wakeEvery = std::max<qsizetype>(1, ahead / 4);

    // Note i lies in place i % ahead from its reading until its turn comes, then it is moved on.
    struct Place
    {
        QByteArray entry;
        QMNoteFileReader::Note note;
        std::atomic<bool> ready = false;
    };
    std::vector<Place> places(static_cast<std::size_t>(ahead));
    std::atomic<qsizetype> next{0}; // the next note a worker takes up
    std::atomic<qsizetype> taken{0}; // notes the caller has taken
    std::atomic<qsizetype> awaited{-1}; // the note the caller sleeps for, or -1
    std::atomic<int> heldBack{0}; // workers asleep until there is room
    // Sleeping and waking go through the mutex, so that no wake-up falls between a thread's
    // last look and its sleep; the note itself passes through its place's flag alone.
    std::mutex mutex;
    std::condition_variable roomMade;
    std::condition_variable awaitedIsReady;

    const auto wakeHeldBack = [&] {
        if (heldBack.load() > 0) {
            const std::lock_guard lock(mutex);
            roomMade.notify_all();
        }
    };

    // The entry at `index` once it is listed; false when the listing ended without it.
    const auto entryAt = [&entries](qsizetype index, QByteArray &entry) {
        std::unique_lock lock(entries.mutex);
        if (index >= entries.count && !entries.complete) {
            ++entries.waiting;
            entries.grown.wait(lock, [&] { return index < entries.count || entries.complete; });
            --entries.waiting;
        }
        if (index >= entries.count) {
            return false;
        }
        entry = entries.found[std::size_t(index)];
        return true;
    };

    const auto work = [&] {
        // The folders this worker opened are closed when it ends.
        QMNoteFolder source(sourceFolder);
        for (;;) {
            const qsizetype index = next++;
            QByteArray entry;
            if (!entryAt(index, entry)) {
                return;
            }
            if (index >= taken.load() + ahead) {
                std::unique_lock lock(mutex);
                ++heldBack;
                roomMade.wait(lock, [&] { return index < taken.load() + ahead; });
                --heldBack;
            }
            Place &place = places[std::size_t(index % ahead)];
            place.note = QMNoteFileReader::read(source, entry, m_text);
            place.entry = std::move(entry);
            if (prepare) {
                prepare(index, place.note);
            }
            place.ready.store(true);
            if (awaited.load() == index) {
                const std::lock_guard lock(mutex);
                awaitedIsReady.notify_one();
            }
        }
    };

    // Lists the notes, unless they were given: each one found is there for the worker that
    // takes it up, and the end wakes whoever waits for a note that was not found.
    const auto list = [&] {
        QMSourceEnumerator::noteFiles(sourceFolder, [&entries](const QByteArray &entry) {
            const std::lock_guard lock(entries.mutex);
            entries.found.push_back(entry);
            ++entries.count;
            if (entries.waiting > 0) {
                entries.grown.notify_all();
            }
        });
        {
            const std::lock_guard lock(entries.mutex);
            entries.complete = true;
            entries.grown.notify_all();
        }
        const std::lock_guard lock(mutex);
        awaitedIsReady.notify_one();
    };

    // The listing on a thread of its own, which holds no notes; the workers on the kept threads,
    // counted down as they end. Declared after all they use, so that they end before it goes.
    std::latch workersRunning(std::ptrdiff_t{workers});
    const TasksJoined workersJoined{workersRunning};
    std::jthread lister;
    if (!entries.complete) {
        lister = std::jthread(list);
    }
    for (qsizetype i = 0; i < workers; ++i) {
        workerThreads().start([&] {
            work();
            workersRunning.count_down();
        });
    }
    bool toldListed = false;
    for (qsizetype index = 0;; ++index) {
        Place &place = places[std::size_t(index % ahead)];
        // Whether the listing has ended without this note.
        const auto beyondTheEnd = [&] { return entries.complete && index >= entries.count; };
        if (!place.ready.load() && !beyondTheEnd()) {
            // Whoever is held back may be the one to read this note.
            wakeHeldBack();
            std::unique_lock lock(mutex);
            awaited.store(index);
            while (!place.ready.load() && !beyondTheEnd()) {
                if (awaitedIsReady.wait_for(lock, std::chrono::milliseconds(waitIntervalMs)) == std::cv_status::timeout
                    && wait) {
                    lock.unlock();
                    wait();
                    lock.lock();
                }
            }
            awaited.store(-1);
        }
        if (!toldListed && entries.complete) {
            toldListed = true;
            if (listed) {
                listed(entries.count);
            }
        }
        if (!place.ready.load()) {
            break;
        }
        QMNoteFileReader::Note note = std::move(place.note);
        const QByteArray entry = std::move(place.entry);
        place.ready.store(false);
        taken.store(index + 1);
        if ((index + 1) % wakeEvery == 0) {
            wakeHeldBack();
        }
        take(index, entry, std::move(note));
    }
    // The workers are done once the last note has been taken; they are waited for here.
}
