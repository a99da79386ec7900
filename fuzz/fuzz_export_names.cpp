// SPDX-License-Identifier: MIT
// Arbitrary titles, as UTF-8 and as UTF-16, through the export's name rules: whatever the title,
// the target path must name a ".txt" file directly inside the destination folder, in one name the
// system takes (at most 255 bytes), and two notes of one title get two names. Each title is settled
// twice, so that its numbered name is checked too.
#include "QMExportNames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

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
    return 0;
}
