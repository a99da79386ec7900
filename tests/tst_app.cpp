// SPDX-License-Identifier: MIT
// The controller and the main window: defaults, launch, the deferred load, and ticking notes.
#include "QMAppDelegate.h"
#include "QMImages.h"
#include "QMMainWindow.h"
#include "QMNoteListModel.h"
#include "QMNotificationCenter.h"
#include "QMPathControl.h"
#include "testsupport.h"

#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <QAccessible>

#include <algorithm>
#include <iterator>

using namespace std::chrono_literals;

namespace {

// Calls `painting` at each paint event of the widget it watches, before the widget paints.
class PaintWatch : public QObject
{
public:
    PaintWatch(QWidget *widget, std::function<void()> painting)
        : m_painting(std::move(painting))
    {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            m_painting();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_painting;
};

} // namespace

class TestApp : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void defaultSource_data();
    void defaultSource();
    void defaultSource_documentsAreCreatedWhenNoNoteFolderExists();
    void defaultDestination_isQuillmereInDocumentsAndNotCreated();
    void defaultFolders_readWithoutAnnouncement();
    void folders_rememberedAcrossARestart();
    void folders_rememberedButGoneGiveTheDefault_data();
    void folders_rememberedButGoneGiveTheDefault();
    void keepDates_onAtFirstAndRememberedAcrossARestart();
    void notification_reachesControllerUntilTermination();

    void launch_showsBusyStateThenOneRowPerNote();
    void load_requestedTwiceRunsTwice();
    void load_waitsWhileAModalWindowIsOpen();
    void load_keepsTheOldRowsUntilTheFirstNewOnesThenFillsAsTheyAreRead_data();
    void load_keepsTheOldRowsUntilTheFirstNewOnesThenFillsAsTheyAreRead();
    void work_servesEventsButHoldsInput_data();
    void work_servesEventsButHoldsInput();

    void summary_emptyList();
    void tick_oneRowUpdatesItsStatusAndTheSummary();
    void tick_rowWithEarlierOutcomeBecomesSelectedOrNotSelected_data();
    void tick_rowWithEarlierOutcomeBecomesSelectedOrNotSelected();
    void tick_spaceTogglesTheCurrentRow();
    void checkAll_selectsAndClearsEveryRowWithOneAnnouncement();
    void checkAll_switchFollowsTheList_data();
    void checkAll_switchFollowsTheList();
    void checkAll_accessibleToggleRunsItButProgramChangesDoNot();
    void accessibility_controlsHaveStableNamesAndRowsDescribeTheirStatus();

private:
    QString dataHome() const;
    QMMainWindow *startWindow(int notes);
    QCheckBox *checkAll() const { return m_window->findChild<QCheckBox *>(QStringLiteral("checkAllSwitch")); }
    QTableView *table() const { return m_window->findChild<QTableView *>(QStringLiteral("tableView")); }
    QLabel *status() const { return m_window->findChild<QLabel *>(QStringLiteral("statusLabel")); }
    void clickBox(int row);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QMMainWindow> m_window;
};

void TestApp::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
}

void TestApp::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    forgetRememberedFolders();
    // The standard folders of test mode are shared by every test: start each test without them.
    for (const char *name : {"Tomboy", "tomboy", "gnote", "tomboy-ng"}) {
        QDir(QDir(dataHome()).filePath(QLatin1String(name))).removeRecursively();
        QFile::remove(QDir(dataHome()).filePath(QLatin1String(name)));
    }
}

void TestApp::cleanup()
{
    m_window.reset();
    m_dir.reset();
    QVERIFY(QApplication::topLevelWidgets().isEmpty() || QApplication::topLevelWidgets().size() == 0
            || std::none_of(QApplication::topLevelWidgets().cbegin(), QApplication::topLevelWidgets().cend(),
                            [](QWidget *w) { return w->isVisible(); }));
}

QString TestApp::dataHome() const
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

QMMainWindow *TestApp::startWindow(int notes)
{
    const QString folder = m_dir->filePath(QStringLiteral("notes"));
    if (!QDir().mkpath(folder)) {
        qFatal("could not make the fixture folder");
    }
    for (int i = 0; i < notes; ++i) {
        if (!writeFile(folder + QStringLiteral("/%1.note").arg(i),
                       tomboyNote("Note " + QByteArray::number(i), "text"))) {
            qFatal("could not write the fixture");
        }
    }
    m_window = std::make_unique<QMMainWindow>();
    // The execute step at the next turn of the event loop: these tests are not about its delay.
    m_window->delegate()->setExecuteDelay(0ms);
    m_window->delegate()->setSourceDirectory(QUrl::fromLocalFile(folder));
    m_window->show();
    if (!QTest::qWaitForWindowExposed(m_window.get())) {
        qFatal("window not exposed");
    }
    if (!QTest::qWaitFor([this] { return !m_window->delegate()->loading(); }, 5000)) {
        qFatal("the load did not finish");
    }
    return m_window.get();
}

