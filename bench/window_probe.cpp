// SPDX-License-Identifier: MIT
#include "window_probe.h"

#include "QMAppDelegate.h"

#include <QAbstractItemModel>
#include <QWindow>

namespace quillmere::bench {

namespace {

// Measures a load or export as the event loop sees it. timeStep() finds the step's start and end
// from the signals of the controller and its model, ProbeApplication::notify() dates the outermost
// event and reports paints of the watched widget, and EventLoopTicks records timer ticks whose
// gaps show how long the loop stood still. The waits process events themselves, so signals, paints
// and ticks arrive while timeStep() or showAndWait() is still running.
constexpr int tickIntervalMs = 10;
// Long enough for the slowest machine's largest corpus; a step that takes longer is reported.
constexpr auto stepTimeout = std::chrono::minutes(30);
// After its work, a step that has not painted the table by then is reported unpainted.
constexpr auto paintTimeout = std::chrono::seconds(5);

// `done` is tested before the first wait, so a condition already met processes nothing. The
// deadline is looked at only between two rounds of events: one long handler can run past it, and
// callers learn of a timeout only from their own flags.
void processEventsUntil(ProbeApplication &application, const std::function<bool()> &done, Clock::time_point deadline)
{
    while (!done() && Clock::now() < deadline) {
        // The ticks wake the loop at least every 10 ms.
        application.processEvents(QEventLoop::WaitForMoreEvents);
    }
}

} // namespace

double millisecondsBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

ProbeApplication::ProbeApplication(int &argc, char **argv)
    : QApplication(argc, argv)
    , m_mainThread(std::this_thread::get_id())
{ }

Clock::time_point ProbeApplication::dispatchStart() const
{
    return m_depth > 0 ? m_dispatchStart : Clock::now();
}

void ProbeApplication::watchPaints(QWidget *widget, std::function<void()> painted, std::function<void()> paintEnded)
{
    // There is one watch at a time; a new one replaces the last and forgets a paint still pending
    // from it.
    m_watched = widget;
    m_watchedPainted = false;
    m_painted = std::move(painted);
    m_paintEnded = std::move(paintEnded);
}

void ProbeApplication::stopWatchingPaints()
{
    m_watched = nullptr;
    m_painted = nullptr;
    m_paintEnded = nullptr;
}

bool ProbeApplication::notify(QObject *receiver, QEvent *event)
{
    // Events of other threads (a pool's, say) are not the event loop the user waits on.
    if (std::this_thread::get_id() != m_mainThread) {
        return QApplication::notify(receiver, event);
    }
    if (m_depth == 0) {
        m_dispatchStart = Clock::now();
    }
    // Decided before the dispatch, because handling the event may destroy the receiver, which
    // would clear the QPointer.
    const bool watchedPaint = event->type() == QEvent::Paint && m_watched && receiver == m_watched.data();
    // A handler that processes events itself comes back in here at depth 2 or more, so
    // m_dispatchStart keeps the time of the outermost event.
    ++m_depth;
    const bool result = QApplication::notify(receiver, event);
    --m_depth;
    // A nested paint is remembered until the outermost event ends.
    m_watchedPainted = m_watchedPainted || watchedPaint;
    if (watchedPaint && m_paintEnded) {
        m_paintEnded();
    }
    // At the end of the outermost event the painted window has been flushed to the display too.
    if (m_depth == 0 && m_watchedPainted) {
        m_watchedPainted = false;
        if (m_painted) {
            m_painted();
        }
    }
    return result;
}

EventLoopTicks::EventLoopTicks()
{
    // Room for 65536 ticks, about 11 minutes at 10 ms, before the vector has to grow during a
    // measurement.
    m_ticks.reserve(1 << 16);
    m_timer.start(tickIntervalMs, Qt::PreciseTimer, this);
}

// Relies on the ticks being in time order. From 0 to 50 ms with ticks at 10, 20 and 45, the gaps
// are 10, 10, 25 and a final 5, so the result is 25; with no tick in between it is the whole 50.
double EventLoopTicks::longestGapMs(Clock::time_point from, Clock::time_point to) const
{
    double longest = 0.0;
    Clock::time_point previous = from;
    for (const Clock::time_point tick : m_ticks) {
        if (tick <= from) {
            continue;
        }
        if (tick > to) {
            break;
        }
        longest = std::max(longest, millisecondsBetween(previous, tick));
        previous = tick;
    }
    return std::max(longest, millisecondsBetween(previous, to));
}

void EventLoopTicks::timerEvent(QTimerEvent *)
{
    m_ticks.push_back(Clock::now());
}

StepTiming timeStep(ProbeApplication &application, EventLoopTicks &ticks, QMAppDelegate *delegate,
                    QWidget *tableViewport, const std::function<void()> &request)
{
    StepTiming timing;
    Clock::time_point requested;
    Clock::time_point started;
    Clock::time_point finished;
    Clock::time_point painted;
    Clock::time_point firstRow;
    bool requestDone = false;
    bool rowAdded = false;

    // Whatever the request itself changes is the busy state, not the step.
    const auto change = [&] {
        // Only the first change counts. It is dated back to the start of the event that made it,
        // so work done before the first signal is part of the step.
        if (requestDone && !timing.started) {
            timing.started = true;
            started = application.dispatchStart();
        }
    };
    QObject connections; // destroyed first, which ends every connection below
    QAbstractItemModel *model = &delegate->bindingArray();
    QObject::connect(delegate, &QMAppDelegate::curProgressChanged, &connections, change);
    QObject::connect(delegate, &QMAppDelegate::maxProgressChanged, &connections, change);
    QObject::connect(delegate, &QMAppDelegate::tableViewEnabledChanged, &connections, change);
    QObject::connect(model, &QAbstractItemModel::modelAboutToBeReset, &connections, change);
    QObject::connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, &connections, change);
    QObject::connect(model, &QAbstractItemModel::rowsAboutToBeInserted, &connections, change);
    QObject::connect(model, &QAbstractItemModel::layoutAboutToBeChanged, &connections, change);
    QObject::connect(model, &QAbstractItemModel::dataChanged, &connections, change);
    // rowsAboutToBeInserted has already run `change` by now, so a step whose first change is an
    // insertion counts too, while rows inserted by the request itself do not.
    QObject::connect(model, &QAbstractItemModel::rowsInserted, &connections, [&] { rowAdded = timing.started; });
    QObject::connect(delegate, &QMAppDelegate::loadingChanged, &connections, [&](bool loading) {
        // Runs first, so that a step whose only signal is this one is both started and finished
        // here.
        change();
        if (!loading && timing.started && !timing.finished) {
            timing.finished = true;
            finished = Clock::now();
        }
    });
    if (tableViewport) {
        application.watchPaints(
            tableViewport,
            [&] {
                if (timing.finished && !timing.painted) {
                    timing.painted = true;
                    painted = Clock::now();
                }
            },
            [&] {
                if (rowAdded && !timing.rowPainted) {
                    timing.rowPainted = true;
                    firstRow = Clock::now();
                }
            });
    }

