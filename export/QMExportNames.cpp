// SPDX-License-Identifier: MIT
#include "QMExportNames.h"

#include <QFile>
#include <QTextBoundaryFinder>

namespace {

// How many numbered names ("T 1", "T 1 2", ...) a title gets before the run gives up on it.
constexpr int maxNumberedCandidates = 90;

// The size of `text` as the system gets it in a name, which for a lone surrogate is not what
// toUtf8() gives.
qsizetype utf8Size(QStringView text)
{
    return QFile::encodeName(text.toString()).size();
}

// `name` cut to at most `room` bytes in UTF-8: between two characters as the user sees them, or,
// where a single one is longer than that, between two code points. Never inside a character's
// bytes, never between the halves of a surrogate pair.
QString shortened(const QString &name, qsizetype room)
{
    // A UTF-16 unit takes at most three bytes: most names need no counting.
    if (name.size() * 3 <= room || utf8Size(name) <= room) {
        return name;
    }
    // Counted one code point at a time, as the encoding goes, so that the sum is the size of the cut.
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, name);
    qsizetype used = 0;
    qsizetype end = 0;
    qsizetype graphemeEnd = 0;
    while (end < name.size()) {
        const qsizetype length
            = name[end].isHighSurrogate() && end + 1 < name.size() && name[end + 1].isLowSurrogate() ? 2 : 1;
        used += utf8Size(QStringView(name).sliced(end, length));
        if (used > room) {
            break;
        }
        end += length;
        graphemes.setPosition(end);
        if (graphemes.isAtBoundary()) {
            graphemeEnd = end;
        }
    }
    return name.left(graphemeEnd > 0 ? graphemeEnd : end);
}

} // namespace

QMExportNames::QMExportNames(const QString &folder, qsizetype expectedCount, const QString &extension)
    : m_folderPrefix(folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/'))
    , m_extension(extension)
{
    m_usedNames.reserve(expectedCount);
}

QMExportNames::Target QMExportNames::settleTarget(const QString &title)
{
    // Built by hand: the name never holds a "/" and the extension always follows it, so the
    // path names an entry directly in the folder, whatever the title.
    QString fileName = settleStem(title) + m_extension;
    QString path = m_folderPrefix + fileName;
    return Target{std::move(fileName), std::move(path)};
}

QString QMExportNames::settleName(const QString &name)
{
    auto resume = m_resumes.find(name);
    if (resume == m_resumes.end()) {
        QString candidate = shortened(name, nameRoom());
        if (!isTaken(candidate)) {
            m_usedNames.insert(candidate);
            return candidate;
        }
        resume = m_resumes.insert(name, Resume{});
    }
    while (!resume->counted) {
        ++resume->k;
        resume->numbers += QLatin1Char(' ') + QString::number(resume->k);
        // From about the 87th numbered name on, the numbers alone leave no room for the title;
        // a name without any of its title would say nothing of the note.
        const QString stem = resume->k > maxNumberedCandidates || resume->numbers.size() >= nameRoom()
                               ? QString()
                               : shortened(name, nameRoom() - resume->numbers.size());
        if (stem.isEmpty()) {
            resume->counted = true;
            resume->numbers.clear();
            break;
        }
        QString candidate = stem + resume->numbers;
        if (!isTaken(candidate)) {
            m_usedNames.insert(candidate);
            return candidate;
        }
    }
    return settleCountedName(name, *resume);
}

QString QMExportNames::settleCountedName(const QString &name, Resume &resume)
{
    // One counter after the name always fits, and it goes up until its name is free.
    for (;; ++resume.k) {
        const QString suffix = QStringLiteral(" ~") + QString::number(resume.k);
        QString candidate = shortened(name, nameRoom() - suffix.size()) + suffix;
        if (!isTaken(candidate)) {
            ++resume.k;
            m_usedNames.insert(candidate);
            return candidate;
        }
    }
}

QString QMExportNames::createUniqueFilenameFromTitle(const QString &title)
{
    // An empty name would put the file beside the destination folder, named after it.
    if (title.isEmpty()) {
        return QStringLiteral("(untitled)");
    }
    QString name = title;
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    // The system ends a name at a zero character (and Qt refuses such a path), so it is no more
    // part of a name than a "/" is.
    name.replace(QChar(0), QLatin1Char('_'));
    return name;
}

QString QMExportNames::withPortableCharacters(const QString &title)
{
    static const QString refused = QStringLiteral(":?*<>|\"\\");
    QString name = title;
    for (QChar &character : name) {
        if (character.unicode() < 0x20 || refused.contains(character)) {
            character = QLatin1Char('_');
        }
    }
    return name;
}

QString QMExportNames::folderNameForNotebook(const QString &notebook)
{
    if (notebook.isEmpty()) {
        return {};
    }
    QString name = shortened(createUniqueFilenameFromTitle(notebook), maxNameBytes);
    qsizetype dots = 0;
    while (dots < name.size() && name[name.size() - 1 - dots] == QLatin1Char('.')) {
        ++dots;
    }
    name.replace(name.size() - dots, dots, QString(dots, QLatin1Char('_')));
    return name;
}
