// SPDX-License-Identifier: MIT
#pragma once

#include <QHash>
#include <QSet>
#include <QString>

// The names of one export run's files. Each note's title becomes a file name that no earlier note
// of the run has taken, and that name the path of a file with the format's extension (".txt",
// ".md") directly inside the destination folder, whatever the title holds. Entries already on disk
// play no part: the run asks about those. The same titles in the same order always get the same
// names, so that the names can be learnt before the run writes them (for links between notes).
class QMExportNames
{
public:
    // What the system takes as one name: the name with its extension, in UTF-8.
    static constexpr qsizetype maxNameBytes = 255;

    struct Target
    {
        // The name in the folder, the extension included.
        QString fileName;
        // The folder's path and the name, for the question and the log.
        QString path;
    };

    // `folder` is the destination folder's local path; `expectedCount` names get room at once;
    // `extension` is ASCII, its dot included.
    explicit QMExportNames(const QString &folder, qsizetype expectedCount = 0,
                           const QString &extension = QStringLiteral(".txt"));

    // The target for the run's next note of this title, its name now taken. Every title gets one:
    // "T", then "T 1", "T 1 2", ... while those fit in a name and the numbered names last, then
    // "T ~87", "T ~88", ... (the title cut short where needed, the counter going on from where the
    // numbers stopped, past any such name already taken).
    Target settleTarget(const QString &title);
    // The same, only the name without the extension: for the title's characters as they are,
    // the title's own string, so that a list of every note's name costs little besides the titles.
    QString settleStem(const QString &title) { return settleName(createUniqueFilenameFromTitle(title)); }
    // Keeps `name` (without the extension) from every title, ignoring case, as a destination that
    // folds names would: it is the name of a file of the run's own beside the notes.
    void reserve(const QString &name) { m_reserved.insert(name.toLower()); }

    // The title as a file name: every "/" and every U+0000 replaced by "_", every other character
    // kept; an empty title is "(untitled)".
    static QString createUniqueFilenameFromTitle(const QString &title);

    // The folder a notebook's notes go into: its name made as a title's, and a name of dots only
    // or ending in one (which Windows and FAT refuse) gets "_" for each trailing dot. Empty for
    // a note in none: it stays at the top.
    static QString folderNameForNotebook(const QString &notebook);

    // The title with every character that FAT, exFAT and NTFS refuse in a name (the colon,
    // ? * < > | the double quote, the backslash and the control characters) replaced by "_": the name tried once more
    // where a destination refuses the first one for its characters.
    static QString withPortableCharacters(const QString &title);

private:
    // The first of `name`, "name 1", "name 1 2", ... not taken yet, now taken, or past those the
    // first free counted name; each shortened to fit in one file name, at the end of the name,
    // before its numbers.
    QString settleName(const QString &name);
    // Where the search for a name's next free candidate goes on: the candidates before it are
    // taken, and a taken name stays taken for the rest of the run.
    struct Resume
    {
        // The count of numbers after the name ("name 1 2" is 2); past the numbered names, the
        // counter of the next counted name.
        qsizetype k = 0;
        // " 1 2 ... k", while the numbered names last.
        QString numbers;
        bool counted = false;
    };
    // The first free "name ~k", "name ~k+1", ..., now taken; the next search starts after it.
    QString settleCountedName(const QString &name, Resume &resume);
    bool isTaken(const QString &name) const
    {
        return m_usedNames.contains(name) || (!m_reserved.isEmpty() && m_reserved.contains(name.toLower()));
    }

    // What a name may take besides its extension; the extension is ASCII.
    qsizetype nameRoom() const { return maxNameBytes - m_extension.size(); }

    // The destination folder's path, ending in "/".
    QString m_folderPrefix;
    QString m_extension;
    // A hash set, so that the run stays linear in the number of notes.
    QSet<QString> m_usedNames;
    QSet<QString> m_reserved; // lower case
    // Per name met more than once, so that many notes of one title try no candidate twice and the
    // run stays linear in them too.
    QHash<QString, Resume> m_resumes;
};
