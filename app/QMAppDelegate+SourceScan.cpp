// SPDX-License-Identifier: MIT
// The source scan: every note file below the source folder becomes a note of the list.
#include "QMAppDelegate.h"

#include "QMEventPacer.h"
#include "QMNoteLoader.h"

QMNote QMAppDelegate::noteFromFilename(const QByteArray &relativePath)
{
    return QMNote::noteFromReading(relativePath, QMNoteFileReader::read(sourceDirectory().toLocalFile(), relativePath,
                                                                        QMNoteFileReader::Text::KeptWithMarkup));
}

void QMAppDelegate::loadItems()
{
    // The old list stays on screen while the notes are listed and until the first new ones
    // have been read, so that a reload never shows an empty table. Its texts go first: the
    // table does not show them and nothing can export them before the new notes replace them.
    bindingArray().releaseTexts();
    const QString folder = sourceDirectory().toLocalFile();
    std::vector<QMNote> arrived;
    QList<QByteArray> pending;
    bool replaced = false;
    const auto replaceList = [&] {
        if (!replaced) {
            bindingArray().removeAllObjects();
            bindingArray().reserve(std::size_t(pending.size()));
            replaced = true;
        }
    };
    // The notes read since the window was last painted join the list just before it is painted
    // again, so that the table fills as they are read, a batch every serving interval.
    const auto showArrived = [&] {
        if (!arrived.empty()) {
            replaceList();
            bindingArray().addObjectsFromArray(std::exchange(arrived, {}));
        }
        showProgress();
    };
    QMEventPacer pacer(showArrived);
    pending = QMNoteLoader::noteFiles(folder, [&] { pacer.tick(); });

    setCurProgress(0.0);
    setMaxProgress(double(pending.size()));
    // The notes are read on worker threads and come back here in list order, each as
    // noteFromFilename() would have made it, so the list and its log lines are as if read one by one.
    QMNoteLoader(QMNoteFileReader::Text::KeptWithMarkup)
        .load(
            folder, pending,
            [&](qsizetype index, QMNoteFileReader::Note &&read) {
                arrived.push_back(QMNote::noteFromReading(pending.at(index), std::move(read)));
                setCurProgress(curProgress() + 1.0);
                // The first note is shown at once, the rest at the pacer's pace.
                if (replaced) {
                    pacer.tick();
                } else {
                    pacer.serve();
                }
            },
            [&] { pacer.tick(); });
    showArrived();
    replaceList();
    // Only now, as before the first rows came: what the user does meanwhile waits for the load.
    setTableViewEnabled(true);
}
