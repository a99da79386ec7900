// SPDX-License-Identifier: MIT
#include "QMExportNames.h"

namespace {

// How many numbered names ("T 1", "T 1 2", ...) a title gets before the run gives up on it.
constexpr int maxNumberedCandidates = 90;

} // namespace

QMExportNames::QMExportNames(const QString &folder, qsizetype expectedCount)
    : m_folderPrefix(folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/'))
{
    m_usedNames.reserve(expectedCount);
}

std::optional<QString> QMExportNames::settleTargetPath(const QString &title)
{
    const std::optional<QString> name = settleName(createUniqueFilenameFromTitle(title));
    if (!name) {
        return std::nullopt;
    }
    // Built by hand: the name never holds a "/" and the extension always follows it, so the
    // path names an entry directly in the folder, whatever the title.
    return m_folderPrefix + *name + QStringLiteral(".txt");
}

std::optional<QString> QMExportNames::settleName(const QString &name)
{
    QString candidate = name;
    for (int k = 1; m_usedNames.contains(candidate); ++k) {
        if (k > maxNumberedCandidates) {
            return std::nullopt;
        }
        candidate = candidate + QLatin1Char(' ') + QString::number(k);
    }
    m_usedNames.insert(candidate);
    return candidate;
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
