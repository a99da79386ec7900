// SPDX-License-Identifier: MIT
#include "QMEventPacer.h"

#include <QCoreApplication>

namespace {
// Pacers alive on the main thread; only the main thread makes them.
int runningPacers = 0;
} // namespace

QMEventPacer::QMEventPacer(std::function<void()> beforeServing)
    : m_beforeServing(std::move(beforeServing))
{
    ++runningPacers;
    m_sinceServing.start();
}

QMEventPacer::~QMEventPacer()
{
    --runningPacers;
}

void QMEventPacer::tick()
{
    if (m_sinceServing.elapsed() >= servingIntervalMs) {
        serve();
    }
}

void QMEventPacer::serve()
{
    if (m_beforeServing) {
        m_beforeServing();
    }
    // Until none are left: rows that joined a view are laid out in one pass and painted in the
    // next, so that a single pass would show them only at the following serving.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, servingTimeMs);
    m_sinceServing.start();
}

bool QMEventPacer::isRunning()
{
    return runningPacers > 0;
}
