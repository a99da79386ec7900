// SPDX-License-Identifier: MIT
#pragma once

#include <QToolButton>
#include <QUrl>

class QFileDialog;
class QMenu;
class QMimeData;

// Shows one folder: its icon and name, with the full path as tool tip and as accessible
// description, so that a screen reader can say which folder is chosen; the accessible name is
// the control's label and the shown name, the words a voice control user says. A click pops up
// a menu whose first entry opens the folder chooser; a folder chosen there, or dropped on the
// control, becomes the control's url. The control's identifier is its object name.
class QMPathControl : public QToolButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(QMPathControl)
    Q_PROPERTY(QUrl url READ url WRITE setUrl NOTIFY urlChanged)
    Q_PROPERTY(QString label READ label WRITE setLabel)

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
    // The folder that a drag carries: one local folder, else an empty text.
    static QString draggedFolder(const QMimeData *data);

    // Not owned; it must outlive the control.
    void setDelegate(Delegate *delegate) { m_delegate = delegate; }

    QUrl url() const { return m_url; }
    void setUrl(const QUrl &url);
    // What the control stands for ("Source folder"), the start of its accessible name.
    QString label() const { return m_label; }
    void setLabel(const QString &label);

signals:
    void urlChanged(const QUrl &url);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void updateAccessibleName();
    void popUpMenu();
    void showOpenPanel();
    QString startFolder() const;

    Delegate *m_delegate = nullptr;
    QUrl m_url;
    QString m_label;
};
