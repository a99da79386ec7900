// SPDX-License-Identifier: MIT
#include "QMAppDelegate.h"

#include "QMDefaultFolders.h"
#include "QMLicenseWindowController.h"
#include "QMNotificationCenter.h"

#include <QLabel>

namespace {

QMAppDelegate *theDelegate = nullptr;

const QString checkedItemsChangedName = QStringLiteral("checkedItemsChanged");

} // namespace

QMAppDelegate::QMAppDelegate(QObject *parent)
    : QObject(parent)
{
    theDelegate = this;
    QMNotificationCenter::defaultCenter().addObserver(this, checkedItemsChangedName,
                                                      [this](QObject *) { checkedItemsChanged(); });
    setDirty(true);
    connect(&m_list, &QMNoteListModel::checkToggled, this, &QMAppDelegate::toggleCheck);
    connect(this, &QMAppDelegate::curProgressChanged, this, &QMAppDelegate::showProgressDuringWork);
}

QMAppDelegate::~QMAppDelegate()
{
    QMNotificationCenter::defaultCenter().removeObserver(this);
    if (theDelegate == this) {
        theDelegate = nullptr;
    }
}

QMAppDelegate *QMAppDelegate::sharedInstance()
{
    return theDelegate;
}

void QMAppDelegate::connectOutlets(const Outlets &outlets)
{
    m_outlets = outlets;
}

QUrl QMAppDelegate::sourceDirectory()
{
    if (m_sourceDirectory.isEmpty()) {
        setDefaultSource();
    }
    return m_sourceDirectory;
}

QUrl QMAppDelegate::destinationDirectory()
{
    if (m_destinationDirectory.isEmpty()) {
        setDefaultDestination();
    }
    return m_destinationDirectory;
}

void QMAppDelegate::setSourceDirectory(const QUrl &url)
{
    if (!m_sourceDirectory.isEmpty() && m_sourceDirectory == url) {
        return;
    }
    m_sourceDirectory = url;
    emit sourceDirectoryChanged(url);
    performLoadingItemsThread();
}

void QMAppDelegate::setDestinationDirectory(const QUrl &url)
{
    m_destinationDirectory = url;
    emit destinationDirectoryChanged(url);
}

void QMAppDelegate::setDefaultSource()
{
    const QString folder = QMDefaultFolders::source();
    if (!folder.isEmpty()) {
        m_sourceDirectory = QMPathControl::folderUrl(folder);
    }
}

void QMAppDelegate::setDefaultDestination()
{
    // Not created here: the folder chooser offers that, and the export reports a missing one.
    m_destinationDirectory = QMPathControl::folderUrl(QMDefaultFolders::destination());
}

void QMAppDelegate::setTableViewEnabled(bool enabled)
{
    m_tableViewEnabled = enabled;
    emit tableViewEnabledChanged(enabled);
}

void QMAppDelegate::setMaxProgress(double value)
{
    m_maxProgress = value;
    emit maxProgressChanged(value);
}

void QMAppDelegate::setCurProgress(double value)
{
    m_curProgress = value;
    emit curProgressChanged(value);
}

void QMAppDelegate::setLoading(bool loading)
{
    m_loading = loading;
    emit loadingChanged(loading);
}

void QMAppDelegate::setWaiting(bool waiting)
{
    m_waiting = waiting;
    emit waitingChanged(waiting);
}

void QMAppDelegate::setDirty(bool dirty)
{
    m_dirty = dirty;
    emit dirtyChanged(dirty);
}

void QMAppDelegate::applicationDidFinishLaunching()
{
    if (QLabel *hint = m_outlets.emptyHint) {
        // The hint lies over the list, framed like a header, in the colours of the current style.
        hint->setForegroundRole(QPalette::WindowText);
        hint->setFrameShape(QFrame::StyledPanel);
    }
    performLoadingItemsThread();
}

void QMAppDelegate::applicationWillTerminate()
{
    QMLicenseWindowController::finalClose();
    QMNotificationCenter::defaultCenter().removeObserver(this);
}

void QMAppDelegate::showLicense()
{
    QMLicenseWindowController::showModal();
}

void QMAppDelegate::notifyUpdate()
{
    QMNotificationCenter::defaultCenter().post(checkedItemsChangedName, this);
}
