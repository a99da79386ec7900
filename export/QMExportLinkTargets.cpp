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
    const QString fileName = names->settleFileName(title);
    const QString path = folder.isEmpty() ? fileName : folder + QLatin1Char('/') + fileName;
    m_fileNames.append(path);
    // Of two notes of one title, a link goes to the first, which keeps the unnumbered name (a
    // path is never null).
    QString &first = m_byTitle[title.toLower()];
    if (first.isNull()) {
        first = path;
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
