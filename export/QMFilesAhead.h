// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

// Makes an export's files (their Markdown or HTML) on threads of its own, ahead of the thread that
// gives them to the run and in its order, so that this thread only takes each one when it comes to
// it. The threads live as long as the export: started for every few notes, they cost more than
// the notes and compete with the writers' threads meanwhile. At most a bound of notes and of bytes
// is made and not yet taken, so the files ahead take little memory whatever the export's size.
class QMFilesAhead
{
public:
    // The bytes of the file at `position` (from 0, in the run's order); called on the threads, at
    // the same time for different positions.
    using Make = std::function<QByteArray(std::size_t position)>;

    QMFilesAhead(std::size_t count, Make make, int threads = defaultThreads());
    // Waits for the files being made and drops those not taken.
    ~QMFilesAhead();
    QMFilesAhead(const QMFilesAhead &) = delete;
    QMFilesAhead &operator=(const QMFilesAhead &) = delete;

    // The file at the next position not taken, waiting up to `wait` for it; nothing if it is not
    // made by then.
    std::optional<QByteArray> take(std::chrono::milliseconds wait);

    // One core stays for the writers and the thread that takes the files, but for the second: on
    // two cores making the files is most of the export's work (one thread made it 1.9 times the
    // text export there, two 1.4 times). At most four, however many cores there are.
    static int defaultThreads();

private:
    void makeAll();
    bool mayMake() const;

    const std::size_t m_count;
    const Make m_make;
    std::mutex m_mutex;
    std::condition_variable m_toMake;
    std::condition_variable m_made;
    // The files from m_taken on, by position modulo its size; nothing for one not made yet.
    std::vector<std::optional<QByteArray>> m_ahead;
    std::size_t m_taken = 0;
    std::size_t m_next = 0;
    qsizetype m_bytesAhead = 0;
    bool m_stopping = false;
    std::vector<std::jthread> m_threads;
};
