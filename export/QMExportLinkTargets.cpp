// SPDX-License-Identifier: MIT
#include "QMExportLinkTargets.h"

QMExportLinkTargets::QMExportLinkTargets(const QString &folder, const QString &extension, qsizetype expectedCount)
    : m_folder(folder)
    , m_extension(extension)
    , m_names(folder, expectedCount, extension)
{
    m_fileNames.reserve(expectedCount);
    m_byTitle.reserve(expectedCount);
}

void QMExportLinkTargets::add(const QString &title, const QString &folder)
{
    QMExportNames *names = &m_names;
    if (!folder.isEmpty()) {
        std::shared_ptr<QMExportNames> &subfolder = m_subfolders[folder];
        if (!subfolder) {
            subfolder = std::make_shared<QMExportNames>(m_folder + QLatin1Char('/') + folder, 0, m_extension);
        }
        names = subfolder.get();
    }
    const QMExportNames::Target target = names->settleTarget(title);
    const QString path = folder.isEmpty() ? target.fileName : folder + QLatin1Char('/') + target.fileName;
    m_fileNames.append(path);
    // Of two notes of one title, a link goes to the first, which keeps the unnumbered name.
    const QString folded = title.toLower();
    if (!m_byTitle.contains(folded)) {
        m_byTitle.insert(folded, path);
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
