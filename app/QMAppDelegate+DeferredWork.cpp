// SPDX-License-Identifier: MIT
// Loading and exporting in two steps: the request puts the window into its busy state
// at once, the work itself runs a second later, so the busy state is on screen before the
// work holds the window.
#include "QMAppDelegate.h"

#include "QMDeferredCall.h"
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
// During the scan and the export the window takes no input; the bar is repainted at most this often.
constexpr int workPaintIntervalMs = 50;

} // namespace

void QMAppDelegate::performLoadingItemsThread()
{
    beginBusyState(QT_TRANSLATE_NOOP("Quillmere", "Loading…"), true);
    QMDeferredCall::dispatchAfter(this, refresherDeadlineMs, [this] { runProgressRefresher(); });
    QMDeferredCall::performAfterDelay(this, executeDelayMs, [this] { executeLoadingItemsThread(); });
}

void QMAppDelegate::performExportItemsThread()
{
    // The export shows its progress itself while it writes (showProgressDuringWork), so it needs no refresher.
    beginBusyState(QT_TRANSLATE_NOOP("Quillmere", "Exporting…"), false);
    QMDeferredCall::performAfterDelay(this, executeDelayMs, [this] { executeExportingItemsThread(); });
}

void QMAppDelegate::exportAction()
{
    performExportItemsThread();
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
    showProgress();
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

void QMAppDelegate::showProgressDuringWork()
{
    QProgressBar *bar = m_outlets.progressbar;
    if (!bar || !loading()) {
        return;
    }
    if (m_progressPaintClock.isValid() && m_progressPaintClock.elapsed() < workPaintIntervalMs) {
        return;
    }
    m_progressPaintClock.start();
    showProgress();
    // The work holds the event loop, so the bar is painted now rather than at the next turn.
    bar->repaint();
}
