// SPDX-License-Identifier: MIT
#include "QMDefaultFolders.h"

#include "QMStandardFolders.h"

#include <QDir>
#include <QFileInfo>

namespace QMDefaultFolders {

namespace {
// Chooses the default folders by looking at what exists. source() tries these names in order under
// the application support folder, so an earlier name wins when several exist, and falls back to
// the documents folder; destination() only composes a path.
const char *const noteFolderNames[] = {"Tomboy", "tomboy", "gnote", "tomboy-ng"};
} // namespace

QString source(bool createDocuments)
{
    const QString support = QMStandardFolders::applicationSupport();
    for (const char *name : noteFolderNames) {
        const QString candidate = QDir(support).filePath(QString::fromLatin1(name));
        if (QFileInfo::exists(candidate)) {
            return candidate;
        }
    }
    return QMStandardFolders::documents(createDocuments);
}

QString destination()
{
    return QDir(QMStandardFolders::documents(false)).filePath(QStringLiteral("Quillmere"));
}

} // namespace QMDefaultFolders
