// SPDX-License-Identifier: MIT
#pragma once

#include "QMNoteFileReader.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

// Reads the listed note files of one source folder on a pool of worker threads, one per core
// the process may run on, and hands every note to the calling thread strictly in list order:
// the caller gets the notes, and writes their log lines, exactly as reading them one after
// another would give them. The workers run nothing but the reader, which touches only the
// files; the callbacks run on the calling thread, so what they touch needs no lock.
class QMNoteLoader
{
public:
    // The note read from entries[index], for every index in ascending order.
    using Take = std::function<void(qsizetype index, QMNoteFileReader::Note &&note)>;
    // While the next note is still being read, called at least every waitIntervalMs.
    using Wait = std::function<void()>;
    // Run on the worker that read entries[index], right after the reading: work on the note that
    // can be done on many cores at once, touching nothing but the note and what no thread changes.
    using Prepare = std::function<void(qsizetype index, QMNoteFileReader::Note &note)>;

    static constexpr int waitIntervalMs = 10;

    // `text`: whether the notes come with their texts (QMNoteFileReader::read); `workers` 0: one
    // per core the process may run on.
    explicit QMNoteLoader(QMNoteFileReader::Text text = QMNoteFileReader::Text::Kept, int workers = 0);

    // The note files below `sourceFolder` (QMSourceEnumerator::noteFiles), listed on a worker
    // thread while `wait` is called here at least every waitIntervalMs.
    static QList<QByteArray> noteFiles(const QString &sourceFolder, const Wait &wait);

    // Returns when every entry has been taken; no worker is left running then, and no folder open.
    void load(const QString &sourceFolder, const QList<QByteArray> &entries, const Take &take, const Wait &wait = {},
              const Prepare &prepare = {}) const;

private:
    QMNoteFileReader::Text m_text;
    int m_workers;
};
