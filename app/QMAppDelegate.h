// SPDX-License-Identifier: MIT
#pragma once

#include "QMExportFormat.h"
#include "QMExportLinkTargets.h"
#include "QMExportRun.h"
#include "QMNoteListModel.h"
#include "QMNoteListProxyModel.h"
#include "QMNoteStatus.h"
#include "QMPathControl.h"
#include "QMSharedInstance.h"

#include <QObject>
#include <QPointer>
#include <QUrl>

#include <chrono>
#include <functional>
#include <future>
#include <vector>

class QMainWindow;
class QTableView;

// The program's one controller: it holds the note list, the source and destination folders,
// and the flags, counters and texts that drive the main window, which observes them. Loading,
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
    Q_PROPERTY(bool waiting READ waiting WRITE setWaiting)
    Q_PROPERTY(bool dirty READ dirty WRITE setDirty)
    Q_PROPERTY(bool keepDates READ keepDates WRITE setKeepDates NOTIFY keepDatesChanged)
    Q_PROPERTY(int progressbarMaximum READ progressbarMaximum NOTIFY progressbarMaximumChanged)
    Q_PROPERTY(int progressbarValue READ progressbarValue NOTIFY progressbarValueChanged)
    Q_PROPERTY(QString exportReport READ exportReport NOTIFY exportReportChanged)

