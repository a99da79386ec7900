// SPDX-License-Identifier: MIT
#pragma once

#include "QMAppDelegate.h"

#include <QMainWindow>
#include <QPointer>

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
};
