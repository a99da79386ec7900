// SPDX-License-Identifier: MIT
#pragma once

#include <QToolButton>
#include <QUrl>

class QFileDialog;
class QMenu;

// Shows one folder: its icon and name, with the full path as tool tip and as accessible
// description, so that a screen reader can say which folder is chosen. A click pops up a menu
// whose first entry opens the folder chooser; a folder chosen there becomes the control's url.
// The control's identifier is its object name.
class QMPathControl : public QToolButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(QMPathControl)
    Q_PROPERTY(QUrl url READ url WRITE setUrl NOTIFY urlChanged)

public:
    // Asked before the menu pops up and before the chooser is shown; it may change either.
    class Delegate
    {
    public:
        virtual void pathControlWillPopUpMenu(QMPathControl *control, QMenu *menu) = 0;
        virtual void pathControlWillDisplayOpenPanel(QMPathControl *control, QFileDialog *panel) = 0;

    protected:
        ~Delegate() = default;
    };

    explicit QMPathControl(QWidget *parent = nullptr);

    // The file URL of a folder in the one form the program keeps folders in, so that the same
    // folder always gives an equal URL.
    static QUrl folderUrl(const QString &path);

    // Not owned; it must outlive the control.
    void setDelegate(Delegate *delegate) { m_delegate = delegate; }

    QUrl url() const { return m_url; }
    void setUrl(const QUrl &url);

signals:
    void urlChanged(const QUrl &url);

private:
    void popUpMenu();
    void showOpenPanel();
    QString startFolder() const;

    Delegate *m_delegate = nullptr;
    QUrl m_url;
};