public:
    // The parts of the main window that operations act on themselves, connected once by the
    // window: the parent of the export's question, the control whose chooser the Open command
    // opens, and the table that the export scrolls. All else the window shows follows the
    // properties and the summary.
    struct Outlets
    {
        QPointer<QMainWindow> window;
        QPointer<QMPathControl> sourcePathControl;
        QPointer<QTableView> tableView;
    };

    // What the controls around the list show: the status line, the check-all switch, the Export
    // button and the hint over the list. The busy state sets it as a whole, and so does every
    // change of the list or its check state once the busy state has ended.
    struct Summary
    {
        QString statusText;
        bool checkAllChecked = false;
        bool exportEnabled = false;
        bool checkAllEnabled = false;
        bool hintShown = false;
        QString hintText;
    };

    explicit QMAppDelegate(QObject *parent = nullptr);
    ~QMAppDelegate() override;

    // The shared instance, the application's delegate: the controller the window made, while it
    // lives; nullptr before.
    static QMAppDelegate *sharedInstance();

    void connectOutlets(const Outlets &outlets);

    // At the first read, the folder chosen in an earlier run if it is still there, else the
    // default; without a change announcement. The setters remember the folder for later runs.
    QUrl sourceDirectory();
    void setSourceDirectory(const QUrl &url);
    QUrl destinationDirectory();
    void setDestinationDirectory(const QUrl &url);
    // Remembers `url` as the source for the next controller, as a folder chosen in the window is.
    static void rememberSourceDirectory(const QUrl &url);

    const std::vector<QMNote> &arrayContent() const { return m_list.items(); }
    // Reads the note file at `relativePath` (the bytes of the system's names) below the source
    // folder, as the load reads each note. Always gives a note: a file without a title or a text
    // gets "(ERROR)" in its place and one log line.
    QMNote noteFromFilename(const QByteArray &relativePath);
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
    // What an export writes: the format chosen beside the destination and the options of the
    // File menu. Plain text with no options unless the user chose others in an earlier run;
    // remembered.
    const QMExportFormat &exportFormat() const { return m_exportFormat; }
    void setExportFormat(const QMExportFormat &format);

    // What the progress bar shows: the counters as they stood when the display last looked (the
    // refresher, a long step before it lets the window repaint); before the work has counted its
    // steps, the request's range of 100.
    int progressbarMaximum() const { return m_progressbarMaximum; }
    int progressbarValue() const { return m_progressbarValue; }
    const Summary &summary() const { return m_summary; }
    // What the last export did; empty while there is nothing to report.
    const QString &exportReport() const { return m_exportReport; }
    // Whether a note of the last export failed or was not reached: its report is no plain success.
    bool exportIncomplete() const { return m_exportIncomplete; }

    // How long a request waits before its execute step runs, 1 s unless set otherwise.
    std::chrono::milliseconds executeDelay() const { return m_executeDelay; }
    void setExecuteDelay(std::chrono::milliseconds delay) { m_executeDelay = delay; }

    void applicationDidFinishLaunching();
    void applicationWillTerminate();

    void performLoadingItemsThread();
    void performExportItemsThread();
    // The execute steps that the requests defer: each runs its work to the end at once and ends
    // the busy state.
    void executeLoadingItemsThread();
    void executeExportingItemsThread();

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
    // Ticks (`on`) or clears the notes, as the check-all switch now says: without a filter every
    // note, with one the shown notes only.
    void toggleCheckAll(bool on);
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
    void keepDatesChanged(bool keep);
    void exportFormatChanged(const QMExportFormat &format);
    void progressbarMaximumChanged(int maximum);
    void progressbarValueChanged(int value);
    void summaryChanged(const QMAppDelegate::Summary &summary);
    void exportReportChanged(const QString &report);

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
    void runProgressRefresher();
    void showProgress();
    void setProgressbarMaximum(int maximum);
    void setProgressbarValue(int value);

    void loadItems();
    // Frees `garbage` (a lambda that owns what is to be freed) on a thread of its own, after what
    // was given here before: a hundred thousand notes take longer to free than the window may wait.
    void freeElsewhere(std::function<void()> garbage);
    // Whether what freeElsewhere() was given is still being freed.
    bool freeing() const;

    void exportItems();
    // The Markdown or HTML file of the note at rows[position]; `links` holds the names of all of
    // rows. It only reads the list, so that it can run on other threads while the notes before it
    // are written.
    QByteArray markdownFile(const QMExportFormat &format, const QMExportLinkTargets &links,
                            const QMMarkdownWriter::LinkTarget &linkTarget, const std::vector<int> &rows,
                            std::size_t position) const;
    // Asks whether the missing folder at `path` is to be made; true for "Yes".
    static bool askToCreateFolder(QWidget *parent, const QString &path);
    // Shows on the note's row, and on the bar, what the run did with the note in `row`.
    void showExportResult(int row, const QMExportRun::Result &result);
    void showExportReport(const QMExportRun &run);
    void setExportReport(const QString &report, bool incomplete = false);

    // Brings the summary up to date with the list, its check state and the filter.
    void notifyUpdate();
    void checkedItemsChanged();
    void setSummary(const Summary &summary);
    // The hint over a list that has notes to tick.
    static QString emptyHintText();
    // Scrolls the table to the note at list position `row` if the table shows it.
    void scrollRowToVisible(int row);

    // The application's delegate: the one the window made, from its making to its end.
    QMSharedInstance<QMAppDelegate>::Registration m_registration;
    Outlets m_outlets;
    QUrl m_sourceDirectory;
    QUrl m_destinationDirectory;
    // The folder of the export that the report tells about.
    QUrl m_reportedDirectory;
    QMNoteListModel m_list;
    QMNoteListProxyModel m_arrangedObjects;
    double m_maxProgress = 0.0;
    double m_curProgress = 0.0;
    int m_progressbarMaximum = 100;
    int m_progressbarValue = 0;
    Summary m_summary;
    QString m_exportReport;
    // As the user typed it, for the hint that tells what it hides.
    QString m_filterText;
    bool m_exportIncomplete = false;
    std::chrono::milliseconds m_executeDelay{1000};
    bool m_tableViewEnabled = false;
    bool m_loading = false;
    bool m_waiting = false;
    bool m_dirty = false;
    bool m_keepDates = true;
    QMExportFormat m_exportFormat;
    // Frees the last list that a load replaced; waited for before the next one, and at the end.
    std::future<void> m_freeing;
};
