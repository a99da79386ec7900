// SPDX-License-Identifier: MIT
#include "QMFilesAhead.h"

#include <QThread>

#include <algorithm>

namespace {

// Enough for every thread to stay busy while the run takes a few notes at once; at a few
// kilobytes a file, a few megabytes.
constexpr std::size_t mostNotesAhead = 512;
constexpr qsizetype mostBytesAhead = qsizetype(8) << 20;
// As many as the writers: on 15 cores, 14 threads made the Markdown export 1.9 times the text
// export's time and 3 to 6 threads 1.2 to 1.3 times; the writers, not the files, are then the bound.
constexpr int mostThreads = 4;

} // namespace

int QMFilesAhead::defaultThreads()
{
    return std::clamp(QThread::idealThreadCount() - 1, 2, mostThreads);
}

QMFilesAhead::QMFilesAhead(std::size_t count, Make make, int threads)
    : m_count(count)
    , m_make(std::move(make))
    , m_ahead(std::min(count, mostNotesAhead))
{
    if (count == 0) {
        return;
    }
    const std::size_t threadCount = std::min(std::size_t(std::max(threads, 1)), count);
    for (std::size_t i = 0; i < threadCount; ++i) {
        m_threads.emplace_back([this] { makeAll(); });
    }
}

QMFilesAhead::~QMFilesAhead()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_toMake.notify_all();
    m_threads.clear(); // joined before the members go
}

bool QMFilesAhead::mayMake() const
{
    return m_next < m_count && m_next < m_taken + m_ahead.size() && m_bytesAhead < mostBytesAhead;
}

void QMFilesAhead::makeAll()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_toMake.wait(lock, [this] { return m_stopping || mayMake(); });
        if (m_stopping) {
            return;
        }
        const std::size_t position = m_next++;
        // Woken one at a time as room comes, each wakes the next while there is more.
        if (mayMake()) {
            m_toMake.notify_one();
        }
        lock.unlock();
        QByteArray file = m_make(position);
        lock.lock();
        m_bytesAhead += file.size();
        m_ahead[position % m_ahead.size()] = std::move(file);
        if (position == m_taken) {
            m_made.notify_one();
        }
    }
}

std::optional<QByteArray> QMFilesAhead::take(std::chrono::milliseconds wait)
{
    Q_ASSERT(m_taken < m_count);
    std::unique_lock lock(m_mutex);
    std::optional<QByteArray> &slot = m_ahead[m_taken % m_ahead.size()];
    if (!m_made.wait_for(lock, wait, [&slot] { return slot.has_value(); })) {
        return std::nullopt;
    }
    QByteArray file = std::move(*slot);
    slot.reset();
    ++m_taken;
    m_bytesAhead -= file.size();
    lock.unlock();
    m_toMake.notify_one();
    return file;
}
