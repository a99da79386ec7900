// SPDX-License-Identifier: MIT
#include "QMNoteLoader.h"

#include <QThread>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

QMNoteLoader::QMNoteLoader(int workers)
    : m_workers(workers > 0 ? workers : QThread::idealThreadCount())
{
}

void QMNoteLoader::load(const QString &sourceFolder, const QList<QByteArray> &entries, const Take &take,
                        const Wait &wait) const
{
    const qsizetype count = entries.size();
    if (count == 0) {
        return;
    }

    // One place per entry, filled by whichever worker read it and emptied by the caller: a note
    // lies here only until its turn comes, then it is moved on, never copied.
    struct Place
    {
        QMNoteFileReader::Note note;
        bool ready = false;
    };
    std::vector<Place> places(static_cast<std::size_t>(count));
    std::mutex mutex; // guards places[].ready and awaited
    std::condition_variable awaitedIsReady;
    qsizetype awaited = 0;
    std::atomic<qsizetype> next{0};

    const auto work = [&] {
        // The folders this worker opened are closed when it ends.
        const QMNoteFileReader::FolderCache openFolders;
        for (qsizetype index = next++; index < count; index = next++) {
            QMNoteFileReader::Note note = QMNoteFileReader::read(sourceFolder, entries.at(index));
            const std::lock_guard lock(mutex);
            Place &place = places[std::size_t(index)];
            place.note = std::move(note);
            place.ready = true;
            if (index == awaited) {
                awaitedIsReady.notify_one();
            }
        }
    };

    std::vector<std::jthread> pool;
    const qsizetype workers = std::min<qsizetype>(m_workers, count);
    pool.reserve(std::size_t(workers));
    for (qsizetype i = 0; i < workers; ++i) {
        pool.emplace_back(work);
    }
    for (qsizetype index = 0; index < count; ++index) {
        QMNoteFileReader::Note note;
        {
            std::unique_lock lock(mutex);
            awaited = index;
            Place &place = places[std::size_t(index)];
            while (!place.ready) {
                if (awaitedIsReady.wait_for(lock, std::chrono::milliseconds(waitIntervalMs)) == std::cv_status::timeout
                    && wait) {
                    lock.unlock();
                    wait();
                    lock.lock();
                }
            }
            note = std::move(place.note);
        }
        take(index, std::move(note));
    }
    // The workers are done once the last note has been taken; the pool joins them here.
}
