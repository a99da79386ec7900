// SPDX-License-Identifier: MIT
#include "QMModalWindow.h"

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QWindow>

namespace QMModalWindow {

void run(QDialog *window, QEventLoop &loop)
{
    // Kept above the window it was opened from, which gets the focus back when it closes.
    QWidget *opener = QApplication::activeWindow();
    if (opener && opener != window && !window->parentWidget()) {
        window->winId();
        window->windowHandle()->setTransientParent(opener->windowHandle());
    }
    // Every way of closing a dialog (close(), Escape, the title bar's button) ends in finished().
    QObject::connect(window, &QDialog::finished, &loop, &QEventLoop::quit);
    window->setWindowModality(Qt::ApplicationModal);
    window->show();
    window->raise();
    window->activateWindow();
    if (window->isVisible()) {
        loop.exec();
    }
}

} // namespace QMModalWindow