void TestApp::clickBox(int row)
{
    QTableView *view = table();
    view->scrollTo(view->model()->index(row, 0));
    const QRect cell = view->visualRect(view->model()->index(row, 0));
    // The check box sits at the start of the cell.
    QStyleOptionViewItem option;
    option.initFrom(view);
    option.rect = cell;
    option.features = QStyleOptionViewItem::HasCheckIndicator;
    const QRect box = view->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, view);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, box.center());
}

void TestApp::defaultSource_data()
{
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QString>("expected");
    QTest::newRow("Tomboy as on macOS") << QStringList{"Tomboy", "tomboy"} << "Tomboy";
    QTest::newRow("Tomboy on Linux") << QStringList{"tomboy", "gnote"} << "tomboy";
    QTest::newRow("Gnote") << QStringList{"gnote", "tomboy-ng"} << "gnote";
    QTest::newRow("tomboy-ng") << QStringList{"tomboy-ng"} << "tomboy-ng";
    QTest::newRow("a plain file counts") << QStringList{"file:gnote"} << "gnote";
}

void TestApp::defaultSource()
{
    QFETCH(QStringList, present);
    QFETCH(QString, expected);
    for (const QString &entry : present) {
        if (entry.startsWith(QStringLiteral("file:"))) {
            QVERIFY(writeFile(QDir(dataHome()).filePath(entry.mid(5)), "x"));
        } else {
            QVERIFY(QDir(dataHome()).mkpath(entry));
        }
    }
    QMAppDelegate delegate;
    QCOMPARE(delegate.sourceDirectory(), QUrl::fromLocalFile(QDir(dataHome()).filePath(expected)));
}

void TestApp::defaultSource_documentsAreCreatedWhenNoNoteFolderExists()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QDir(documents).removeRecursively();
    QMAppDelegate delegate;
    QCOMPARE(delegate.sourceDirectory(), QUrl::fromLocalFile(QDir::cleanPath(documents)));
    QVERIFY(QFileInfo(documents).isDir());
}

void TestApp::defaultDestination_isQuillmereInDocumentsAndNotCreated()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QDir(QDir(documents).filePath(QStringLiteral("Quillmere"))).removeRecursively();
    QMAppDelegate delegate;
    QCOMPARE(delegate.destinationDirectory(),
             QUrl::fromLocalFile(QDir(documents).filePath(QStringLiteral("Quillmere"))));
    QVERIFY(!QFileInfo::exists(QDir(documents).filePath(QStringLiteral("Quillmere"))));
}

void TestApp::defaultFolders_readWithoutAnnouncement()
{
    QMAppDelegate delegate;
    QSignalSpy source(&delegate, &QMAppDelegate::sourceDirectoryChanged);
    QSignalSpy destination(&delegate, &QMAppDelegate::destinationDirectoryChanged);
    QSignalSpy loading(&delegate, &QMAppDelegate::loadingChanged);
    QVERIFY(!delegate.sourceDirectory().isEmpty());
    QVERIFY(!delegate.destinationDirectory().isEmpty());
    QVERIFY(delegate.arrayContent().empty());
    QVERIFY(delegate.dirty());
    QCOMPARE(source.size(), 0);
    QCOMPARE(destination.size(), 0);
    QCOMPARE(loading.size(), 0);
}

void TestApp::folders_rememberedAcrossARestart()
{
    const QString source = m_dir->filePath(QStringLiteral("my notes"));
    const QString destination = m_dir->filePath(QStringLiteral("exported"));
    QVERIFY(writeFile(source + QStringLiteral("/a.note"), tomboyNote("Alpha", "a")));
    QVERIFY(QDir().mkpath(destination));
    // A note folder of the defaults exists, so the remembered source is not the default by chance.
    QVERIFY(QDir(dataHome()).mkpath(QStringLiteral("tomboy")));
    {
        QMMainWindow first;
        first.delegate()->setSourceDirectory(QUrl::fromLocalFile(source));
        first.delegate()->setDestinationDirectory(QUrl::fromLocalFile(destination));
    }

    // The next start: a new window and controller, reading the settings the first one wrote.
    m_window = std::make_unique<QMMainWindow>();
    QMAppDelegate *delegate = m_window->delegate();
    QCOMPARE(delegate->sourceDirectory(), QMPathControl::folderUrl(source));
    QCOMPARE(delegate->destinationDirectory(), QMPathControl::folderUrl(destination));
    QCOMPARE(child<QMPathControl>(m_window.get(), "sourcePath")->url(), QMPathControl::folderUrl(source));
    QCOMPARE(child<QMPathControl>(m_window.get(), "destinationPath")->url(), QMPathControl::folderUrl(destination));
    delegate->setExecuteDelay(0ms);
    QSignalSpy loading(delegate, &QMAppDelegate::loadingChanged);
    m_window->showAndFinishLaunching();
    // The launch requested a load, and it ran.
    QTRY_COMPARE_WITH_TIMEOUT(loading.size(), 2, 5000);
    QCOMPARE(loading.at(0).at(0).toBool(), true);
    QCOMPARE(loading.at(1).at(0).toBool(), false);
    QCOMPARE(delegate->arrayContent().size(), std::size_t(1));
    QCOMPARE(delegate->arrayContent()[0].title(), QStringLiteral("Alpha"));
}

