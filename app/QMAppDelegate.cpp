// SPDX-License-Identifier: MIT
#include "QMAppDelegate.h"

#include "QMDefaultFolders.h"
#include "QMLicenseWindowController.h"

#include <QFileInfo>
#include <QSettings>

namespace {

// Each key ties a stored choice to its name: under a renamed key nothing is found, and the default
// of the matching read applies.
const QString sourceSettingsKey = QStringLiteral("folders/source");
const QString destinationSettingsKey = QStringLiteral("folders/destination");
const QString keepDatesSettingsKey = QStringLiteral("export/keepDates");
const QString formatSettingsKey = QStringLiteral("export/format");
const QString notebookFoldersSettingsKey = QStringLiteral("export/notebookFolders");
const QString frontMatterSettingsKey = QStringLiteral("export/frontMatter");
const QString skipTemplatesSettingsKey = QStringLiteral("export/skipTemplates");

// The format's names in the settings, as the command line's --format takes them.
const char *const formatNames[] = {"text", "markdown", "obsidian", "html"};

} // namespace

// Stored choices go straight into the members, not through the setters, so starting up emits no
// change signals for them and writes nothing back.
QMAppDelegate::QMAppDelegate(QObject *parent)
    : QObject(parent)
    , m_registration(this)
{
    setDirty(true);
    // The hint's text from the start; the window shows it before the first load.
    m_summary.hintText = emptyHintText();
    const QSettings settings;
    m_keepDates = settings.value(keepDatesSettingsKey, true).toBool();
    const QString formatName = settings.value(formatSettingsKey).toString();
    // The stored name is matched by position, so formatNames must keep the order of the kinds:
    // "obsidian" is found at index 2 and gives Kind(2). A missing or unknown name matches nothing
    // and leaves the default kind.
    for (int kind = QMExportFormat::Text; kind <= QMExportFormat::Html; ++kind) {
        if (formatName == QLatin1String(formatNames[kind])) {
            m_exportFormat.kind = QMExportFormat::Kind(kind);
        }
    }
    m_exportFormat.notebookFolders = settings.value(notebookFoldersSettingsKey, false).toBool();
    m_exportFormat.frontMatter = settings.value(frontMatterSettingsKey, false).toBool();
    m_exportFormat.skipTemplates = settings.value(skipTemplatesSettingsKey, false).toBool();
    m_arrangedObjects.setSourceModel(&m_list);
    // The signal comes from the list itself, not from the filtered view over it, so toggleCheck()
    // can use the row as an index into arrayContent().
    connect(&m_list, &QMNoteListModel::checkToggled, this, &QMAppDelegate::toggleCheck);
}

QMAppDelegate::~QMAppDelegate() = default;

QMAppDelegate *QMAppDelegate::sharedInstance()
{
    return QMSharedInstance<QMAppDelegate>::get();
}

void QMAppDelegate::connectOutlets(const Outlets &outlets)
{
    m_outlets = outlets;
}

// Settled on first use and then kept: the remembered folder first, then the default. If neither
// exists the URL stays empty, and the next call tries again.
QUrl QMAppDelegate::sourceDirectory()
{
    if (m_sourceDirectory.isEmpty()) {
        m_sourceDirectory = rememberedFolder(sourceSettingsKey);
    }
    if (m_sourceDirectory.isEmpty()) {
        setDefaultSource();
    }
    return m_sourceDirectory;
}

QUrl QMAppDelegate::destinationDirectory()
{
    if (m_destinationDirectory.isEmpty()) {
        m_destinationDirectory = rememberedFolder(destinationSettingsKey);
    }
    if (m_destinationDirectory.isEmpty()) {
        setDefaultDestination();
    }
    return m_destinationDirectory;
}

