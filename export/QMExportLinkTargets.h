// SPDX-License-Identifier: MIT
#pragma once

#include "QMExportNames.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

// The file each note of an export gets, learnt before any is written, since a note links to notes
// written after it. It settles the names as the run will (the same titles in the same order), so
// a link names the file that the run writes the target into. Where the run has to take another
// name at the moment of writing, the link still names the first one.
class QMExportLinkTargets
{
public:
    QMExportLinkTargets(const QString &folder, const QString &extension, qsizetype expectedCount = 0);

    // The next note of the export, in the run's order.
    void add(const QString &title);

    // The file name of the note at `index` (in the order added); empty where it found no free name.
    QString fileName(qsizetype index) const { return m_fileNames.value(index); }
    // The file of the first note titled `title`, ignoring case as the note-takers do; nothing
    // for a title no note of the export has.
    std::optional<QString> target(const QString &title) const;

private:
    QMExportNames m_names;
    QList<QString> m_fileNames;
    QHash<QString, QString> m_byTitle; // folded title -> file name
};