void TestApp::keepDates_onAtFirstAndRememberedAcrossARestart()
{
    // On at the first start; each later start shows what the one before left, where the user
    // turned the option off, then on again.
    for (const bool shown : {true, false, true}) {
        QMMainWindow window;
        auto *option = window.findChild<QAction *>(QStringLiteral("actionKeepDates"));
        QCOMPARE(option->isChecked(), shown);
        QCOMPARE(window.delegate()->keepDates(), shown);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        clickMenuEntry(&window, window.findChild<QMenu *>(QStringLiteral("fileMenu")), option);
        QCOMPARE(option->isChecked(), !shown);
        QCOMPARE(window.delegate()->keepDates(), !shown);
    }
}

void TestApp::folders_rememberedButGoneGiveTheDefault_data()
{
    QTest::addColumn<bool>("sourceGone");
    QTest::addColumn<bool>("destinationGone");
    QTest::newRow("source gone") << true << false;
    QTest::newRow("destination gone") << false << true;
    QTest::newRow("both gone") << true << true;
}

void TestApp::folders_rememberedButGoneGiveTheDefault()
{
    QFETCH(bool, sourceGone);
    QFETCH(bool, destinationGone);
    const QString source = m_dir->filePath(QStringLiteral("source"));
    const QString destination = m_dir->filePath(QStringLiteral("destination"));
    QVERIFY(QDir().mkpath(source));
    QVERIFY(QDir().mkpath(destination));
    QVERIFY(QDir(dataHome()).mkpath(QStringLiteral("gnote")));
    {
        QMAppDelegate first;
        first.setSourceDirectory(QUrl::fromLocalFile(source));
        first.setDestinationDirectory(QUrl::fromLocalFile(destination));
    }
    // Gone as a folder: removed, or a file in its place.
    if (sourceGone) {
        QVERIFY(QDir(source).removeRecursively());
    }
    if (destinationGone) {
        QVERIFY(QDir(destination).removeRecursively());
        QVERIFY(writeFile(destination, "not a folder"));
    }

    QMAppDelegate next;
    QSignalSpy loads(&next, &QMAppDelegate::loadingChanged);
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString gnote = QDir(dataHome()).filePath(QStringLiteral("gnote"));
    QCOMPARE(next.sourceDirectory(), QMPathControl::folderUrl(sourceGone ? gnote : source));
    QCOMPARE(next.destinationDirectory(),
             destinationGone ? QMPathControl::folderUrl(QDir(documents).filePath(QStringLiteral("Quillmere")))
                             : QMPathControl::folderUrl(destination));
    QCOMPARE(loads.size(), 0);
}

void TestApp::notification_reachesControllerUntilTermination()
{
    QMMainWindow window;
    QLabel *label = window.findChild<QLabel *>(QStringLiteral("statusLabel"));
    QMNotificationCenter::defaultCenter().post(QStringLiteral("checkedItemsChanged"), nullptr);
    QCOMPARE(label->text(), QStringLiteral("0 of 0 items selected"));
    label->clear();
    window.delegate()->applicationWillTerminate();
    QMNotificationCenter::defaultCenter().post(QStringLiteral("checkedItemsChanged"), nullptr);
    QVERIFY(label->text().isEmpty());
}

