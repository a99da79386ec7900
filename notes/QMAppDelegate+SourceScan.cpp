// SPDX-License-Identifier: MIT
// The source scan: every note file below the source folder becomes a note of the list.
#include "QMAppDelegate.h"

#include "QMEventPacer.h"
#include "QMNoteLoader.h"
#include "QMSourceEnumerator.h"

namespace {

// The part of the entry's last path component after its last "."; a name that only starts
// with a dot (".note") is a hidden file without an extension.
bool hasNoteExtension(const QByteArray &entry)
{
    static constexpr QByteArrayView extension(".note");
    if (!entry.endsWith(extension)) {
        return false;
    }
    const qsizetype nameStart = entry.lastIndexOf('/') + 1;
    return entry.size() - nameStart > extension.size();
}

} // namespace

std::vector<QMNote> QMAppDelegate::getItems()
{
    const QString folder = sourceDirectory().toLocalFile();
    // Filtered in place: a second list would stay beside the first until the last note is read.
    QList<QByteArray> pending = QMSourceEnumerator::entries(folder);
    pending.removeIf([](const QByteArray &entry) { return !hasNoteExtension(entry); });

    setCurProgress(0.0);
    setMaxProgress(double(pending.size()));
    std::vector<QMNote> result;
    result.reserve(std::size_t(pending.size()));
    // The notes are read on worker threads and come back here in list order, each as
    // noteFromFilename() would have made it, so the list and its log lines are as if read one by one.
    QMEventPacer pacer([this] { showProgress(); });
    QMNoteLoader().load(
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
    // The old list goes before the scan rather than after it, so that a reload never holds two
    // lists at once; the table sees the same two changes, and is not repainted meanwhile.
    bindingArray().removeAllObjects();
    std::vector<QMNote> items = getItems();
    setTableViewEnabled(true);
    bindingArray().addObjectsFromArray(std::move(items));
}
