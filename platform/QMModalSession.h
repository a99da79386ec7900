// SPDX-License-Identifier: MIT
#pragma once

#include <QPointer>
#include <QWidget>

// A modal run of one window that its owner polls: begin shows the window application-modal,
// each run() handles the events that are there (waiting for the next one rather than spinning),
// stop() ends the run with a code, and the destructor ends the session. While a session runs,
// only its window takes input and deferred main-loop calls wait.
class QMModalSession
{
public:
    // The answer of run() while the session goes on.
    static constexpr int continueCode = -1002;

    explicit QMModalSession(QWidget *window);
    ~QMModalSession();
    QMModalSession(const QMModalSession &) = delete;
    QMModalSession &operator=(const QMModalSession &) = delete;

    // Handles pending events once; continueCode while the session goes on, else the stop code.
    int run();
    // Stops the innermost running session with `code`; does nothing when none runs.
    static void stopCurrent(int code);

private:
    QPointer<QWidget> m_window;
    QMModalSession *m_outer;
    int m_code = continueCode;
};
