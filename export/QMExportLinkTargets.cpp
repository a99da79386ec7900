// SPDX-License-Identifier: MIT
#include "QMExportLinkTargets.h"

// Settles the file names of an export's notes in advance and answers which path a title leads to.
// add() takes each name from the QMExportNames of the note's own folder and remembers the first
// note of each lower-cased title; fileName() and target() put the path together on request. A
// note's index is its place in m_notes, so the order of the add calls matters.
QMExportLinkTargets::QMExportLinkTargets(const QString &folder, const QString &extension, qsizetype expectedCount)
    : m_folder(folder)
    , m_extension(extension)
    , m_names(folder, expectedCount, extension)
{
    m_notes.reserve(expectedCount);
    m_byTitle.reserve(expectedCount);
}

void QMExportLinkTargets::add(const QString &title, const QString &folder)
{
    Settled settled;
    QMExportNames *names = &m_names;
    if (!folder.isEmpty()) {
        const auto known = m_subfolderIndexes.constFind(folder);
        if (known == m_subfolderIndexes.cend()) {
            settled.folder = qsizetype(m_subfolders.size());
            m_subfolderIndexes.insert(folder, settled.folder);
            // With the export in "/out", the folder "Book" gets the prefix "Book/" for links,
            // while its names are settled against "/out/Book".
            m_subfolders.push_back(std::make_unique<Subfolder>(
                Subfolder{folder + QLatin1Char('/'),
                          QMExportNames(m_folder + QLatin1Char('/') + folder, 0, m_extension)}));
        } else {
            settled.folder = *known;
        }
        names = &m_subfolders[std::size_t(settled.folder)]->names;
    }
    settled.stem = names->settleStem(title);
    // Of two notes of one title, a link goes to the first, which keeps the unnumbered name.
    const QString folded = title.toLower();
    if (!m_byTitle.contains(folded)) {
        // Done before the append below, so the size is the index this note is about to get.
        m_byTitle.insert(folded, m_notes.size());
    }
    m_notes.append(std::move(settled));
}

QString QMExportLinkTargets::fileName(qsizetype index) const
{
    if (index < 0 || index >= m_notes.size() || m_notes[index].stem.isNull()) {
        return {};
    }
    const Settled &note = m_notes[index];
    if (note.folder < 0) {
        return note.stem + m_extension;
    }
    return m_subfolders[std::size_t(note.folder)]->prefix + note.stem + m_extension;
}

std::optional<QString> QMExportLinkTargets::target(const QString &title) const
{
    const auto found = m_byTitle.constFind(title.toLower());
    if (found == m_byTitle.cend()) {
        return std::nullopt;
    }
    return fileName(*found);
}
