// SPDX-License-Identifier: MIT
#include "QMHtmlIndex.h"

// Sorts the notes on a second thread while list() records, by position, the files they got; page()
// then writes the listed notes in sorted order. A title or notebook changed meanwhile makes page()
// sort again. Every list() must come before page(), which uses up the future and moves the strings
// out.
QMHtmlIndex::QMHtmlIndex(QList<QMHtmlWriter::IndexEntry> notes)
    : m_notes(std::move(notes))
    , m_paths(std::size_t(m_notes.size()))
{
    m_order = std::async(std::launch::async, [this] { return QMHtmlWriter::indexOrder(m_notes); });
}

QMHtmlIndex::~QMHtmlIndex()
{
    // page() leaves the future invalid, and waiting on one is undefined.
    if (m_order.valid()) {
        m_order.wait();
    }
}

void QMHtmlIndex::list(qsizetype position, const QString &title, const QString &notebook, const QString &path)
{
    const QMHtmlWriter::IndexEntry &sorted = m_notes.at(position);
    if (sorted.title != title || sorted.notebook != notebook) {
        // The sort reads m_notes without a lock, so it must end before the entry is written;
        // wait(), unlike get(), keeps the result for page().
        m_order.wait();
        m_changed = true;
        m_notes[position].title = title;
        m_notes[position].notebook = notebook;
    }
    Q_ASSERT(!path.isNull());
    // Listing a position twice replaces its path but counts once.
    if (m_paths[std::size_t(position)].isNull()) {
        ++m_listedCount;
    }
    m_paths[std::size_t(position)] = path;
}

QByteArray QMHtmlIndex::page()
{
    std::vector<qsizetype> order = m_order.get();
    if (m_changed) {
        // The order found before no longer holds: the notes listed are sorted again.
        std::vector<qsizetype> listed;
        QList<QMHtmlWriter::IndexEntry> entries;
        for (qsizetype position = 0; position < m_notes.size(); ++position) {
            if (!m_paths[std::size_t(position)].isNull()) {
                listed.push_back(position);
                entries.append(m_notes.at(position));
            }
        }
        order.clear();
        for (const qsizetype at : QMHtmlWriter::indexOrder(entries)) {
            // With notes 2, 5 and 7 listed, an `at` of 1 means note 5.
            order.push_back(listed[std::size_t(at)]);
        }
    }
    // The notes not listed drop out; the others keep their order, as a stable sort of the listed
    // ones alone gives it.
    QList<QMHtmlWriter::IndexEntry> entries;
    entries.reserve(m_listedCount);
    for (const qsizetype position : order) {
        QString &path = m_paths[std::size_t(position)];
        if (!path.isNull()) {
            QMHtmlWriter::IndexEntry &note = m_notes[position];
            entries.append({std::move(note.title), std::move(note.notebook), std::move(path)});
        }
    }
    return QMHtmlWriter::writeIndex(entries);
}
