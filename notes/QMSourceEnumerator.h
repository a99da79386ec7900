// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>

// Lists every entry below a folder, at any depth, as paths relative to it: each folder's
// entries in the order the file system gives them, a subfolder's own entry before its
// contents, hidden entries included. Links are listed but a link to a folder is not
// followed, and a subfolder that may not be listed is skipped.
class QMSourceEnumerator
{
public:
    // No entries when `folder` does not exist or is not a folder.
    static QStringList entries(const QString &folder);
};
