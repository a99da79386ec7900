// SPDX-License-Identifier: MIT
#pragma once

#include <QElapsedTimer>
#include <QtGlobal>

#include <functional>

// Keeps the window alive while a long step (a load, an export) holds the main thread: every
// servingIntervalMs it serves the events that are not the user's input (painting, resizing, the
// window manager's ping, timers). The user's input waits in the queue until the step has ended,
// as it does while a step holds the window.
//
// While one exists, nothing served may start a second step or change what this one works on:
// deferred calls wait for it to end (QMDeferredCall), and so does a close of the main window.
class QMEventPacer
{
public:
    // Also the most often the window is repainted during the step.
    static constexpr int servingIntervalMs = 50;
    // The longest one serving goes on while more events keep coming.
    static constexpr int servingTimeMs = 25;

    // `beforeServing` shows where the step stands (the bar, the current row) just before the
    // events that paint it are served.
    explicit QMEventPacer(std::function<void()> beforeServing = {});
    ~QMEventPacer();
    Q_DISABLE_COPY_MOVE(QMEventPacer)

    // Called often by the step: serves the events once servingIntervalMs has passed since the last time.
    void tick();
    // Serves the events now, as for something the step wants on screen at once.
    void serve();

    // Whether a step that serves events holds the main thread now.
    static bool isRunning();

private:
    std::function<void()> m_beforeServing;
    QElapsedTimer m_sinceServing;
};
