// SPDX-License-Identifier: MIT
#pragma once

#include "QMExportNames.h"

#include <QHash>
#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

// The file each note of an export gets, learnt before any is written, since a note links to notes
// written after it. It settles the names as the run will (the same titles in the same order), so
// a link names the file that the run writes the target into. Where the run has to take another
// name at the moment of writing, the link still names the first one.
class QMExportLinkTargets
{
public:
    QMExportLinkTargets(const QString &folder, const QString &extension, qsizetype expectedCount = 0);

    // The next note of the export, in the run's order; `folder` as the run is given it.
    void add(const QString &title, const QString &folder = {});
    // The next note of the export, which the run gives no name: its text could not be read.
    void addUnnamed() { m_notes.append(Settled{}); }
    // Keeps `name` from the notes at the top, as the run does (QMExportRun::reserveName()).
    void reserveName(const QString &name) { m_names.reserve(name); }

    // The path below the export's folder of the note at `index` (in the order added), as the
    // run's file names ("Book/T.md"); empty for one added unnamed.
    QString fileName(qsizetype index) const;
    // The path of the first note titled `title`, ignoring case as the note-takers do; nothing
    // for a title no note of the export has.
    std::optional<QString> target(const QString &title) const;

private:
    // A note's name, kept without its folder and extension, which the paths are made of when
    // asked for: a hundred thousand notes' paths held whole took about 10 MB more.
    struct Settled
    {
        QString stem; // null for a note added unnamed
        qsizetype folder = -1; // in m_subfolders; -1 at the top
    };
    // A notebook's folder, numbered as the run numbers per folder.
    struct Subfolder
    {
        QString prefix; // "Book/"
        QMExportNames names;
    };

    QString m_folder;
    QString m_extension;
    QMExportNames m_names;
    QHash<QString, qsizetype> m_subfolderIndexes; // folder -> index in m_subfolders
    std::vector<std::unique_ptr<Subfolder>> m_subfolders;
    QList<Settled> m_notes;
    QHash<QString, qsizetype> m_byTitle; // folded title -> the first note of that title in m_notes
};
