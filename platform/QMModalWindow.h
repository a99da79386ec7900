// SPDX-License-Identifier: MIT
#pragma once

class QDialog;
class QEventLoop;

namespace QMModalWindow {

// Shows `window` application-modal, above the window it was opened from, and serves events in
// `loop` until the loop is quit (an answer that leaves the window on screen) or the window is
// closed (a button that closes it, its close button, Escape). While it runs, only `window` takes
// input and deferred main-loop calls wait (QMDeferredCall::performAfterDelay).
void run(QDialog *window, QEventLoop &loop);

} // namespace QMModalWindow
