// SPDX-License-Identifier: MIT
#pragma once

#include "QMAppDelegate.h"

#include <QElapsedTimer>
#include <QMainWindow>
#include <QPointer>

#include <chrono>

#include <memory>

class QMHelpWindow;

namespace Ui {
class QMMainWindow;
}

// The main window. Like a layout loaded at start, it creates the controller, connects the
// controller's outlets and ties the controls to the controller's properties and summary.
class QMMainWindow : public QMainWindow
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(QMMainWindow)

public:
    explicit QMMainWindow(QWidget *parent = nullptr);
    ~QMMainWindow() override;

    QMAppDelegate *delegate() const { return m_delegate; }

    // Shows the window and tells the controller, at the next turn of the event loop, that
    // launching has finished; at quit, that the program terminates.
    void showAndFinishLaunching();

    // How long an export must have taken for its end to ask for attention, when the window is
    // not the active one by then: 5 s unless set otherwise.
    void setAttentionAfter(std::chrono::milliseconds duration) { m_attentionAfter = duration; }

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // A folder dropped on the window becomes the source (the destination control takes one
    // dropped on it for itself).
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void showSummary(const QMAppDelegate::Summary &summary);
    void showExportReport(const QString &report);
    void placeEmptyHint();
    void showHelp();
    void showAbout();
    void restoreLayout();
    void saveLayout() const;
    // Puts the focus back where it was before a load or an export took the controls.
    void restoreFocus();
    void announceStatusChange(const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles);

    std::unique_ptr<Ui::QMMainWindow> m_ui;
    QMAppDelegate *m_delegate;
    QPointer<QWidget> m_focusBeforeWork;
    QPointer<QMHelpWindow> m_help;
    bool m_focusToRestore = false;
    QElapsedTimer m_workClock;
    std::chrono::milliseconds m_attentionAfter{5000};
};