    ticks.clear();
    requested = Clock::now();
    request();
    requestDone = true;
    const Clock::time_point deadline = requested + stepTimeout;
    processEventsUntil(
        application, [&] { return timing.finished; }, deadline);
    if (tableViewport) {
        // If the step timed out, `deadline` has already passed and this wait ends at once.
        processEventsUntil(
            application, [&] { return timing.painted; }, std::min(deadline, Clock::now() + paintTimeout));
        // The callbacks refer to locals of this function, so they must be gone before it returns.
        application.stopWatchingPaints();
    }

    if (timing.started) {
        // Falls back from the paint to the end of the work, then to now for a step that timed out.
        // Requested at 0, started at 300, finished at 800 and painted at 830 ms gives a delay of
        // 300, work of 500 and 530 until painted.
        const Clock::time_point end = timing.painted ? painted : timing.finished ? finished : Clock::now();
        timing.delayMs = millisecondsBetween(requested, started);
        timing.workMs = millisecondsBetween(started, timing.finished ? finished : end);
        timing.paintedMs = millisecondsBetween(started, end);
        timing.longestGapMs = ticks.longestGapMs(started, end);
        if (timing.rowPainted) {
            timing.firstRowMs = millisecondsBetween(started, firstRow);
        }
    }
    return timing;
}

void showAndWait(ProbeApplication &application, QWidget &window, QWidget *paintedPart)
{
    bool painted = false;
    application.watchPaints(paintedPart, [&] { painted = true; });
    window.show();
    // The window handle is null until the native window exists. After ten seconds the wait ends
    // whether or not this holds.
    const auto exposed = [&] { return window.windowHandle() && window.windowHandle()->isExposed() && painted; };
    processEventsUntil(application, exposed, Clock::now() + std::chrono::seconds(10));
    application.stopWatchingPaints();
}

} // namespace quillmere::bench
