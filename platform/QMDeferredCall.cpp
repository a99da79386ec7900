// SPDX-License-Identifier: MIT
#include "QMDeferredCall.h"

#include <QApplication>
#include <QTimer>

namespace QMDeferredCall {

namespace {
// How often a call that fell due during a modal loop looks again whether the loop has ended.
constexpr int modalRetryMs = 50;

// Whether a modal window, modal session or pop-up menu is running now.
bool isModalLoopRunning()
{
    return QApplication::activeModalWidget() != nullptr || QApplication::activePopupWidget() != nullptr;
}
} // namespace

void performAfterDelay(QObject *context, int delayMs, std::function<void()> call)
{
    QTimer::singleShot(delayMs, context, [context, call = std::move(call)]() mutable {
        if (isModalLoopRunning()) {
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
