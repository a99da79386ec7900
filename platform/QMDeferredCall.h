// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>

#include <functional>

// The two ways the program defers work to a later turn of the event loop.
namespace QMDeferredCall {

// Runs `call` once, no earlier than `delayMs` from now, and only while no modal window or
// pop-up menu is running, nor a long step that serves events meanwhile
// (QMEventPacer): when it falls due inside one of those, it waits until that has ended. It is
// dropped if `context` is destroyed first.
void performAfterDelay(QObject *context, int delayMs, std::function<void()> call);

// Runs `call` once, `delayMs` from now (or as soon as the thread is free after that),
// in any event loop, modal ones included. It is dropped if `context` is destroyed first.
void dispatchAfter(QObject *context, int delayMs, std::function<void()> call);

} // namespace QMDeferredCall
