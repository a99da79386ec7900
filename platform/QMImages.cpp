// SPDX-License-Identifier: MIT
#include "QMImages.h"

#include <QFileInfo>
#include <QHash>

namespace QMImages {

// Builds an icon from the resources once and answers later calls from a static cache, which has no
// lock of its own.
QIcon imageNamed(const QString &name)
{
    static QHash<QString, QIcon> cache;
    const auto found = cache.constFind(name);
    if (found != cache.cend()) {
        return *found;
    }
    const QString path = QStringLiteral(":/images/") + name;
    if (!QFileInfo::exists(path)) {
        return {};
    }
    QIcon icon(path);
    const QString base = path.chopped(QFileInfo(name).suffix().size() + 1);
    const QString highDensity = base + QStringLiteral("@2x.") + QFileInfo(name).suffix();
    if (QFileInfo::exists(highDensity)) {
        icon.addFile(highDensity);
    }
    cache.insert(name, icon);
    return icon;
}

} // namespace QMImages
