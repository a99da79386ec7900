// SPDX-License-Identifier: MIT
// Loading and exporting in two steps: the request puts the window into its busy state
// at once, the work itself runs a second later, so the busy state is on screen before the
// work holds the window.
#include "QMAppDelegate.h"

#include "QMDeferredCall.h"
#include "QMEventPacer.h"
#include "QMLocalization.h"

namespace {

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
    QMDeferredCall::performAfterDelay(this, int(executeDelay().count()), [this] { executeLoadingItemsThread(); });
}

void QMAppDelegate::performExportItemsThread()
{
    if (deferWhileWorking([this] { performExportItemsThread(); })) {
        return;
    }
    // The export shows its progress itself while it writes, so it needs no refresher.
    beginBusyState(QT_TRANSLATE_NOOP("Quillmere", "Exporting…"), false);
    QMDeferredCall::performAfterDelay(this, int(executeDelay().count()), [this] { executeExportingItemsThread(); });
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
    setExportReport({});
    // The bar shows while this is on. First, so that the window sees the work begin while the
    // controls are as the user left them (and the focus where the user had it).
    setLoading(true);
    // The switch keeps its state.
    setSummary({
        .statusText = QMLocalization::localizedString(statusTextKey),
        .checkAllChecked = summary().checkAllChecked,
        .exportEnabled = false,
        .checkAllEnabled = false,
        .hintShown = showHint,
        .hintText = emptyHintText(),
    });
    setTableViewEnabled(false);
    setProgressbarMaximum(100);
    setWaiting(false);
    setCurProgress(0.0);
}

void QMAppDelegate::endBusyState()
{
    setLoading(false);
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
    // Before the work has counted its steps, the range of the request stands.
    if (maxProgress() > 0.0) {
        setProgressbarMaximum(int(maxProgress()));
    }
    setProgressbarValue(int(curProgress()));
}

void QMAppDelegate::setProgressbarMaximum(int maximum)
{
    m_progressbarMaximum = maximum;
    emit progressbarMaximumChanged(maximum);
}

void QMAppDelegate::setProgressbarValue(int value)
{
    m_progressbarValue = value;
    emit progressbarValueChanged(value);
}
