// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

// Lists every entry below a folder, at any depth, as paths relative to it in the bytes of the
// system's own names ("/" between them; UTF-8 where the system keeps names as UTF-16): each
// folder's entries in the order the file system gives them, a subfolder's own entry before its
// contents, hidden entries included. Links are listed but a link to a folder is not followed,
// and a subfolder that may not be listed is skipped. Any depth is listed with a bounded number
// of open descriptors.
class QMSourceEnumerator
{
public:
    // No entries when `folder` does not exist or is not a folder.
    static QList<QByteArray> entries(const QString &folder);
    // The entries whose last name has the extension "note" (exactly, and after something: a
    // hidden ".note" has none), in the same order: the note files a load reads.
    static QList<QByteArray> noteFiles(const QString &folder);
    // The same note files, each given to `found` as soon as the listing has found it and knows
    // that none comes before it: a folder's entries up to its first subfolder as they are read.
    using Found = std::function<void(const QByteArray &entry)>;
    static void noteFiles(const QString &folder, const Found &found);
};
