// SPDX-License-Identifier: MIT
#pragma once

#include "QMNoteListModel.h"
#include "QMNoteListProxyModel.h"
#include "QMNoteStatus.h"
#include "QMPathControl.h"

#include <QObject>
#include <QPointer>
#include <QUrl>

#include <functional>
#include <vector>

class QCheckBox;
class QMExportRun;
class QLabel;
class QMainWindow;
class QProgressBar;
class QPushButton;
class QTableView;

// The program's one controller: it holds the note list, the source and destination folders,
// the flags and counters that drive the main window, and the window's controls. Loading,
// ticking, exporting and folder choosing are its operations.
class QMAppDelegate : public QObject, public QMPathControl::Delegate
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(QMAppDelegate)
    Q_PROPERTY(QUrl sourceDirectory READ sourceDirectory WRITE setSourceDirectory NOTIFY sourceDirectoryChanged)
    Q_PROPERTY(QUrl destinationDirectory READ destinationDirectory WRITE setDestinationDirectory NOTIFY
                   destinationDirectoryChanged)
    Q_PROPERTY(bool tableViewEnabled READ tableViewEnabled WRITE setTableViewEnabled NOTIFY tableViewEnabledChanged)
    Q_PROPERTY(double maxProgress READ maxProgress WRITE setMaxProgress NOTIFY maxProgressChanged)
    Q_PROPERTY(double curProgress READ curProgress WRITE setCurProgress NOTIFY curProgressChanged)
    Q_PROPERTY(bool loading READ loading WRITE setLoading NOTIFY loadingChanged)
    Q_PROPERTY(bool waiting READ waiting WRITE setWaiting NOTIFY waitingChanged)
    Q_PROPERTY(bool dirty READ dirty WRITE setDirty NOTIFY dirtyChanged)
    Q_PROPERTY(bool keepDates READ keepDates WRITE setKeepDates NOTIFY keepDatesChanged)

public:
    // The main window's controls, connected once by the window.
    struct Outlets
    {
        QPointer<QMainWindow> window;
        QPointer<QMPathControl> sourcePathControl;
        QPointer<QProgressBar> progressbar;
        QPointer<QLabel> statusLabel;
        QPointer<QCheckBox> checkAllSwitch;
        QPointer<QTableView> tableView;
        QPointer<QPushButton> exportButton;
        QPointer<QLabel> emptyHint;
        // What the last export did, with the button that opens its folder.
        QPointer<QWidget> exportReport;
        QPointer<QLabel> exportReportLabel;
    };

    explicit QMAppDelegate(QObject *parent = nullptr);
    ~QMAppDelegate() override;

    // The application's delegate: the one controller, or none before it exists.
    static QMAppDelegate *sharedInstance();

    void connectOutlets(const Outlets &outlets);

    // At the first read, the folder chosen in an earlier run if it is still there, else the
    // default; without a change announcement. The setters remember the folder for later runs.
    QUrl sourceDirectory();
    void setSourceDirectory(const QUrl &url);
    QUrl destinationDirectory();
    void setDestinationDirectory(const QUrl &url);

    const std::vector<QMNote> &arrayContent() const { return m_list.items(); }
    // The list seen through its model: every change made through it reaches the table.
    QMNoteListModel &bindingArray() { return m_list; }
    // The list as the table shows it, sorted and filtered; its rows map to list positions.
    QMNoteListProxyModel &arrangedObjects() { return m_arrangedObjects; }

    bool tableViewEnabled() const { return m_tableViewEnabled; }
    void setTableViewEnabled(bool enabled);
    double maxProgress() const { return m_maxProgress; }
    void setMaxProgress(double value);
    double curProgress() const { return m_curProgress; }
    void setCurProgress(double value);
    bool loading() const { return m_loading; }
    void setLoading(bool loading);
    bool waiting() const { return m_waiting; }
    void setWaiting(bool waiting);
    bool dirty() const { return m_dirty; }
    void setDirty(bool dirty);
    // Whether an exported file gets its note's last change as its modification time rather than
    // the time of the export. On unless the user turned it off in an earlier run; remembered.
    bool keepDates() const { return m_keepDates; }
    void setKeepDates(bool keep);

    void applicationDidFinishLaunching();
    void applicationWillTerminate();

    void performLoadingItemsThread();
    void performExportItemsThread();

    // Folder choosing: a click on either path control leads straight to its folder chooser.
    void pathControlWillPopUpMenu(QMPathControl *control, QMenu *menu) override;
    void pathControlWillDisplayOpenPanel(QMPathControl *control, QFileDialog *panel) override;

    // Check state of the list.
    // Ascending list positions of the ticked notes.
    std::vector<int> getCheckedItemsSet() const;
    quint64 getCheckedItemsCount() const;
    // `reason` says why, for QMNoteStatusFailed.
    void setStatusForRowIdx(int row, QMNoteStatus toStatus, const QString &reason = {});

public slots:
    void toggleCheck(int row);
    // Without a filter, every note; with one, the shown notes only.
    void toggleCheckAll();
    // Shows only the notes whose title, folder or notebook holds `text`; every note for an empty text.
    void setFilterText(const QString &text);
    void exportAction();
    // Shows the folder the last export wrote into, in the desktop's file manager.
    void openDestinationAction();
    // Opens the source folder's chooser.
    void openAction();
    // Shows the licence text; returns when its window has closed.
    void showLicense();

signals:
    void sourceDirectoryChanged(const QUrl &url);
    void destinationDirectoryChanged(const QUrl &url);
    void tableViewEnabledChanged(bool enabled);
    void maxProgressChanged(double value);
    void curProgressChanged(double value);
    void loadingChanged(bool loading);
    void waitingChanged(bool waiting);
    void dirtyChanged(bool dirty);
    void keepDatesChanged(bool keep);

private:
    void setDefaultSource();
    void setDefaultDestination();
    // The folder remembered under `key` if it is still a folder, else an empty URL.
    static QUrl rememberedFolder(const QString &key);
    static void rememberFolder(const QString &key, const QUrl &url);

    // True when `request` has to wait for a running load or export, and waits now.
    bool deferWhileWorking(std::function<void()> request);
    void beginBusyState(const char *statusTextKey, bool showHint);
    void endBusyState();
    Q_INVOKABLE void executeLoadingItemsThread();
    Q_INVOKABLE void executeExportingItemsThread();
    void runProgressRefresher();
    void showProgress();

    std::vector<QMNote> getItems();
    void loadItems();

    void exportItems();
    // Asks whether the missing folder at `path` is to be made; true for "Yes".
    static bool askToCreateFolder(QWidget *parent, const QString &path);
    // Runs the steps for the note in `row` and shows their outcome on its row.
    void exportItem(int row, QMExportRun &run);
    void showExportReport(const QMExportRun &run, std::size_t checkedCount);
    void hideExportReport();

    void notifyUpdate();
    void checkedItemsChanged();
    void showEmptyHint(bool visible, bool nothingMatches);
    // Scrolls the table to the note at list position `row` if the table shows it.
    void scrollRowToVisible(int row);

    Outlets m_outlets;
    QUrl m_sourceDirectory;
    QUrl m_destinationDirectory;
    // The folder of the export that the report tells about.
    QUrl m_reportedDirectory;
    QMNoteListModel m_list;
    QMNoteListProxyModel m_arrangedObjects;
    double m_maxProgress = 0.0;
    double m_curProgress = 0.0;
    bool m_tableViewEnabled = false;
    bool m_loading = false;
    bool m_waiting = false;
    bool m_dirty = false;
    bool m_keepDates = true;
};
