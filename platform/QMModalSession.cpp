// SPDX-License-Identifier: MIT
#include "QMModalSession.h"

#include <QCoreApplication>

namespace {
QMModalSession *innermost = nullptr;
} // namespace

QMModalSession::QMModalSession(QWidget *window)
    : m_window(window)
    , m_outer(innermost)
{
    innermost = this;
    if (m_window) {
        m_window->setWindowModality(Qt::ApplicationModal);
        m_window->show();
        m_window->raise();
        m_window->activateWindow();
    }
}

QMModalSession::~QMModalSession()
{
    innermost = m_outer;
}

int QMModalSession::run()
{
    if (m_code == continueCode) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return m_code;
}

void QMModalSession::stopCurrent(int code)
{
    if (innermost) {
        innermost->m_code = code;
    }
}