void TestApp::launch_showsBusyStateThenOneRowPerNote()
{
    QVERIFY(QDir(dataHome()).mkpath(QStringLiteral("tomboy/Backup")));
    QVERIFY(writeFile(QDir(dataHome()).filePath(QStringLiteral("tomboy/a.note")), tomboyNote("Alpha", "a")));
    QVERIFY(writeFile(QDir(dataHome()).filePath(QStringLiteral("tomboy/Backup/a.note")), tomboyNote("Alpha", "old")));
    QVERIFY(writeFile(QDir(dataHome()).filePath(QStringLiteral("tomboy/broken.note")), "<note><title>x</note>"));

    LogCapture log;
    m_window = std::make_unique<QMMainWindow>();
    QCOMPARE(m_window->windowTitle(), QStringLiteral("Quillmere"));
    QElapsedTimer clock;
    clock.start();
    m_window->showAndFinishLaunching();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    auto *bar = m_window->findChild<QProgressBar *>(QStringLiteral("progressbar"));
    auto *hint = m_window->findChild<QLabel *>(QStringLiteral("emptyHint"));
    auto *exportButton = m_window->findChild<QPushButton *>(QStringLiteral("exportButton"));
    QTRY_VERIFY(m_window->delegate()->loading());
    QVERIFY(bar->isVisible());
    QCOMPARE(status()->text(), QStringLiteral("Loading…"));
    QVERIFY(hint->isVisible());
    QVERIFY(!exportButton->isEnabled());
    QVERIFY(!checkAll()->isEnabled());
    QVERIFY(!table()->isEnabled());

    QTRY_VERIFY_WITH_TIMEOUT(!m_window->delegate()->loading(), 5000);
    QVERIFY(clock.elapsed() >= 1000);
    QVERIFY(!bar->isVisible());
    QVERIFY(table()->isEnabled());
    QCOMPARE(status()->text(), QStringLiteral("0 of 3 items selected"));
    QAbstractItemModel *model = table()->model();
    QCOMPARE(model->rowCount(), 3);
    QStringList rows;
    for (int row = 0; row < 3; ++row) {
        const QModelIndex title = model->index(row, QMNoteListModel::TitleColumn);
        QCOMPARE(title.data(Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Unchecked);
        // The broken note is marked as such from the start, for the eye and for a screen reader.
        const bool broken = title.data().toString() == QStringLiteral("(ERROR)");
        const QString statusText
            = broken ? QStringLiteral("Unreadable: the note file could not be read: the file is not well-formed XML")
                     : QStringLiteral("Not selected: Item will be ignored on next export");
        QCOMPARE(title.data(Qt::ToolTipRole).toString(), statusText);
        QCOMPARE(title.data(Qt::AccessibleDescriptionRole).toString(), statusText);
        QCOMPARE(title.data(Qt::DecorationRole).value<QIcon>().cacheKey(),
                 QMImages::imageNamed(QString::fromLatin1(broken ? "failed.png" : "unselected.png")).cacheKey());
        rows.append(title.data().toString() + QLatin1Char('|')
                    + model->index(row, QMNoteListModel::FolderColumn).data().toString());
    }
    rows.sort();
    QCOMPARE(rows, (QStringList{"(ERROR)|", "Alpha|", "Alpha|Backup"}));
    QCOMPARE(log.lines.size(), 1);
}

void TestApp::load_requestedTwiceRunsTwice()
{
    startWindow(2);
    QMAppDelegate *delegate = m_window->delegate();
    QSignalSpy scans(delegate, &QMAppDelegate::maxProgressChanged);
    delegate->performLoadingItemsThread();
    delegate->performLoadingItemsThread();
    QTRY_COMPARE_WITH_TIMEOUT(scans.size(), 2, 5000);
    QVERIFY(!delegate->loading());
    QCOMPARE(table()->model()->rowCount(), 2);
}

void TestApp::load_waitsWhileAModalWindowIsOpen()
{
    startWindow(1);
    QMAppDelegate *delegate = m_window->delegate();
    delegate->setExecuteDelay(1s);
    QWidget modal;
    modal.setWindowModality(Qt::ApplicationModal);
    delegate->performLoadingItemsThread();
    modal.show();
    // Timers fire in the order they fall due: once this one has, so have the load's (after 1 s)
    // and its refresher's (after 2 s, a coarse timer that may fire up to 5 % late). This one is
    // precise, since a coarse one may fire as much early.
    bool loadFellDue = false;
    QTimer::singleShot(2300, Qt::PreciseTimer, [&loadFellDue] { loadFellDue = true; });
    QTRY_VERIFY_WITH_TIMEOUT(loadFellDue, 5000);
    // Held back: still requested, with the bar kept at the count of a scan that has not begun.
    QVERIFY(delegate->loading());
    QCOMPARE(delegate->curProgress(), 0.0);
    QCOMPARE(m_window->findChild<QProgressBar *>(QStringLiteral("progressbar"))->value(), 0);
    modal.close();
    QTRY_VERIFY_WITH_TIMEOUT(!delegate->loading(), 2000);
}

void TestApp::load_keepsTheOldRowsUntilTheFirstNewOnesThenFillsAsTheyAreRead_data()
{
    QTest::addColumn<QString>("folder"); // below the test's folder; "notes" is the one shown
    QTest::addColumn<int>("notesAfter");
    QTest::addColumn<bool>("sorted"); // by title, descending, before the load
    QTest::newRow("reload with notes added") << "notes" << 8 << false;
    QTest::newRow("reload with notes added, sorted by title") << "notes" << 8 << true;
    QTest::newRow("another folder") << "other" << 12 << false;
    QTest::newRow("another folder, sorted by title") << "other" << 12 << true;
    QTest::newRow("a folder without notes") << "empty" << 0 << false;
}

// While a load lists the notes, the table keeps showing the list it had, and paints it; the
// first notes read replace it, and the rest join it as they are read: every paint shows the
// new notes read so far, in the list's order or in the chosen sort order.
void TestApp::load_keepsTheOldRowsUntilTheFirstNewOnesThenFillsAsTheyAreRead()
{
    QFETCH(QString, folder);
    QFETCH(int, notesAfter);
    QFETCH(bool, sorted);
    constexpr int notesBefore = 3;
    startWindow(notesBefore);
    QMAppDelegate *delegate = m_window->delegate();
    if (sorted) {
        table()->sortByColumn(QMNoteListModel::TitleColumn, Qt::DescendingOrder);
    }
    const QString path = m_dir->filePath(folder);
    QVERIFY(QDir().mkpath(path));
    for (int i = folder == QStringLiteral("notes") ? notesBefore : 0; i < notesAfter; ++i) {
        QVERIFY(writeFile(path + QStringLiteral("/%1.note").arg(i), tomboyNote("New " + QByteArray::number(i), "t")));
    }

    // The titles the table has, top to bottom; it shows them from its first row.
    const auto shownTitles = [this] {
        QStringList titles;
        QAbstractItemModel *model = table()->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            titles.append(model->index(row, QMNoteListModel::TitleColumn).data().toString());
        }
        return table()->rowAt(0) <= 0 ? titles : QStringList{QStringLiteral("(not at the top)")};
    };
    const QStringList before = shownTitles();
    bool scanning = false;
    QList<QStringList> shownAtEachNote; // and at the start of the reading
    QList<QStringList> shownAtEachPaint;
    // From the listing's end, when the notes' reading begins, to the load's end.
    connect(delegate, &QMAppDelegate::maxProgressChanged, this, [&] {
        scanning = delegate->loading();
        shownAtEachNote.append(shownTitles());
    });
    connect(delegate, &QMAppDelegate::curProgressChanged, this, [&] {
        if (!scanning) {
            return;
        }
        shownAtEachNote.append(shownTitles());
        // Each note takes a moment, as on a slow disk, so that the window repaints in the scan.
        table()->viewport()->update();
        QThread::usleep(20000);
    });
    connect(delegate, &QMAppDelegate::loadingChanged, this, [&](bool loading) { scanning = scanning && loading; });
    const PaintWatch watch(table()->viewport(), [&] {
        if (scanning) {
            shownAtEachPaint.append(shownTitles());
        }
    });

    if (folder == QStringLiteral("notes")) {
        delegate->performLoadingItemsThread();
    } else {
        delegate->setSourceDirectory(QUrl::fromLocalFile(path));
    }
    QTRY_VERIFY_WITH_TIMEOUT(delegate->loading(), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(!delegate->loading(), 10000);
    const QStringList after = shownTitles();
    QCOMPARE(after.size(), notesAfter);
    if (notesAfter == 0) {
        QCOMPARE(shownAtEachNote, QList<QStringList>{before});
        return;
    }
    // The old rows until the first note is read, and while it is.
    QCOMPARE(shownAtEachNote.size(), notesAfter + 1);
    QCOMPARE(shownAtEachNote.first(), before);
    QVERIFY(!shownAtEachPaint.isEmpty());
    qsizetype shown = 0;
    bool partly = false;
    for (const QStringList &titles : std::as_const(shownAtEachPaint)) {
        if (shown == 0 && titles == before) {
            continue;
        }
        // The new notes read so far, never fewer than at the last paint, in the final order:
        // the list's order keeps them at its start, a sort among the rest.
        QVERIFY2(titles.size() >= shown && titles.size() <= notesAfter, qPrintable(titles.join(u',')));
        QStringList inFinalOrder;
        std::copy_if(after.cbegin(), after.cend(), std::back_inserter(inFinalOrder),
                     [&titles](const QString &title) { return titles.contains(title); });
        QCOMPARE(titles, inFinalOrder);
        if (!sorted) {
            QCOMPARE(titles, after.first(titles.size()));
        }
        shown = titles.size();
        partly = partly || shown < notesAfter;
    }
    QVERIFY2(partly, "no paint showed the list while it was filling");
}

void TestApp::work_servesEventsButHoldsInput_data()
{
    QTest::addColumn<bool>("exporting");
    QTest::newRow("load") << false;
    QTest::newRow("export") << true;
}

// A long load or export keeps serving the window's events (here a timer's), while clicks, a
// close and a new request wait for its end: none of them reaches the list in the middle of it.
void TestApp::work_servesEventsButHoldsInput()
{
    QFETCH(bool, exporting);
    constexpr int notes = 3000;
    startWindow(notes);
    QMAppDelegate *delegate = m_window->delegate();
    auto *exportButton = m_window->findChild<QPushButton *>(QStringLiteral("exportButton"));
    const QString destination = m_dir->filePath(QStringLiteral("out"));
    QVERIFY(QDir().mkpath(destination));
    delegate->setDestinationDirectory(QUrl::fromLocalFile(destination));
    if (exporting) {
        QTest::mouseClick(checkAll(), Qt::LeftButton);
    }

    QStringList steps;
    bool inStep = false;
    bool visibleAtEnd = false;
    QString statusAtEnd;
    double progressAtEnd = -1.0;
    connect(delegate, &QMAppDelegate::maxProgressChanged, this, [&] {
        inStep = true;
        steps.append(QStringLiteral("start"));
    });
    connect(delegate, &QMAppDelegate::loadingChanged, this, [&](bool loading) {
        if (!loading && inStep) {
            inStep = false;
            steps.append(QStringLiteral("end"));
            visibleAtEnd = m_window->isVisible();
            statusAtEnd = status()->text();
            progressAtEnd = delegate->curProgress() - delegate->maxProgress();
        }
    });
    // Every note takes a moment, as on a slow disk, so that the run lasts many serving intervals
    // on any machine.
    connect(delegate, &QMAppDelegate::curProgressChanged, this, [&] {
        if (inStep) {
            QThread::usleep(200);
        }
    });
    int ticksDuringStep = 0;
    QTimer timer;
    connect(&timer, &QTimer::timeout, this, [&] {
        if (!inStep || ticksDuringStep++ > 0) {
            return;
        }
        QString busyText = status()->text();
        clickBox(0);
        QTest::mouseClick(exportButton, Qt::LeftButton);
        QTest::mouseClick(checkAll(), Qt::LeftButton);
        m_window->close();
        delegate->performLoadingItemsThread();
        // Even a request does not change the busy state of the run under way.
        QCOMPARE(status()->text(), busyText);
    });
    timer.start(5);

    if (exporting) {
        QTest::mouseClick(exportButton, Qt::LeftButton);
    } else {
        delegate->performLoadingItemsThread();
    }
    QTRY_VERIFY_WITH_TIMEOUT(steps.size() >= 2, 60000);
    QVERIFY2(ticksDuringStep >= 3, qPrintable(QString::number(ticksDuringStep)));
    QVERIFY(visibleAtEnd);
    QCOMPARE(statusAtEnd, exporting ? QStringLiteral("Exporting…") : QStringLiteral("Loading…"));
    QCOMPARE(progressAtEnd, 0.0);
    // What the run itself did, and nothing else: no click ticked or cleared a row.
    const std::vector<QMNote> &items = delegate->arrayContent();
    QCOMPARE(items.size(), std::size_t(notes));
    for (const QMNote &note : items) {
        QVERIFY(!note.checked());
        QCOMPARE(note.status(), exporting ? QMNoteStatusSuccess : QMNoteStatusNotSelected);
    }
    QCOMPARE(QDir(destination).entryList(QDir::Files).size(), exporting ? notes : 0);

    // Then the close and the request that waited: the request's load runs after the run, not in it.
    QTRY_VERIFY_WITH_TIMEOUT(!m_window->isVisible(), 5000);
    QTRY_COMPARE_WITH_TIMEOUT(steps, (QStringList{"start", "end", "start", "end"}), 60000);
}

void TestApp::summary_emptyList()
{
    startWindow(0);
    QCOMPARE(status()->text(), QStringLiteral("0 of 0 items selected"));
    QVERIFY(checkAll()->isChecked());
    QVERIFY(!checkAll()->isEnabled());
    QVERIFY(!m_window->findChild<QPushButton *>(QStringLiteral("exportButton"))->isEnabled());
    QVERIFY(m_window->findChild<QLabel *>(QStringLiteral("emptyHint"))->isVisible());
}

void TestApp::tick_oneRowUpdatesItsStatusAndTheSummary()
{
    startWindow(8);
    auto *exportButton = m_window->findChild<QPushButton *>(QStringLiteral("exportButton"));
    auto *hint = m_window->findChild<QLabel *>(QStringLiteral("emptyHint"));
    QSignalSpy changes(table()->model(), &QAbstractItemModel::dataChanged);

    clickBox(5);
    const std::vector<QMNote> &items = m_window->delegate()->arrayContent();
    for (int row = 0; row < 8; ++row) {
        QCOMPARE(items[std::size_t(row)].checked(), row == 5);
        QCOMPARE(items[std::size_t(row)].status(), row == 5 ? QMNoteStatusSelected : QMNoteStatusNotSelected);
    }
    QCOMPARE(table()->model()->index(5, 0).data(Qt::ToolTipRole).toString(),
             QStringLiteral("Selected: Will be export on next export"));
    QVERIFY(!changes.isEmpty());
    QVERIFY(std::all_of(changes.cbegin(), changes.cend(), [](const QList<QVariant> &args) {
        return args.at(0).toModelIndex().row() == 5 && args.at(1).toModelIndex().row() == 5;
    }));
    QCOMPARE(status()->text(), QStringLiteral("1 of 8 items selected"));
    QVERIFY(exportButton->isEnabled());
    QVERIFY(!checkAll()->isChecked());
    QVERIFY(!hint->isVisible());

    clickBox(5);
    QCOMPARE(items[5].status(), QMNoteStatusNotSelected);
    QCOMPARE(status()->text(), QStringLiteral("0 of 8 items selected"));
    QVERIFY(!exportButton->isEnabled());
    QVERIFY(hint->isVisible());
}

void TestApp::tick_rowWithEarlierOutcomeBecomesSelectedOrNotSelected_data()
{
    QTest::addColumn<QMNoteStatus>("earlier");
    QTest::addColumn<bool>("checked");
    QTest::addColumn<QMNoteStatus>("expected");
    QTest::newRow("success, tick") << QMNoteStatus(QMNoteStatusSuccess) << false << QMNoteStatus(QMNoteStatusSelected);
    QTest::newRow("skipped, clear") << QMNoteStatus(QMNoteStatusSkipped) << true
                                    << QMNoteStatus(QMNoteStatusNotSelected);
    QTest::newRow("aborted, clear") << QMNoteStatus(QMNoteStatusAborted) << true
                                    << QMNoteStatus(QMNoteStatusNotSelected);
}

void TestApp::tick_rowWithEarlierOutcomeBecomesSelectedOrNotSelected()
{
    QFETCH(QMNoteStatus, earlier);
    QFETCH(bool, checked);
    QFETCH(QMNoteStatus, expected);
    startWindow(2);
    QMAppDelegate *delegate = m_window->delegate();
    delegate->bindingArray().objectAtIndex(1).setChecked(checked);
    delegate->setStatusForRowIdx(1, earlier);
    clickBox(1);
    QCOMPARE(delegate->arrayContent()[1].status(), expected);
    QCOMPARE(delegate->arrayContent()[1].statusImage().cacheKey(),
             QMImages::imageNamed(expected == QMNoteStatusSelected ? QStringLiteral("selected.png")
                                                                   : QStringLiteral("unselected.png"))
                 .cacheKey());
}

void TestApp::tick_spaceTogglesTheCurrentRow()
{
    startWindow(3);
    table()->setFocus();
    table()->setCurrentIndex(table()->model()->index(2, QMNoteListModel::FolderColumn));
    QTest::keyClick(table(), Qt::Key_Space);
    QVERIFY(m_window->delegate()->arrayContent()[2].checked());
    QCOMPARE(m_window->delegate()->arrayContent()[2].status(), QMNoteStatusSelected);
    QCOMPARE(status()->text(), QStringLiteral("1 of 3 items selected"));
    QTest::keyClick(table(), Qt::Key_Space);
    QVERIFY(!m_window->delegate()->arrayContent()[2].checked());
}

void TestApp::checkAll_selectsAndClearsEveryRowWithOneAnnouncement()
{
    startWindow(6);
    QMAppDelegate *delegate = m_window->delegate();
    delegate->bindingArray().objectAtIndex(0).setChecked(true);
    delegate->setStatusForRowIdx(0, QMNoteStatusSelected);
    delegate->setStatusForRowIdx(3, QMNoteStatusSuccess);
    delegate->setStatusForRowIdx(4, QMNoteStatusSkipped);
    QSignalSpy changes(table()->model(), &QAbstractItemModel::dataChanged);

    QTest::mouseClick(checkAll(), Qt::LeftButton);
    // One announcement, over the rows that changed: row 0 was ticked already.
    QCOMPARE(changes.size(), 1);
    QCOMPARE(changes.first().at(0).toModelIndex().row(), 1);
    QCOMPARE(changes.first().at(1).toModelIndex().row(), 5);
    for (const QMNote &note : delegate->arrayContent()) {
        QVERIFY(note.checked());
        QCOMPARE(note.status(), QMNoteStatusSelected);
        QCOMPARE(note.statusInfo(), QStringLiteral("Selected: Will be export on next export"));
    }
    QCOMPARE(status()->text(), QStringLiteral("6 of 6 items selected"));
    QVERIFY(checkAll()->isChecked());

    delegate->setStatusForRowIdx(2, QMNoteStatusSuccess);
    changes.clear();
    QTest::mouseClick(checkAll(), Qt::LeftButton);
    QCOMPARE(changes.size(), 1);
    for (const QMNote &note : delegate->arrayContent()) {
        QVERIFY(!note.checked());
        QCOMPARE(note.status(), QMNoteStatusNotSelected);
    }
    QCOMPARE(status()->text(), QStringLiteral("0 of 6 items selected"));
    QVERIFY(!m_window->findChild<QPushButton *>(QStringLiteral("exportButton"))->isEnabled());
}

void TestApp::checkAll_switchFollowsTheList_data()
{
    QTest::addColumn<QList<int>>("ticked");
    QTest::addColumn<bool>("switchOn");
    QTest::addColumn<bool>("exportEnabled");
    QTest::newRow("none") << QList<int>{} << false << false;
    QTest::newRow("some") << QList<int>{1} << false << true;
    QTest::newRow("all") << QList<int>{0, 1, 2} << true << true;
}

void TestApp::checkAll_switchFollowsTheList()
{
    QFETCH(QList<int>, ticked);
    QFETCH(bool, switchOn);
    QFETCH(bool, exportEnabled);
    startWindow(3);
    for (int row : ticked) {
        clickBox(row);
    }
    if (ticked.isEmpty()) {
        clickBox(0);
        clickBox(0);
    }
    QCOMPARE(checkAll()->isChecked(), switchOn);
    QVERIFY(checkAll()->isEnabled());
    QCOMPARE(m_window->findChild<QPushButton *>(QStringLiteral("exportButton"))->isEnabled(), exportEnabled);
    QCOMPARE(m_window->findChild<QLabel *>(QStringLiteral("emptyHint"))->isVisible(), ticked.isEmpty());
}

void TestApp::checkAll_accessibleToggleRunsItButProgramChangesDoNot()
{
    startWindow(3);
    QAccessibleInterface *box = QAccessible::queryAccessibleInterface(checkAll());
    QVERIFY(box && box->actionInterface());
    box->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    for (const QMNote &note : m_window->delegate()->arrayContent()) {
        QVERIFY(note.checked());
    }
    // Clearing one row turns the switch off without clearing the others.
    clickBox(0);
    QVERIFY(!checkAll()->isChecked());
    QCOMPARE(status()->text(), QStringLiteral("2 of 3 items selected"));
}

void TestApp::accessibility_controlsHaveStableNamesAndRowsDescribeTheirStatus()
{
    startWindow(2);
    const QStringList names{"sourcePath", "destinationPath", "tableView", "checkAllSwitch", "exportButton"};
    QStringList accessibleNames;
    for (const QString &name : names) {
        QWidget *widget = m_window->findChild<QWidget *>(name);
        QVERIFY2(widget, qPrintable(name));
        QAccessibleInterface *interface = QAccessible::queryAccessibleInterface(widget);
        accessibleNames.append(interface->text(QAccessible::Name));
    }
    QCOMPARE(accessibleNames, (QStringList{"Source folder", "Destination folder", "Notes", "Check all", "Export"}));
    // The summary is read as the text it shows, now and after a change; a fixed name would
    // replace it (and keep the label from announcing its changes).
    QAccessibleInterface *summary = QAccessible::queryAccessibleInterface(status());
    QCOMPARE(summary->text(QAccessible::Name), QStringLiteral("0 of 2 items selected"));
    clickBox(1);
    QCOMPARE(summary->text(QAccessible::Name), QStringLiteral("1 of 2 items selected"));
    QCOMPARE(summary->text(QAccessible::Description), QStringLiteral("Status"));
    QVERIFY(status()->accessibleName().isEmpty());
    QCOMPARE(table()->model()->index(1, 0).data(Qt::AccessibleDescriptionRole).toString(),
             QStringLiteral("Selected: Will be export on next export"));
}

QTEST_MAIN(TestApp)
#include "tst_app.moc"
