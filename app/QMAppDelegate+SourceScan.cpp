// SPDX-License-Identifier: MIT
// The source scan: every note file below the source folder becomes a note of the list.
#include "QMAppDelegate.h"

#include "QMNoteFileReader.h"
#include "QMSourceEnumerator.h"

std::vector<QMNote> QMAppDelegate::getItems()
{
    const QList<QByteArray> pending = QMSourceEnumerator::noteFiles(sourceDirectory().toLocalFile());

    setCurProgress(0.0);
    setMaxProgress(double(pending.size()));
    std::vector<QMNote> result;
    result.reserve(std::size_t(pending.size()));
    const QMNoteFileReader::FolderCache openFolders;
    for (const QByteArray &entry : std::as_const(pending)) {
        result.push_back(QMNote::noteFromFilename(entry));
        setCurProgress(curProgress() + 1.0);
    }
    return result;
}

void QMAppDelegate::loadItems()
{
    // The old list goes before the scan rather than after it, so that a reload never holds two
    // lists at once; the table sees the same two changes, and is not repainted meanwhile.
    bindingArray().removeAllObjects();
    std::vector<QMNote> items = getItems();
    setTableViewEnabled(true);
    bindingArray().addObjectsFromArray(std::move(items));
}
