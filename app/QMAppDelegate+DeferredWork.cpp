// SPDX-License-Identifier: MIT
// Loading and exporting in two steps: the request puts the window into its busy state
// at once, the work itself runs a second later, so the busy state is on screen before the
// work holds the window.
#include "QMAppDelegate.h"

#include "QMDeferredCall.h"
#include "QMEventPacer.h"
#include "QMLocalization.h"

#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

namespace {

constexpr int executeDelayMs = 1000;
constexpr int refresherDeadlineMs = 2000;
// The refresher repeats at a display-friendly pace instead of at every turn of the loop.
constexpr int refresherIntervalMs = 30;

} // namespace

void QMAppDelegate::performLoadingItemsThread()
{
    if (deferWhileWorking([this] { performLoadingItemsThread(); })) {
        return;
    }
    beginBusyState(QT_TRANSLATE_NOOP("Quillmere", "Loading…"), true);
    QMDeferredCall::dispatchAfter(this, refresherDeadlineMs, [this] { runProgressRefresher(); });
    QMDeferredCall::performAfterDelay(this, executeDelayMs, [this] { executeLoadingItemsThread(); });
}

void QMAppDelegate::performExportItemsThread()
{
    if (deferWhileWorking([this] { performExportItemsThread(); })) {
        return;
    }
    // The export shows its progress itself while it writes, so it needs no refresher.
    beginBusyState(QT_TRANSLATE_NOOP("Quillmere", "Exporting…"), false);
    QMDeferredCall::performAfterDelay(this, executeDelayMs, [this] { executeExportingItemsThread(); });
}

void QMAppDelegate::exportAction()
{
    performExportItemsThread();
}

bool QMAppDelegate::deferWhileWorking(std::function<void()> request)
{
    // Asked for by something the running load or export served (a timer, say): its busy state
    // would overwrite that of the running one, so the request waits until that has ended.
    if (!QMEventPacer::isRunning()) {
        return false;
    }
    QMDeferredCall::performAfterDelay(this, 0, std::move(request));
    return true;
}

void QMAppDelegate::beginBusyState(const char *statusTextKey, bool showHint)
{
    // The last export's report holds until the next load or export.
    hideExportReport();
    if (QProgressBar *bar = m_outlets.progressbar) {
        bar->show();
    }
    if (QLabel *label = m_outlets.statusLabel) {
        label->setText(QMLocalization::localizedString(statusTextKey));
    }
    if (QPushButton *button = m_outlets.exportButton) {
        button->setEnabled(false);
    }
    if (QCheckBox *checkAll = m_outlets.checkAllSwitch) {
        checkAll->setEnabled(false);
    }
    showEmptyHint(showHint, false);
    setTableViewEnabled(false);
    if (QProgressBar *bar = m_outlets.progressbar) {
        bar->setRange(0, 100);
    }
    setLoading(true);
    setWaiting(false);
    setCurProgress(0.0);
}

void QMAppDelegate::endBusyState()
{
    setLoading(false);
    if (QProgressBar *bar = m_outlets.progressbar) {
        bar->hide();
    }
    notifyUpdate();
}

void QMAppDelegate::executeLoadingItemsThread()
{
    loadItems();
    endBusyState();
}

void QMAppDelegate::executeExportingItemsThread()
{
    setDirty(false);
    exportItems();
    endBusyState();
}

void QMAppDelegate::runProgressRefresher()
{
    if (!loading()) {
        return;
    }
    // A running load or export shows its progress itself, at its own pace.
    if (!QMEventPacer::isRunning()) {
        showProgress();
    }
    QMDeferredCall::dispatchAfter(this, refresherIntervalMs, [this] { runProgressRefresher(); });
}

void QMAppDelegate::showProgress()
{
    if (QProgressBar *bar = m_outlets.progressbar) {
        // Before the work has counted its steps, the range of the request stands.
        if (maxProgress() > 0.0) {
            bar->setMaximum(int(maxProgress()));
        }
        bar->setValue(int(curProgress()));
    }
}
