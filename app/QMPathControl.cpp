// SPDX-License-Identifier: MIT
#include "QMPathControl.h"

#include "QMLocalization.h"

#include <QAccessibleWidget>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QStyle>

namespace {

// The control as assistive technology sees it: a button whose Press action clicks it at the next
// turn of the event loop, so that the action returns at once instead of when the chooser has
// closed (a screen reader's call would wait for that and time out).
class PathControlInterface : public QAccessibleWidget
{
public:
    explicit PathControlInterface(QMPathControl *control)
        : QAccessibleWidget(control, QAccessible::Button)
    { }

    QStringList actionNames() const override { return QStringList{pressAction()} + QAccessibleWidget::actionNames(); }

    void doAction(const QString &actionName) override
    {
        if (actionName != pressAction()) {
            QAccessibleWidget::doAction(actionName);
            return;
        }
        QPointer<QWidget> control = widget();
        QMetaObject::invokeMethod(
            control,
            [control] {
                if (control && control->isEnabled()) {
                    static_cast<QMPathControl *>(control.data())->click();
                }
            },
            Qt::QueuedConnection);
    }
};

QAccessibleInterface *pathControlInterface(const QString &className, QObject *object)
{
    if (className == QLatin1String("QMPathControl")) {
        return new PathControlInterface(static_cast<QMPathControl *>(object));
    }
    return nullptr;
}

} // namespace

QMPathControl::QMPathControl(QWidget *parent)
    : QToolButton(parent)
{
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // Reachable with Tab like any other control (tool buttons are not by default on every platform).
    setFocusPolicy(Qt::StrongFocus);
    setIcon(style()->standardIcon(QStyle::SP_DirIcon));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAcceptDrops(true);
    static const bool accessibleInstalled = [] {
        QAccessible::installFactory(pathControlInterface);
        return true;
    }();
    Q_UNUSED(accessibleInstalled);
    connect(this, &QAbstractButton::clicked, this, &QMPathControl::popUpMenu);
}

QUrl QMPathControl::folderUrl(const QString &path)
{
    return QUrl::fromLocalFile(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
}

QString QMPathControl::draggedFolder(const QMimeData *data)
{
    if (!data || data->urls().size() != 1 || !data->urls().constFirst().isLocalFile()) {
        return {};
    }
    const QString path = data->urls().constFirst().toLocalFile();
    return QFileInfo(path).isDir() ? path : QString();
}

void QMPathControl::setLabel(const QString &label)
{
    m_label = label;
    updateAccessibleName();
}

void QMPathControl::updateAccessibleName()
{
    setAccessibleName(text().isEmpty() ? m_label : m_label + QStringLiteral(": ") + text());
}

void QMPathControl::dragEnterEvent(QDragEnterEvent *event)
{
    if (!draggedFolder(event->mimeData()).isEmpty()) {
        event->acceptProposedAction();
    }
}

void QMPathControl::dropEvent(QDropEvent *event)
{
    const QString folder = draggedFolder(event->mimeData());
    if (!folder.isEmpty()) {
        event->acceptProposedAction();
        setUrl(folderUrl(folder));
    }
}

void QMPathControl::setUrl(const QUrl &url)
{
    if (url == m_url) {
        return;
    }
    m_url = url;
    const QString path = QDir::toNativeSeparators(url.toLocalFile());
    const QString name = QFileInfo(url.toLocalFile()).fileName();
    setText(name.isEmpty() ? path : name);
    setToolTip(path);
    setAccessibleDescription(path);
    updateAccessibleName();
    emit urlChanged(url);
}

void QMPathControl::popUpMenu()
{
    QMenu menu(this);
    menu.addAction(QMLocalization::localizedString(QT_TRANSLATE_NOOP("Quillmere", "Choose…")), this,
                   &QMPathControl::showOpenPanel);
    bool entryRun = false;
    connect(&menu, &QMenu::triggered, &menu, [&entryRun] { entryRun = true; });
    if (m_delegate) {
        m_delegate->pathControlWillPopUpMenu(this, &menu);
    }
    // An entry the delegate has run already was the user's choice; the menu would only
    // offer it a second time.
    if (!entryRun && !menu.isEmpty()) {
        menu.exec(mapToGlobal(rect().bottomLeft()));
    }
}

void QMPathControl::showOpenPanel()
{
    QFileDialog panel(window());
    // Qt's own dialog, the same on every desktop.
    panel.setOption(QFileDialog::DontUseNativeDialog);
    // Room for the folder names and all the list's columns.
    panel.resize(panel.sizeHint().expandedTo(QSize(720, 460)));
    panel.setDirectory(startFolder());
    if (m_delegate) {
        m_delegate->pathControlWillDisplayOpenPanel(this, &panel);
    }
    if (panel.exec() != QDialog::Accepted || panel.selectedFiles().isEmpty()) {
        return;
    }
    // An empty or relative answer would name the program's working folder: not a choice.
    const QString chosen = panel.selectedFiles().constFirst();
    if (chosen.isEmpty() || QFileInfo(chosen).isRelative()) {
        return;
    }
    setUrl(folderUrl(chosen));
}

QString QMPathControl::startFolder() const
{
    // The shown folder, or the nearest folder above it when it does not exist (yet).
    QString folder = m_url.toLocalFile();
    while (!folder.isEmpty() && !QFileInfo(folder).isDir()) {
        const QString parent = QFileInfo(folder).path();
        if (parent == folder) {
            break;
        }
        folder = parent;
    }
    return folder;
}
