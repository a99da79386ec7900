// SPDX-License-Identifier: MIT
#include "QMNoteLoader.h"

#include "QMSourceEnumerator.h"

#include <QThread>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <semaphore>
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
    return note;
}

} // namespace

QMNoteLoader::QMNoteLoader(int workers)
    : m_workers(workers > 0 ? workers : QThread::idealThreadCount())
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
                        const Wait &wait) const
{
    const qsizetype count = entries.size();
    if (count == 0) {
        return;
    }

    const qsizetype workers = std::min<qsizetype>(m_workers, count);
    // The workers read at most this many notes ahead of the one the caller waits for, so that a
    // caller slower than them does not gather a second copy of the list meanwhile.
    const qsizetype ahead = notesAheadPerWorker * workers;
    std::counting_semaphore<> room(std::ptrdiff_t{ahead});
    std::atomic<qsizetype> next{0};

    // Note i lies in place i % ahead from its reading until its turn comes, then it is moved on.
    struct Place
    {
        QMNoteFileReader::Note note;
        bool ready = false;
    };
    std::vector<Place> places(static_cast<std::size_t>(ahead));
    std::mutex mutex; // guards places[].ready and awaited
    std::condition_variable awaitedIsReady;
    qsizetype awaited = 0;

    const auto work = [&] {
        // The folders this worker opened are closed when it ends.
        const QMNoteFileReader::FolderCache openFolders;
        for (;;) {
            room.acquire();
            const qsizetype index = next++;
            if (index >= count) {
                room.release();
                return;
            }
            QMNoteFileReader::Note note = QMNoteFileReader::read(sourceFolder, entries.at(index));
            const std::lock_guard lock(mutex);
            Place &place = places[std::size_t(index % ahead)];
            place.note = std::move(note);
            place.ready = true;
            if (index == awaited) {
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
        QMNoteFileReader::Note note;
        {
            std::unique_lock lock(mutex);
            awaited = index;
            Place &place = places[std::size_t(index % ahead)];
            while (!place.ready) {
                if (awaitedIsReady.wait_for(lock, std::chrono::milliseconds(waitIntervalMs)) == std::cv_status::timeout
                    && wait) {
                    lock.unlock();
                    wait();
                    lock.lock();
                }
            }
            note = std::move(place.note);
            place.ready = false;
        }
        room.release();
        take(index, keptHere(std::move(note)));
    }
    // The workers are done once the last note has been taken; the pool joins them here.
}
