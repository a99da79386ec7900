// SPDX-License-Identifier: MIT
#include "QMDeferredCall.h"

#include "QMEventPacer.h"

#include <QApplication>
#include <QTimer>

namespace QMDeferredCall {

namespace {
// How often a call that fell due during a modal loop looks again whether the loop has ended.
constexpr int modalRetryMs = 50;

// Whether a modal window or pop-up menu is running now, or a step of work that
// serves events while it holds the main thread: a call that started another step there would
// run inside it.
bool mainLoopIsHeld()
{
    return QApplication::activeModalWidget() != nullptr || QApplication::activePopupWidget() != nullptr
        || QMEventPacer::isRunning();
}
} // namespace

void performAfterDelay(QObject *context, int delayMs, std::function<void()> call)
{
    QTimer::singleShot(delayMs, context, [context, call = std::move(call)]() mutable {
        if (mainLoopIsHeld()) {
            performAfterDelay(context, modalRetryMs, std::move(call));
            return;
        }
        call();
    });
}

void dispatchAfter(QObject *context, int delayMs, std::function<void()> call)
{
    QTimer::singleShot(delayMs, context, std::move(call));
}

} // namespace QMDeferredCall
