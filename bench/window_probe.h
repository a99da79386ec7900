// SPDX-License-Identifier: MIT
#pragma once

#include <QApplication>
#include <QBasicTimer>
#include <QPointer>

#include <chrono>
#include <functional>
#include <thread>
#include <vector>

class QMAppDelegate;

namespace quillmere::bench {

using Clock = std::chrono::steady_clock;

double millisecondsBetween(Clock::time_point from, Clock::time_point to);

// The application, watching its own event loop: when the outermost event being handled now
// began, and when a watched widget has been painted and the window flushed.
class ProbeApplication : public QApplication
{
public:
    ProbeApplication(int &argc, char **argv);

    // When the main thread began handling its outermost current event; now when it handles none.
    Clock::time_point dispatchStart() const;

    // Calls `painted` at the end of each outermost event during which `widget` got a paint event,
    // and `paintEnded` at the end of each of those paint events, also inside a long step that
    // serves events itself.
    void watchPaints(QWidget *widget, std::function<void()> painted, std::function<void()> paintEnded = {});
    void stopWatchingPaints();

    bool notify(QObject *receiver, QEvent *event) override;

private:
    std::thread::id m_mainThread;
    int m_depth = 0;
    Clock::time_point m_dispatchStart;
    QPointer<QWidget> m_watched;
    bool m_watchedPainted = false;
    std::function<void()> m_painted;
    std::function<void()> m_paintEnded;
};

// A 10 ms timer on the main thread: the time between two of its ticks is time in which the
// event loop served nothing.
class EventLoopTicks : public QObject
{
public:
    EventLoopTicks();

    void clear() { m_ticks.clear(); }
    // The longest stretch between `from` and `to` without a tick.
    double longestGapMs(Clock::time_point from, Clock::time_point to) const;

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    QBasicTimer m_timer;
    std::vector<Clock::time_point> m_ticks;
};

// One load or export as the user waits for it. The request only puts the window in its busy
// state; the step itself runs a fixed delay later, so it is timed from the start of the event
// that runs it (the first change of the controller's properties or list after the request)
// to the end of its work (`loading` turns false) and to the table's first paint after that.
struct StepTiming
{
    bool started = false;
    bool finished = false;
    bool painted = false;
    double delayMs = 0.0; // from the request to the step's start: the fixed delay, left out of the rest
    double workMs = 0.0; // from the step's start until `loading` turns false
    double paintedMs = 0.0; // from the step's start until the table has been painted after that
    bool rowPainted = false;
    double firstRowMs = 0.0; // from the step's start until the table was painted with a row it added
    double longestGapMs = 0.0; // without event processing, from the step's start to the end
};

// Runs `request` and waits for the step it starts. With a table, the step ends when the table
// is painted; without (a window that is never shown), when its work ends.
StepTiming timeStep(ProbeApplication &application, EventLoopTicks &ticks, QMAppDelegate *delegate,
                    QWidget *tableViewport, const std::function<void()> &request);

// Shows `window` and waits until it is on screen and `paintedPart` of it has been painted.
void showAndWait(ProbeApplication &application, QWidget &window, QWidget *paintedPart);

} // namespace quillmere::bench
