// SPDX-License-Identifier: MIT
#include "QMModalSession.h"

#include <QApplication>
#include <QWindow>

namespace {
// Links nested modal sessions into a stack through m_outer: the constructor pushes, the destructor
// pops, and stopCurrent() only records a code in the top one, for its run() to return. Sessions
// must therefore end in the reverse order of their making.
QMModalSession *innermost = nullptr;
} // namespace

QMModalSession::QMModalSession(QWidget *window)
    : m_window(window)
    , m_outer(innermost)
{
    innermost = this;
    if (m_window) {
        // Kept above the window it was opened from, which gets the focus back when it closes.
        QWidget *opener = QApplication::activeWindow();
        if (opener && opener != m_window && !m_window->parentWidget()) {
            m_window->winId();
            m_window->windowHandle()->setTransientParent(opener->windowHandle());
        }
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
    // A session that has been stopped answers at once, without waiting for an event that may not
    // come.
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
