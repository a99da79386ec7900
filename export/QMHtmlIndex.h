// SPDX-License-Identifier: MIT
#pragma once

#include "QMHtmlWriter.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <future>
#include <vector>

// The index page of an HTML export, whose notes are known before their files are written: their
// order on the page is found on a thread of its own meanwhile, since sorting a hundred thousand
// titles takes about half a second. The page lists the notes that got a file, in the order they
// would have if they alone were sorted.
class QMHtmlIndex
{
public:
    // Every note the export may list, in the run's order; their paths are not known yet.
    explicit QMHtmlIndex(QList<QMHtmlWriter::IndexEntry> notes);
    // Waits for the order.
    ~QMHtmlIndex();
    QMHtmlIndex(const QMHtmlIndex &) = delete;
    QMHtmlIndex &operator=(const QMHtmlIndex &) = delete;

    // The run's note at `position` (from 0) is on the page with its file at `path`, under the title
    // and notebook given: a note read again since it was given here may have others now.
    void list(qsizetype position, const QString &title, const QString &notebook, const QString &path);
    bool isEmpty() const { return m_listedCount == 0; }
    // The page of the notes listed; once.
    QByteArray page();

private:
    // Read by the sorting thread until m_order is ready; changed only after that.
    QList<QMHtmlWriter::IndexEntry> m_notes;
    // The listed notes' paths; null for a note not listed.
    std::vector<QString> m_paths;
    qsizetype m_listedCount = 0;
    // A listed note's title or notebook is not the one sorted.
    bool m_changed = false;
    // The positions in the page's order.
    std::future<std::vector<qsizetype>> m_order;
};
