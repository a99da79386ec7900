// SPDX-License-Identifier: MIT
#include "QMStandardFolders.h"

#include <QDir>
#include <QStandardPaths>

namespace QMStandardFolders {

// Asks Qt for the user's folders; only documents() can make one, and it returns the path whether
// or not that succeeded.
QString applicationSupport()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

QString documents(bool create)
{
    const QString path = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (create && !path.isEmpty()) {
        QDir().mkpath(path);
    }
    return path;
}

} // namespace QMStandardFolders