// Choosing the current folder again does not reload. The member is set before the load is
// requested because the load starts later and asks sourceDirectory() only then; of two quick
// changes, both loads read the second folder.
void QMAppDelegate::setSourceDirectory(const QUrl &url)
{
    if (!m_sourceDirectory.isEmpty() && m_sourceDirectory == url) {
        return;
    }
    m_sourceDirectory = url;
    rememberFolder(sourceSettingsKey, url);
    emit sourceDirectoryChanged(url);
    performLoadingItemsThread();
}

// The list does not depend on the destination, so nothing is reloaded.
void QMAppDelegate::setDestinationDirectory(const QUrl &url)
{
    m_destinationDirectory = url;
    rememberFolder(destinationSettingsKey, url);
    emit destinationDirectoryChanged(url);
}

// Changes the setting alone: a source already settled in m_sourceDirectory stays, with its list,
// until the program starts again.
void QMAppDelegate::rememberSourceDirectory(const QUrl &url)
{
    rememberFolder(sourceSettingsKey, url);
}

QUrl QMAppDelegate::rememberedFolder(const QString &key)
{
    const QString path = QSettings().value(key).toString();
    // A folder that has gone since (a removed disk, a deleted export folder) gives the default.
    return !path.isEmpty() && QFileInfo(path).isDir() ? QMPathControl::folderUrl(path) : QUrl();
}

void QMAppDelegate::rememberFolder(const QString &key, const QUrl &url)
{
    // Any other URL, an empty one included, leaves the previously remembered folder in the
    // settings.
    if (url.isLocalFile()) {
        QSettings().setValue(key, url.toLocalFile());
    }
}

void QMAppDelegate::setDefaultSource()
{
    const QString folder = QMDefaultFolders::source(true);
    // Without a default folder the member stays empty, which callers of sourceDirectory() receive
    // as an empty URL.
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

// The bar's range does not follow from here; showProgress() passes the value on, and only when it
// is above zero.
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

// While this is on, the progress refresher keeps rescheduling itself and a filter change leaves
// the summary alone. Turning it off ends both, so it has to precede the notifyUpdate() that closes
// a run.
void QMAppDelegate::setLoading(bool loading)
{
    m_loading = loading;
    emit loadingChanged(loading);
}

void QMAppDelegate::setWaiting(bool waiting)
{
    m_waiting = waiting;
}

// With nothing ticked, this decides whether the hint shows: ticking sets it and an export clears
// it, so an export that unticks its last note does not bring the hint back.
void QMAppDelegate::setDirty(bool dirty)
{
    m_dirty = dirty;
}

void QMAppDelegate::setKeepDates(bool keep)
{
    if (keep == m_keepDates) {
        return;
    }
    m_keepDates = keep;
    QSettings().setValue(keepDatesSettingsKey, keep);
    emit keepDatesChanged(keep);
}

void QMAppDelegate::setExportFormat(const QMExportFormat &format)
{
    // An unchanged format is neither written nor announced, so a control that answers the signal
    // by setting the same value ends the exchange here.
    if (format == m_exportFormat) {
        return;
    }
    // A running export works on its own copy of the format, so a change made meanwhile counts from
    // the next export.
    m_exportFormat = format;
    QSettings settings;
    settings.setValue(formatSettingsKey, QLatin1String(formatNames[format.kind]));
    settings.setValue(notebookFoldersSettingsKey, format.notebookFolders);
    settings.setValue(frontMatterSettingsKey, format.frontMatter);
    settings.setValue(skipTemplatesSettingsKey, format.skipTemplates);
    emit exportFormatChanged(format);
}

void QMAppDelegate::applicationDidFinishLaunching()
{
    performLoadingItemsThread();
}

void QMAppDelegate::applicationWillTerminate()
{
    QMLicenseWindowController::finalClose();
}

void QMAppDelegate::showLicense()
{
    QMLicenseWindowController::showModal();
}

// Recounts the ticks over the whole list, so changes to many rows should be followed by one call,
// as in toggleCheckAll(), not one per row.
void QMAppDelegate::notifyUpdate()
{
    checkedItemsChanged();
}
