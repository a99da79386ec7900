// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class QDialog;
template<class T> class QMSharedInstance;
namespace Ui {
class QMLicenseWindow;
}

// The window that shows the program's licence text, run modally. There is one controller for
// the whole process, made at first need; its window is made from the layout "QMLicenseWindow"
// when it is first shown.
class QMLicenseWindowController : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(QMLicenseWindowController)

public:
    // The shared instance: made at the first call with `create`, kept until the application object
    // goes; nullptr before it is made.
    static QMLicenseWindowController *sharedInstanceWithAutoCreate(bool create);
    static QMLicenseWindowController *sharedInstance();
    // Shows the window modally; returns when it has closed.
    static void showModal();
    // Closes the window if it was ever made; makes nothing.
    static void finalClose();

    // The window, made from its layout at the first call.
    QDialog *window();
    // The text of the LICENSE resource, read at the first call that succeeds and kept from then
    // on. Empty while the resource is missing or not valid UTF-8.
    QString licenseText();

public slots:
    void close();

private:
    friend class QMSharedInstance<QMLicenseWindowController>;
    QMLicenseWindowController();
    ~QMLicenseWindowController() override;

    void showWindowModal();

    std::unique_ptr<Ui::QMLicenseWindow> m_ui;
    std::unique_ptr<QDialog> m_window;
    std::optional<QString> m_licenseText;
};
