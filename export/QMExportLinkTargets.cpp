// SPDX-License-Identifier: MIT
#include "QMExportLinkTargets.h"

QMExportLinkTargets::QMExportLinkTargets(const QString &folder, const QString &extension, qsizetype expectedCount)
    : m_names(folder, expectedCount, extension)
{
    m_fileNames.reserve(expectedCount);
    m_byTitle.reserve(expectedCount);
}

void QMExportLinkTargets::add(const QString &title)
{
    const std::optional<QMExportNames::Target> target = m_names.settleTarget(title);
    m_fileNames.append(target ? target->fileName : QString());
    if (target) {
        // Of two notes of one title, a link goes to the first, which keeps the unnumbered name.
        const QString folded = title.toLower();
        if (!m_byTitle.contains(folded)) {
            m_byTitle.insert(folded, target->fileName);
        }
    }
}

std::optional<QString> QMExportLinkTargets::target(const QString &title) const
{
    const auto found = m_byTitle.constFind(title.toLower());
    if (found == m_byTitle.cend()) {
        return std::nullopt;
    }
    return *found;
}
