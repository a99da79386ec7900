// SPDX-License-Identifier: MIT
// Arbitrary titles, as UTF-8 and as UTF-16, through the export's name rules: whatever the title,
// the target path must name a ".txt" file directly inside the destination folder, in one name the
// system takes (at most 255 bytes), and no two notes of one title get one name. Each title is
// settled twice, so that its numbered name is checked too, and then past the numbered names, so
// that its counted names ("title ~87", ...) are.
#include "QMExportNames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

void checkTargetPaths(const QString &folder, const QString &title)
{
    QMExportNames names(folder);
    QString previous;
    for (int i = 0; i < 2; ++i) {
        const QMExportNames::Target target = names.settleTarget(title);
        const QString fileName = QFileInfo(target.path).fileName();
        if (QFileInfo(target.path).absolutePath() != QDir::cleanPath(folder) || fileName != target.fileName
            || fileName.contains(QLatin1Char('/')) || fileName.contains(QChar(0))
            || !fileName.endsWith(QLatin1String(".txt")) || fileName == previous
            || QFile::encodeName(fileName).size() > QMExportNames::maxNameBytes) {
            std::abort();
        }
        // A name is cut between characters: it starts the full name, and no surrogate pair is split.
        const QString stem = fileName.chopped(4);
        const QString full = QMExportNames::createUniqueFilenameFromTitle(title);
        const QString start = i == 0 ? stem : stem.left(stem.lastIndexOf(QLatin1String(" 1")));
        if (!full.startsWith(start)
            || (!start.isEmpty() && start.back().isHighSurrogate() && full.size() > start.size()
                && full[start.size()].isLowSurrogate())) {
            std::abort();
        }
        previous = fileName;
    }
}

// The names past the numbered ones fit, name a ".txt" file, start with the title cut short and
// never repeat.
void checkCountedNames(const QString &title)
{
    // The title, "title 1", ... "title 1 2 … 86", then four counted names.
    constexpr int notes = 91;
    QMExportNames names(QStringLiteral("/tmp/out"));
    QSet<QString> seen;
    const QString full = QMExportNames::createUniqueFilenameFromTitle(title);
    for (int i = 0; i < notes; ++i) {
        const QString fileName = names.settleTarget(title).fileName;
        if (seen.contains(fileName) || fileName.contains(QLatin1Char('/')) || !fileName.endsWith(QLatin1String(".txt"))
            || QFile::encodeName(fileName).size() > QMExportNames::maxNameBytes) {
            std::abort();
        }
        seen.insert(fileName);
        const qsizetype counter = fileName.lastIndexOf(QLatin1String(" ~"));
        if (i >= 87 && (counter < 0 || !full.startsWith(fileName.left(counter)))) {
            std::abort();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // The root folder and one with a trailing "/" are the folder paths that end in "/".
    static const QString folders[]
        = {QStringLiteral("/home/user/Exported notes"), QStringLiteral("/"), QStringLiteral("/tmp/out/")};
    const QString asUtf8 = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    QString asUtf16(qsizetype(size / 2), Qt::Uninitialized);
    std::memcpy(asUtf16.data(), data, std::size_t(asUtf16.size()) * sizeof(QChar));
    for (const QString &folder : folders) {
        checkTargetPaths(folder, asUtf8);
        checkTargetPaths(folder, asUtf16);
    }
    checkCountedNames(asUtf8);
    return 0;
}
