// SPDX-License-Identifier: MIT
#pragma once

#include "QMNoteFileReader.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

// Reads the listed note files of one source folder on a pool of worker threads, one per core
// the process may run on and kept from one load to the next, and hands every note to the
// calling thread strictly in list order: the caller gets the notes, and writes their log lines,
// exactly as reading them one after another would give them. The workers run nothing but the
// reader, which touches only the files; the callbacks run on the calling thread, so what they
// touch needs no lock.
class QMNoteLoader
{
public:
    // The note read from entries[index], for every index in ascending order.
    using Take = std::function<void(qsizetype index, QMNoteFileReader::Note &&note)>;
    // The same for a load that lists the notes itself: with the note's file, as listed.
    using TakeListed
        = std::function<void(qsizetype index, const QByteArray &relativePath, QMNoteFileReader::Note &&note)>;
    // The number of notes, once the listing has found them all.
    using Listed = std::function<void(qsizetype count)>;
    // While the next note is still being read, called at least every waitIntervalMs.
    using Wait = std::function<void()>;
    // Run on the worker that read entries[index], right after the reading: work on the note that
    // can be done on many cores at once, touching nothing but the note and what no thread changes.
    using Prepare = std::function<void(qsizetype index, QMNoteFileReader::Note &note)>;

    static constexpr int waitIntervalMs = 10;

    // `text`: whether the notes come with their texts (QMNoteFileReader::read); `workers` 0: one
    // per core the process may run on.
    explicit QMNoteLoader(QMNoteFileReader::Text text = QMNoteFileReader::Text::Kept, int workers = 0);

    // Returns when every entry has been taken; no worker is left running then, and no folder open.
    void load(const QString &sourceFolder, const QList<QByteArray> &entries, const Take &take, const Wait &wait = {},
              const Prepare &prepare = {}) const;
    // The same for the note files below `sourceFolder` (QMSourceEnumerator::noteFiles), listed on
    // a thread of their own while the workers read the first ones found, so that the first notes
    // come before the listing ends. `listed` is called here once it has ended, before the next
    // note is taken.
    void load(const QString &sourceFolder, const TakeListed &take, const Listed &listed, const Wait &wait = {}) const;

private:
    // The entries of a load as they are listed; `given` holds them all from the start.
    struct Entries;
    void run(const QString &sourceFolder, Entries &entries, const TakeListed &take, const Listed &listed,
             const Wait &wait, const Prepare &prepare) const;

    QMNoteFileReader::Text m_text;
    int m_workers;
};
