// SPDX-License-Identifier: MIT
// The source scan: every note file below the source folder becomes a note of the list.
#include "QMAppDelegate.h"

#include "QMEventPacer.h"
#include "QMNoteLoader.h"

std::vector<QMNote> QMAppDelegate::getItems()
{
    const QString folder = sourceDirectory().toLocalFile();
    QMEventPacer pacer([this] { showProgress(); });
    const QList<QByteArray> pending = QMNoteLoader::noteFiles(folder, [&] { pacer.tick(); });

    setCurProgress(0.0);
    setMaxProgress(double(pending.size()));
    std::vector<QMNote> result;
    result.reserve(std::size_t(pending.size()));
    // The notes are read on worker threads and come back here in list order, each as
    // noteFromFilename() would have made it, so the list and its log lines are as if read one by one.
    QMNoteLoader(QMNoteFileReader::Text::KeptWithMarkup)
        .load(
            folder, pending,
            [&](qsizetype index, QMNoteFileReader::Note &&read) {
                result.push_back(QMNote::noteFromReading(pending.at(index), std::move(read)));
                setCurProgress(curProgress() + 1.0);
                pacer.tick();
            },
            [&] { pacer.tick(); });
    return result;
}

void QMAppDelegate::loadItems()
{
    // The old list stays on screen while the scan runs and is replaced only once the new one is
    // complete, so that a reload never shows an empty table. Its texts go first: the table does
    // not show them and nothing can export them before the new list replaces them, so the
    // reload holds no more texts than a first load.
    bindingArray().releaseTexts();
    std::vector<QMNote> items = getItems();
    bindingArray().removeAllObjects();
    setTableViewEnabled(true);
    bindingArray().addObjectsFromArray(std::move(items));
}
