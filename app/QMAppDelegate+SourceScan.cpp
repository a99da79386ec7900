// SPDX-License-Identifier: MIT
// The source scan: every note file below the source folder becomes a note of the list.
#include "QMAppDelegate.h"

#include "QMEventPacer.h"
#include "QMNoteLoader.h"

#include <chrono>
#include <thread>

QMNote QMAppDelegate::noteFromFilename(const QByteArray &relativePath)
{
    return QMNote::noteFromReading(relativePath, QMNoteFileReader::read(sourceDirectory().toLocalFile(), relativePath,
                                                                        QMNoteFileReader::Text::KeptWithMarkup));
}

void QMAppDelegate::loadItems()
{
    // The old list stays on screen until the first new notes have been read, so that a reload
    // never shows an empty table. Its texts go first, before any new one is read: the table does
    // not show them and nothing can export them before the new notes replace them.
    bindingArray().releaseTexts();
    const QString folder = sourceDirectory().toLocalFile();
    std::vector<QMNote> arrived;
    bool replaced = false;
    // The bar stands as the request left it until the listing has counted the notes.
    bool counted = false;
    const auto replaceList = [&] {
        if (!replaced) {
            freeElsewhere([notes = bindingArray().removeAllObjects()] {});
            if (counted) {
                bindingArray().reserve(std::size_t(maxProgress()));
            }
            replaced = true;
        }
    };
    // The notes read since the window was last painted join the list just before it is painted
    // again, so that the table fills as they are read, a batch every serving interval.
    const auto showArrived = [&] {
        if (!arrived.empty()) {
            replaceList();
            // A sorted list takes the batch in one piece and is then put in order as a whole:
            // rows put in their places one at a time cost the table seconds per batch.
            arrangedObjects().setDynamicSortFilter(false);
            bindingArray().addObjectsFromArray(std::exchange(arrived, {}));
            arrangedObjects().setDynamicSortFilter(true);
        }
        if (counted) {
            showProgress();
        }
    };
    QMEventPacer pacer(showArrived);

    setCurProgress(0.0);
    // The notes are read on worker threads as they are found and come back here in list order,
    // each as noteFromFilename() would have made it, so the list and its log lines are as if read
    // one by one.
    QMNoteLoader(QMNoteFileReader::Text::KeptWithMarkup)
        .load(
            folder,
            [&](qsizetype, const QByteArray &relativePath, QMNoteFileReader::Note &&read) {
                // The new notes take the room of the old ones, which are freed while the first
                // new one is shown; the window is served meanwhile.
                while (freeing()) {
                    pacer.tick();
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
                arrived.push_back(QMNote::noteFromReading(relativePath, std::move(read)));
                setCurProgress(curProgress() + 1.0);
                // The first note is shown at once, the rest at the pacer's pace.
                if (replaced) {
                    pacer.tick();
                } else {
                    pacer.serve();
                }
            },
            [&](qsizetype count) {
                setMaxProgress(double(count));
                counted = true;
                if (replaced) {
                    bindingArray().reserve(std::size_t(count));
                }
            },
            [&] { pacer.tick(); });
    showArrived();
    replaceList();
    // Only now, as before the first rows came: what the user does meanwhile waits for the load.
    setTableViewEnabled(true);
}

void QMAppDelegate::freeElsewhere(std::function<void()> garbage)
{
    m_freeing = std::async(std::launch::async, [before = std::move(m_freeing), garbage = std::move(garbage)]() mutable {
        if (before.valid()) {
            before.wait();
        }
        garbage = {};
    });
}

bool QMAppDelegate::freeing() const
{
    return m_freeing.valid() && m_freeing.wait_for(std::chrono::seconds(0)) != std::future_status::ready;
}
