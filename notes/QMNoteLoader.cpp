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
#include <future>
#include <mutex>
#include <thread>
#include <vector>

namespace {

constexpr qsizetype notesAheadPerWorker = 64;

// The note in memory of the calling thread's own. What a worker allocates comes from its own
// pool of the allocator, which a list made of many workers' notes would leave scattered and
// partly unused once the list goes; copied here, the list lies where reading on this thread
// would have put it, and each worker's memory serves its next notes.
QString keptHere(const QString &text)
{
    return text.isEmpty() ? QString() : QString(text.constData(), text.size());
}

QMNoteFileReader::Note keptHere(QMNoteFileReader::Note &&read)
{
    QMNoteFileReader::Note note = std::move(read);
    note.title = keptHere(note.title);
    note.text = QByteArray(note.text.constData(), note.text.size());
    note.notebook = keptHere(note.notebook);
    note.logLine = keptHere(note.logLine);
    if (note.markup) {
        note.markup = note.markup->copied();
    }
    return note;
}

} // namespace

QMNoteLoader::QMNoteLoader(QMNoteFileReader::Text text, int workers)
    : m_text(text)
    , m_workers(workers > 0 ? workers : QThread::idealThreadCount())
{ }

QList<QByteArray> QMNoteLoader::noteFiles(const QString &sourceFolder, const Wait &wait)
{
    std::future<QList<QByteArray>> listing
        = std::async(std::launch::async, [&sourceFolder] { return QMSourceEnumerator::noteFiles(sourceFolder); });
    while (listing.wait_for(std::chrono::milliseconds(waitIntervalMs)) != std::future_status::ready) {
        wait();
    }
    return listing.get();
}

void QMNoteLoader::load(const QString &sourceFolder, const QList<QByteArray> &entries, const Take &take,
                        const Wait &wait, const Prepare &prepare) const
{
    const qsizetype count = entries.size();
    if (count == 0) {
        return;
    }

    const qsizetype workers = std::min<qsizetype>(m_workers, count);
    // The workers read at most this many notes ahead of the one the caller takes, so that a
    // caller slower than them does not gather a second copy of the list meanwhile.
    const qsizetype ahead = notesAheadPerWorker * workers;
    // A worker held back waits until the caller has made this much room again: waking a thread
    // costs more than taking a note, so it is done once for many notes.
    const qsizetype wakeEvery = std::max<qsizetype>(1, ahead / 4);

    // Note i lies in place i % ahead from its reading until its turn comes, then it is moved on.
    struct Place
    {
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

    const auto work = [&] {
        // The folders this worker opened are closed when it ends.
        QMNoteFolder source(sourceFolder);
        for (;;) {
            const qsizetype index = next++;
            if (index >= count) {
                return;
            }
            if (index >= taken.load() + ahead) {
                std::unique_lock lock(mutex);
                ++heldBack;
                roomMade.wait(lock, [&] { return index < taken.load() + ahead; });
                --heldBack;
            }
            Place &place = places[std::size_t(index % ahead)];
            place.note = QMNoteFileReader::read(source, entries.at(index), m_text);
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

    std::vector<std::jthread> pool;
    pool.reserve(std::size_t(workers));
    for (qsizetype i = 0; i < workers; ++i) {
        pool.emplace_back(work);
    }
    for (qsizetype index = 0; index < count; ++index) {
        Place &place = places[std::size_t(index % ahead)];
        if (!place.ready.load()) {
            // Whoever is held back may be the one to read this note.
            wakeHeldBack();
            std::unique_lock lock(mutex);
            awaited.store(index);
            while (!place.ready.load()) {
                if (awaitedIsReady.wait_for(lock, std::chrono::milliseconds(waitIntervalMs)) == std::cv_status::timeout
                    && wait) {
                    lock.unlock();
                    wait();
                    lock.lock();
                }
            }
            awaited.store(-1);
        }
        QMNoteFileReader::Note note = std::move(place.note);
        place.ready.store(false);
        taken.store(index + 1);
        if ((index + 1) % wakeEvery == 0) {
            wakeHeldBack();
        }
        take(index, keptHere(std::move(note)));
    }
    // The workers are done once the last note has been taken; the pool joins them here.
}
