// SPDX-License-Identifier: MIT
// The controller and the main window: defaults, launch, the deferred load, and ticking notes.
#include "QMAppDelegate.h"
#include "QMHelpWindow.h"
#include "QMImages.h"
#include "QMMainWindow.h"
#include "QMNoteListModel.h"
#include "QMPathControl.h"
#include "testsupport.h"

#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <QAccessible>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QTextBrowser>
#include <QTextDocument>

#include <algorithm>
#include <iterator>

using namespace std::chrono_literals;

namespace {

// Calls `painting` at each paint event of the widget it watches, before the widget paints.
class PaintWatch : public QObject
{
public:
    // Registers itself on the widget without owning it. Qt removes the filter when the watch is
    // destroyed, so the callback runs just for the watch's lifetime, and what it captures by
    // reference has to outlive the watch.
    PaintWatch(QWidget *widget, std::function<void()> painting)
        : m_painting(std::move(painting))
    {
        widget->installEventFilter(this);
    }

protected:
    // Hands back the base class's answer, which is false, so the paint event still reaches the
    // widget. The callback therefore sees what the widget is about to paint and takes nothing away
    // from the painting itself.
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

// Qt Test runs init() and cleanup() around each test function, and around each row of a function
// that has a _data() partner. A test therefore starts with a new temporary folder and no window.
// Most tests then call startWindow(), act on the widgets found by object name, and compare the
// widgets with the controller's list.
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
    void summary_followsChangesFromTheStart();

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

    void window_sizeAndColumnWidthsRememberedAcrossARestart();
    void window_minimumSizeKeepsEveryControlUsable();
    void hint_saysWhyTheListIsEmpty_data();
    void hint_saysWhyTheListIsEmpty();
    void focus_afterAnExportGoesBackWhereTheUserWas_data();
    void focus_afterAnExportGoesBackWhereTheUserWas();
    void openFolder_withoutAFileManagerSaysSoInTheWindow();

    void menu_exportAndCheckAllWithTheirKeys();
    void menu_closeWindowKeyCloses();
    void menu_helpShowsHowToUseIt();
    void menu_aboutTellsVersionLicenceAndFolders();
    void drop_folderBecomesTheSourceOrDestination_data();
    void drop_folderBecomesTheSourceOrDestination();
    void help_usersPart_data();
    void help_usersPart();

private:
    QString dataHome() const;
    QMMainWindow *startWindow(int notes);
    // These three lookups search the current window on each call, so they need m_window to be set
    // and they follow it when a test puts a new window in its place. A pointer kept from an
    // earlier call does not survive that change.
    QCheckBox *checkAll() const { return m_window->findChild<QCheckBox *>(QStringLiteral("checkAllSwitch")); }
    QTableView *table() const { return m_window->findChild<QTableView *>(QStringLiteral("tableView")); }
    QLabel *status() const { return m_window->findChild<QLabel *>(QStringLiteral("statusLabel")); }

    // Declared before the window so that the window is destroyed first, the same order that
    // cleanup() uses.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QMMainWindow> m_window;
};

// Has to come before the first call of dataHome(): test mode moves the generic data location to a
// directory meant for tests. The tests create note folders there, and init() deletes folders there
// by name.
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
        // Two removals because the entry can be of either kind: removeRecursively() takes away a
        // folder, and QFile::remove() a plain file, such as the one the "a plain file counts" row
        // of defaultSource() leaves behind. The results are not checked, since usually there is
        // nothing to remove.
        QDir(QDir(dataHome()).filePath(QLatin1String(name))).removeRecursively();
        QFile::remove(QDir(dataHome()).filePath(QLatin1String(name)));
    }
}

void TestApp::cleanup()
{
    // The window goes first, so that its destructor runs while the folder it reads from still
    // exists.
    m_window.reset();
    m_dir.reset();
    QVERIFY(QApplication::topLevelWidgets().isEmpty() || QApplication::topLevelWidgets().size() == 0
            || std::none_of(QApplication::topLevelWidgets().cbegin(), QApplication::topLevelWidgets().cend(),
                            [](QWidget *w) { return w->isVisible(); }));
}

// The folder in which the tests plant note folders such as "tomboy" or "gnote". The location is
// that of test mode, so it is right only after initTestCase().
QString TestApp::dataHome() const
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

// Writes the notes 0.note, 1.note and so on, titled "Note 0", "Note 1", and returns once the
// window shows them and is idle. The pointer is borrowed: m_window keeps the ownership. Problems
// end the program through qFatal(), because QVERIFY leaves its function with a bare return, which
// a function returning a pointer cannot have. A second call in the same test writes the same files
// again and leaves extra ones in place.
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
    // The new window is constructed before the assignment destroys an old one. A test that plays a
    // restart therefore has to reset m_window itself first, as the one for the window's size does.
    m_window = std::make_unique<QMMainWindow>();
    // The execute step at the next turn of the event loop: these tests are not about its delay.
    m_window->delegate()->setExecuteDelay(0ms);
    // Choosing the folder is what requests the load here. The window is only shown, not sent
    // through showAndFinishLaunching(), which would request a load of its own.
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

// Each of the first three rows plants a folder together with one that ranks below it, so that
// together they fix the order: Tomboy before tomboy, tomboy before gnote, gnote before tomboy-ng.
// The prefix "file:" asks for a plain file instead of a folder, and the last row shows that
// existence alone decides.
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
            // The prefix "file:" has five characters, so "file:gnote" becomes the file name
            // "gnote".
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
    // Asking for the default destination leaves the disk as it was, unlike the default source,
    // whose Documents folder has to exist afterwards.
    QVERIFY(!QFileInfo::exists(QDir(documents).filePath(QStringLiteral("Quillmere"))));
}

// The spies are in place before the first getter is called, so a default worked out only on that
// first call would be caught if it announced itself as a change. Until a load has run the list is
// empty and the controller counts as dirty.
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
        // The inner scope ends the first window and its controller before the second is made.
        // Without it both would be alive at once, and the second could read the settings before
        // the first had finished with them.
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
    // The spy starts before the launch, so it sees the whole run: one signal with true as the load
    // begins and one with false as it ends. Exactly two signals also mean that the launch and the
    // remembered folder did not each cause a run by then.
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
        // Each pass is one start of the program, since the window is destroyed at the end of the
        // loop body. The expected values alternate because each pass clicks the entry once: shown
        // on and left off, shown off and left on, shown on and left off. The first pass needs
        // settings that hold no earlier choice.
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

// The case where neither folder is gone is the one that folders_rememberedAcrossARestart() tests.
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
    // Gives the fallback a known target: with this folder present, a lost source has to come back
    // as "gnote" and not as the Documents folder, which is the default when no note folder exists.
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
    // Falling back to a default while the folders are read must not start a load, so this spy has
    // to stay empty to the end of the test.
    QSignalSpy loads(&next, &QMAppDelegate::loadingChanged);
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString gnote = QDir(dataHome()).filePath(QStringLiteral("gnote"));
    QCOMPARE(next.sourceDirectory(), QMPathControl::folderUrl(sourceGone ? gnote : source));
    QCOMPARE(next.destinationDirectory(),
             destinationGone ? QMPathControl::folderUrl(QDir(documents).filePath(QStringLiteral("Quillmere")))
                             : QMPathControl::folderUrl(destination));
    QCOMPARE(loads.size(), 0);
}

// The summary follows a change of the list's view from the controller's making on, before any load.
void TestApp::summary_followsChangesFromTheStart()
{
    QMMainWindow window;
    QLabel *label = window.findChild<QLabel *>(QStringLiteral("statusLabel"));
    // Empties the label so that the text compared below can only have been written in answer to
    // the filter change. Without this, a text set when the window was made could pass for the
    // update.
    label->clear();
    window.delegate()->setFilterText(QStringLiteral("x"));
    QCOMPARE(label->text(), QStringLiteral("0 of 0 items selected"));
}

// Plants three notes: two with the same title, one of them in the Backup folder, and one that is
// not well-formed XML. The execute delay stays at its default here, unlike in startWindow(),
// because the test has to catch the window while it is busy.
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
    // Started before the launch, so that the check for at least 1000 ms below covers the delay
    // between the request and the end of the load.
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
        // QIcon has no comparison operator, so the cache keys are compared. They agree only when
        // both icons share the same data, which makes this also a check that imageNamed() gives
        // the same icon again for the same name.
        QCOMPARE(title.data(Qt::DecorationRole).value<QIcon>().cacheKey(),
                 QMImages::imageNamed(QString::fromLatin1(broken ? "failed.png" : "unselected.png")).cacheKey());
        rows.append(title.data().toString() + QLatin1Char('|')
                    + model->index(row, QMNoteListModel::FolderColumn).data().toString());
    }
    // Sorting makes the comparison independent of the order in which the notes were found. The
    // broken note comes first because "(" sorts before "A", and "Alpha|" comes before
    // "Alpha|Backup" because it is the beginning of it.
    rows.sort();
    QCOMPARE(rows, (QStringList{"(ERROR)|", "Alpha|", "Alpha|Backup"}));
    QCOMPARE(log.lines.size(), 1);
}

void TestApp::load_requestedTwiceRunsTwice()
{
    startWindow(2);
    QMAppDelegate *delegate = m_window->delegate();
    // This signal marks the end of a listing, so it counts the scans. Two requests made one after
    // the other, with no event served between them, must give two scans and not be merged into
    // one. The row count of 2 at the end shows that the second load replaces the rows instead of
    // adding to them.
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
    // The widget blocks input to the other windows but runs no event loop of its own. The test's
    // loop goes on serving timers, so the load does fall due while the modal window is open, and
    // only the window can be what holds it back.
    modal.setWindowModality(Qt::ApplicationModal);
    // Requested before the modal window appears, so what is tested is the holding back of a load
    // already under way to its start, not the refusal of a request.
    delegate->performLoadingItemsThread();
    modal.show();
    // Timers fire in the order they fall due: once this one has, so have the load's (after 1 s)
    // and its refresher's (after 2 s, a coarse timer that may fire up to 5 % late). This one is
    // precise, since a coarse one may fire as much early.
    bool loadFellDue = false;
    // The sum behind the 2300: 5 % of the refresher's 2000 ms is 100 ms, so it fires by about 2100
    // ms, and 200 ms remain as a margin.
    QTimer::singleShot(2300, Qt::PreciseTimer, [&loadFellDue] { loadFellDue = true; });
    QTRY_VERIFY_WITH_TIMEOUT(loadFellDue, 5000);
    // Held back: still requested, with the bar kept at the count of a scan that has not begun.
    QVERIFY(delegate->loading());
    QCOMPARE(delegate->curProgress(), 0.0);
    QCOMPARE(m_window->findChild<QProgressBar *>(QStringLiteral("progressbar"))->value(), 0);
    modal.close();
    QTRY_VERIFY_WITH_TIMEOUT(!delegate->loading(), 2000);
}

// The load starts from three notes in "notes". The value 8 therefore means five notes added to the
// old three, while "other" and "empty" hold none of the old ones. The sorted rows check that the
// chosen order holds while the list is filling, not only at the end.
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
    // In the shown folder the numbering goes on at 3, so 0.note to 2.note keep their contents and
    // 3.note to 7.note are new. Another folder starts at 0. The new titles begin with "New" and
    // the old ones with "Note", so the two lists can be told apart.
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
        // rowAt(0) is 0 when the first row is at the top and -1 when the table is empty, and both
        // are accepted. A scrolled table gives a larger number; the marker text returned then
        // matches no list of titles, so the comparisons below fail with a readable reason.
        return table()->rowAt(0) <= 0 ? titles : QStringList{QStringLiteral("(not at the top)")};
    };
    const QStringList before = shownTitles();
    bool scanning = false;
    QList<QStringList> shownAtEachNote;
    QList<QStringList> shownAtEachPaint;
    QStringList shownAtListingEnd;
    // The notes are read as they are found, so the listing may end after the first ones.
    connect(delegate, &QMAppDelegate::maxProgressChanged, this, [&] { shownAtListingEnd = shownTitles(); });
    // From the first note read, before it is shown, to the load's end.
    connect(delegate, &QMAppDelegate::curProgressChanged, this, [&] {
        // A progress of 0 is the reset at the start of a run and not a note, so it does not count
        // as scanning.
        scanning = delegate->loading() && delegate->curProgress() > 0.0;
        if (!scanning) {
            return;
        }
        shownAtEachNote.append(shownTitles());
        // Each note takes a moment, as on a slow disk, so that the window repaints in the scan.
        table()->viewport()->update();
        QThread::usleep(20000);
    });
    // This can only switch the flag off. It is switched on by the first note read, so paints
    // between the request and that note are not recorded.
    connect(delegate, &QMAppDelegate::loadingChanged, this, [&](bool loading) { scanning = scanning && loading; });
    const PaintWatch watch(table()->viewport(), [&] {
        if (scanning) {
            shownAtEachPaint.append(shownTitles());
        }
    });

    if (folder == QStringLiteral("notes")) {
        // The shown folder has to be reloaded explicitly, while choosing another folder requests
        // its load by itself.
        delegate->performLoadingItemsThread();
    } else {
        delegate->setSourceDirectory(QUrl::fromLocalFile(path));
    }
    // The start has to be seen first. Otherwise the wait for the end could succeed at once, on the
    // idle state from before the load.
    QTRY_VERIFY_WITH_TIMEOUT(delegate->loading(), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(!delegate->loading(), 10000);
    const QStringList after = shownTitles();
    QCOMPARE(after.size(), notesAfter);
    // Without notes no progress is reported, so nothing was recorded for any note. The old rows
    // were still there when the listing ended and are gone only now, at the end of the load.
    if (notesAfter == 0) {
        QVERIFY(shownAtEachNote.isEmpty());
        QCOMPARE(shownAtListingEnd, before);
        return;
    }
    // The old rows until the first note is read, and while it is.
    QCOMPARE(shownAtEachNote.size(), notesAfter);
    QCOMPARE(shownAtEachNote.first(), before);
    QVERIFY(!shownAtEachPaint.isEmpty());
    qsizetype shown = 0;
    bool partly = false;
    for (const QStringList &titles : std::as_const(shownAtEachPaint)) {
        // Paints that still show the old list are passed over until the first new one. When
        // "notes" is reloaded, a paint of just the three notes it had before looks the same as the
        // old list and is passed over too, which does no harm: the later paints are still checked.
        if (shown == 0 && titles == before) {
            continue;
        }
        // The new notes read so far, never fewer than at the last paint, in the final order:
        // the list's order keeps them at its start, a sort among the rest.
        QVERIFY2(titles.size() >= shown && titles.size() <= notesAfter, qPrintable(titles.join(u',')));
        // Filters the final list down to the titles in this paint, which gives them in their final
        // order. If the final order is "Note 2", "Note 1", "New 7" and the paint has "Note 2" and
        // "New 7", the expected list is just those two in that order. This works because the
        // titles within one list differ from each other.
        QStringList inFinalOrder;
        std::copy_if(after.cbegin(), after.cend(), std::back_inserter(inFinalOrder),
                     [&titles](const QString &title) { return titles.contains(title); });
        QCOMPARE(titles, inFinalOrder);
        if (!sorted) {
            // Unsorted rows meet a stricter rule: five painted titles have to be the first five of
            // the final list, with no gaps. Under a sort a later note may land between earlier
            // ones, so there only the relative order is checked.
            QCOMPARE(titles, after.first(titles.size()));
        }
        shown = titles.size();
        // Remembers whether a paint caught the list partly filled. If none did, the loop above
        // would have tested only complete lists and proved nothing about the filling.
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
        // Done before the signals are connected, so that the ticking is not part of what is
        // recorded.
        QTest::mouseClick(checkAll(), Qt::LeftButton);
    }

    QStringList steps;
    bool inStep = false;
    bool visibleAtEnd = false;
    QString statusAtEnd;
    // Starts at a value that a finished run cannot give: progress and maximum are equal at the
    // end, so their difference has to be exactly 0.
    double progressAtEnd = -1.0;
    // The step runs while the window says it is busy; its bar may be counted only later (a load
    // counts it once the listing, which runs beside the reading, has ended).
    connect(delegate, &QMAppDelegate::loadingChanged, this, [&](bool loading) {
        // The flag pairs the signals, so a repeated "true" within one run would not be taken for a
        // second start. The window's state is recorded here, at the moment the run ends, because
        // the close that was held back takes effect soon afterwards.
        if (loading && !inStep) {
            inStep = true;
            steps.append(QStringLiteral("start"));
        } else if (!loading && inStep) {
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
            // With 3000 notes this adds at least 600 ms to the run, against a timer that is due
            // every 5 ms, so the three ticks asked for below leave plenty of room.
            QThread::usleep(200);
        }
    });
    int ticksDuringStep = 0;
    QTimer timer;
    connect(&timer, &QTimer::timeout, this, [&] {
        // Ticks outside a run are not counted, because the condition stops before the increment.
        // The first tick within a run goes on to disturb it, and later ones are only counted, as
        // proof that events were being served.
        if (!inStep || ticksDuringStep++ > 0) {
            return;
        }
        // Taken before the input is sent: this is the busy text the window has to keep while the
        // clicks, the close and the request are waiting. A failed comparison in here leaves only
        // the lambda, but it still marks the test as failed.
        QString busyText = status()->text();
        clickBox(table(), 0);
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
    // The titles differ from each other, so each exported note gives a file of its own, and a load
    // writes nothing to the destination.
    QCOMPARE(QDir(destination).entryList(QDir::Files).size(), exporting ? notes : 0);

    // Then the close and the request that waited: the request's load runs after the run, not in it.
    QTRY_VERIFY_WITH_TIMEOUT(!m_window->isVisible(), 5000);
    // The second pair is the load requested in the middle of the first run. Had it been started
    // inside that run, or been lost, the list of steps would differ.
    QTRY_COMPARE_WITH_TIMEOUT(steps, (QStringList{"start", "end", "start", "end"}), 60000);
}

void TestApp::summary_emptyList()
{
    startWindow(0);
    QCOMPARE(status()->text(), QStringLiteral("0 of 0 items selected"));
    // With no rows there is no unticked one, so the switch counts as on. It is disabled all the
    // same, since it has nothing to act on.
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

    clickBox(table(), 5);
    // A reference to the controller's own list and not a copy, which is why the check after the
    // second click reads the new status through it.
    const std::vector<QMNote> &items = m_window->delegate()->arrayContent();
    for (int row = 0; row < 8; ++row) {
        QCOMPARE(items[std::size_t(row)].checked(), row == 5);
        QCOMPARE(items[std::size_t(row)].status(), row == 5 ? QMNoteStatusSelected : QMNoteStatusNotSelected);
    }
    QCOMPARE(table()->model()->index(5, 0).data(Qt::ToolTipRole).toString(),
             QStringLiteral("Selected: Will be export on next export"));
    QVERIFY(!changes.isEmpty());
    // One tick may announce more than one change, so the number is left open. What counts is that
    // the first and the last index of each announcement lie in row 5, so that no other row is
    // repainted or read out again.
    QVERIFY(std::all_of(changes.cbegin(), changes.cend(), [](const QList<QVariant> &args) {
        return args.at(0).toModelIndex().row() == 5 && args.at(1).toModelIndex().row() == 5;
    }));
    QCOMPARE(status()->text(), QStringLiteral("1 of 8 items selected"));
    QVERIFY(exportButton->isEnabled());
    QVERIFY(!checkAll()->isChecked());
    QVERIFY(!hint->isVisible());

    clickBox(table(), 5);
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
    // The conversions give the values the type that the column was declared with. Qt Test checks
    // the type of each value streamed into a row and stops when it differs.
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
    delegate->bindingArray().setChecked(1, checked);
    // Plants the outcome directly, without an export. It is written after the tick, so that the
    // row goes into the click with exactly this status.
    delegate->setStatusForRowIdx(1, earlier);
    clickBox(table(), 1);
    QCOMPARE(delegate->arrayContent()[1].status(), expected);
    QCOMPARE(QMNoteListModel::statusImage(delegate->arrayContent()[1]).cacheKey(),
             QMImages::imageNamed(expected == QMNoteStatusSelected ? QStringLiteral("selected.png")
                                                                   : QStringLiteral("unselected.png"))
                 .cacheKey());
}

void TestApp::tick_spaceTogglesTheCurrentRow()
{
    startWindow(3);
    table()->setFocus();
    // The current cell is in the folder column, while the check box belongs to the title column.
    // Space therefore has to act on the whole row and not just on a cell with a box of its own.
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
    // Prepares a mixed list: row 0 is already ticked and selected, rows 3 and 4 carry results of
    // an earlier export, and the others are untouched. The spy is created after this, so these
    // changes are not counted.
    delegate->bindingArray().setChecked(0, true);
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
        QCOMPARE(QMNoteListModel::statusText(note), QStringLiteral("Selected: Will be export on next export"));
    }
    QCOMPARE(status()->text(), QStringLiteral("6 of 6 items selected"));
    QVERIFY(checkAll()->isChecked());

    // Gives a ticked row an earlier result again, so that clearing has to reset both the tick and
    // the status, as selecting did.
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
        clickBox(table(), row);
    }
    // Ticks a row and clears it again, so that the state checked for "none" is the result of
    // changes to the list and not just how the window started.
    if (ticked.isEmpty()) {
        clickBox(table(), 0);
        clickBox(table(), 0);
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
    // The toggle action is how assistive technology works the switch, and it has to do what a
    // mouse click does: tick the rows as well as change the box.
    box->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    for (const QMNote &note : m_window->delegate()->arrayContent()) {
        QVERIFY(note.checked());
    }
    // Clearing one row turns the switch off without clearing the others.
    clickBox(table(), 0);
    // The switch went off here because the program set it, not the user. If that ran its action
    // too, the other two rows would be cleared and the summary would say "0 of 3" instead of "2 of
    // 3".
    QVERIFY(!checkAll()->isChecked());
    QCOMPARE(status()->text(), QStringLiteral("2 of 3 items selected"));
}

void TestApp::accessibility_controlsHaveStableNamesAndRowsDescribeTheirStatus()
{
    startWindow(2);
    // The object names are looked up in this order, and the list of expected names below has to
    // keep to it.
    const QStringList names{"sourcePath", "destinationPath", "tableView", "checkAllSwitch", "exportButton"};
    QStringList accessibleNames;
    for (const QString &name : names) {
        QWidget *widget = m_window->findChild<QWidget *>(name);
        QVERIFY2(widget, qPrintable(name));
        QAccessibleInterface *interface = QAccessible::queryAccessibleInterface(widget);
        accessibleNames.append(interface->text(QAccessible::Name));
    }
    // A folder control's name is its label and the folder name it shows, the words a voice
    // control user says to reach it.
    const QString destination = child<QMPathControl>(m_window.get(), "destinationPath")->text();
    QVERIFY(!destination.isEmpty());
    QCOMPARE(accessibleNames, (QStringList{"Source folder: notes", "Destination folder: " + destination, "Notes",
                                           "Check all", "Export"}));
    // The summary is read as the text it shows, now and after a change; a fixed name would
    // replace it (and keep the label from announcing its changes).
    QAccessibleInterface *summary = QAccessible::queryAccessibleInterface(status());
    QCOMPARE(summary->text(QAccessible::Name), QStringLiteral("0 of 2 items selected"));
    clickBox(table(), 1);
    QCOMPARE(summary->text(QAccessible::Name), QStringLiteral("1 of 2 items selected"));
    QCOMPARE(summary->text(QAccessible::Description), QStringLiteral("Status"));
    QVERIFY(status()->accessibleName().isEmpty());
    QCOMPARE(table()->model()->index(1, 0).data(Qt::AccessibleDescriptionRole).toString(),
             QStringLiteral("Selected: Will be export on next export"));
}

void TestApp::window_sizeAndColumnWidthsRememberedAcrossARestart()
{
    startWindow(2);
    m_window->resize(910, 630);
    QHeaderView *header = table()->horizontalHeader();
    header->resizeSection(QMNoteListModel::FolderColumn, 233);
    header->resizeSection(QMNoteListModel::NotebookColumn, 97);
    QTRY_COMPARE(m_window->size(), QSize(910, 630));
    QVERIFY(m_window->close());
    // The first window is closed and destroyed before the next one is made, so what it stores is
    // complete by then. The header pointer is dead from here on and is fetched again from the new
    // window.
    m_window.reset();

    startWindow(2);
    QCOMPARE(m_window->size(), QSize(910, 630));
    header = table()->horizontalHeader();
    QCOMPARE(header->sectionSize(QMNoteListModel::FolderColumn), 233);
    QCOMPARE(header->sectionSize(QMNoteListModel::NotebookColumn), 97);
    // The title takes what is left.
    QCOMPARE(header->sectionResizeMode(QMNoteListModel::TitleColumn), QHeaderView::Stretch);
}

namespace {

// The names of the shown buttons and one-line labels narrower than their texts need.
QStringList cutOffControls(QWidget *window)
{
    QStringList cut;
    for (QWidget *widget : window->findChildren<QWidget *>()) {
        auto *label = qobject_cast<QLabel *>(widget);
        // Labels that wrap are left out, because they can be narrower than their size hint and
        // continue on the next line. For a button or a one-line label, a width below the hint
        // means that part of the text is cut off.
        if (widget->isVisible() && (qobject_cast<QAbstractButton *>(widget) || (label && !label->wordWrap()))
            && widget->width() < widget->sizeHint().width()) {
            cut.append(widget->objectName());
        }
    }
    return cut;
}

} // namespace

void TestApp::window_minimumSizeKeepsEveryControlUsable()
{
    startWindow(30);
    // Asks for less than the window allows, so that it settles at its minimum size. The check that
    // follows expects a width above 300, which shows that the limit took effect.
    m_window->resize(300, 200);
    // As wide as the texts need, which the layout works out as they change.
    QTRY_VERIFY(m_window->width() > 300 && cutOffControls(m_window.get()).isEmpty());
    // The list still shows a few rows, and every column's header.
    QVERIFY(table()->viewport()->height() >= 3 * table()->verticalHeader()->defaultSectionSize());
    // rowAt() takes a height within the viewport. With rows of 30 pixels, for example, this asks
    // at 60, the first pixel of the third row, whose index is 2 while the list is scrolled to its
    // top.
    QVERIFY(table()->rowAt(2 * table()->verticalHeader()->defaultSectionSize()) == 2);
}

// An empty folder wins over a filter: with no notes at all the hint names the folder even if a
// filter is set. The space at the end of "Zz " has to appear in the hint, which quotes the filter
// as it was typed.
void TestApp::hint_saysWhyTheListIsEmpty_data()
{
    QTest::addColumn<int>("notes");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("hint");
    QTest::newRow("no notes") << 0 << QString() << QStringLiteral("No notes found in %1.");
    QTest::newRow("no notes, filtered") << 0 << QStringLiteral("zz") << QStringLiteral("No notes found in %1.");
    QTest::newRow("filter hides all notes")
        << 3 << QStringLiteral("Zz ")
        << QStringLiteral("No notes match the filter. The filter “Zz ” hides all 3 notes.");
    QTest::newRow("filter matches")
        << 3 << QStringLiteral("Note 2")
        << QStringLiteral("Tick the notes you want to export, or tick them all with “Check all”, then press Export.");
}

void TestApp::hint_saysWhyTheListIsEmpty()
{
    QFETCH(int, notes);
    QFETCH(QString, filter);
    QFETCH(QString, hint);
    startWindow(notes);
    m_window->findChild<QLineEdit *>(QStringLiteral("filterField"))->setText(filter);
    auto *label = m_window->findChild<QLabel *>(QStringLiteral("emptyHint"));
    QVERIFY(label->isVisible());
    // Only the hints for an empty folder contain %1. For the others arg() finds no place to fill
    // and returns the text unchanged, apart from a warning in the log.
    QCOMPARE(label->text(), hint.arg(QDir::toNativeSeparators(m_dir->filePath(QStringLiteral("notes")))));
}

void TestApp::focus_afterAnExportGoesBackWhereTheUserWas_data()
{
    QTest::addColumn<bool>("writesFail");
    QTest::addColumn<QString>("focusAfter");
    // The written notes are no longer ticked, so Export is disabled: the list is next.
    QTest::newRow("all written") << false << QStringLiteral("tableView");
    // The failed notes stay ticked, and Export with them, for another try.
    QTest::newRow("writes fail") << true << QStringLiteral("exportButton");
}

void TestApp::focus_afterAnExportGoesBackWhereTheUserWas()
{
    QFETCH(bool, writesFail);
    QFETCH(QString, focusAfter);
    // A file where the folder should be: every write fails.
    const QString destination = m_dir->filePath(QStringLiteral("out"));
    QVERIFY(writesFail ? writeFile(destination, "not a folder") : QDir().mkpath(destination));
    startWindow(2);
    m_window->delegate()->setDestinationDirectory(QUrl::fromLocalFile(destination));
    // A widget can hold the application's focus only in an active window, and the offscreen
    // platform has no window manager to activate one. Without this, focusWidget() would be null
    // and the question of where the focus went could not be answered.
    QApplication::setActiveWindow(m_window.get());
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    click(checkAll());
    auto *exportButton = m_window->findChild<QPushButton *>(QStringLiteral("exportButton"));
    exportButton->setFocus(Qt::TabFocusReason);
    QTest::keyClick(exportButton, Qt::Key_Space);
    // The export counts as loading from the key press on, before an event has been served, so the
    // wait below cannot mistake the state before the run for its end.
    QVERIFY(m_window->delegate()->loading());
    QTRY_VERIFY_WITH_TIMEOUT(!m_window->delegate()->loading(), 5000);
    QCOMPARE(m_window->delegate()->getCheckedItemsCount(), writesFail ? quint64(2) : quint64(0));
    QVERIFY(QApplication::focusWidget());
    QCOMPARE(QApplication::focusWidget()->objectName(), focusAfter);
}

void TestApp::openFolder_withoutAFileManagerSaysSoInTheWindow()
{
    // The offscreen platform opens no URL, as a desktop without a file manager.
    const QString destination = m_dir->filePath(QStringLiteral("out"));
    QVERIFY(QDir().mkpath(destination));
    startWindow(1);
    m_window->delegate()->setDestinationDirectory(QUrl::fromLocalFile(destination));
    click(checkAll());
    m_window->delegate()->exportAction();
    QTRY_VERIFY_WITH_TIMEOUT(!m_window->delegate()->loading(), 5000);
    auto *report = m_window->findChild<QLabel *>(QStringLiteral("exportReportLabel"));
    const QString reported = QStringLiteral("Export finished: 1 written, 0 skipped, 0 failed, 0 not reached.");
    QCOMPARE(report->text(), reported);
    const QString problem
        = QStringLiteral("No file manager could be started to show %1.").arg(QDir::toNativeSeparators(destination));
    // Said once, however often the button is pressed.
    for (int i = 0; i < 2; ++i) {
        click(m_window->findChild<QPushButton *>(QStringLiteral("openDestinationButton")));
        QCOMPARE(report->text(), reported + u'\n' + problem);
    }
}

void TestApp::menu_exportAndCheckAllWithTheirKeys()
{
    const QString destination = m_dir->filePath(QStringLiteral("out"));
    QVERIFY(QDir().mkpath(destination));
    startWindow(3);
    m_window->delegate()->setDestinationDirectory(QUrl::fromLocalFile(destination));
    auto *exportAction = m_window->findChild<QAction *>(QStringLiteral("actionExport"));
    auto *checkAllAction = m_window->findChild<QAction *>(QStringLiteral("actionCheckAll"));
    // Nothing ticked: nothing to export from the menu either.
    QVERIFY(!exportAction->isEnabled());
    QVERIFY(exportAction->associatedObjects().contains(m_window->findChild<QMenu *>(QStringLiteral("notesMenu"))));

    // Triggers the menu entry itself and then checks the switch in the window, since both stand
    // for the same state. Clearing one row afterwards has to turn both of them off.
    checkAllAction->trigger();
    QCOMPARE(m_window->delegate()->getCheckedItemsCount(), quint64(3));
    QVERIFY(checkAll()->isChecked());
    QVERIFY(exportAction->isEnabled());
    // The entry follows the list, as the switch does.
    clickBox(table(), 1);
    QVERIFY(!checkAllAction->isChecked());
    QVERIFY(!checkAll()->isChecked());

    QApplication::setActiveWindow(m_window.get());
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    // Typed in the filter, where Ctrl+E would move the cursor, it still exports.
    auto *filter = m_window->findChild<QLineEdit *>(QStringLiteral("filterField"));
    filter->setFocus();
    QTest::keyClick(filter, Qt::Key_E, Qt::ControlModifier);
    QTRY_VERIFY_WITH_TIMEOUT(m_window->delegate()->exportReport().startsWith(u"Export finished: 2 written"), 5000);
    // Three notes were ticked and row 1 was cleared again, so two files are written.
    QCOMPARE(QDir(destination).entryList(QDir::Files).size(), 2);
}

void TestApp::menu_closeWindowKeyCloses()
{
    startWindow(1);
    // Qt matches shortcuts only in the active window, so the key would do nothing if the window
    // were merely shown.
    QApplication::setActiveWindow(m_window.get());
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    QTest::keyClick(m_window.get(), Qt::Key_W, Qt::ControlModifier);
    QTRY_VERIFY(!m_window->isVisible());
}

void TestApp::menu_helpShowsHowToUseIt()
{
    startWindow(1);
    QApplication::setActiveWindow(m_window.get());
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    QTest::keyClick(m_window.get(), Qt::Key_F1);
    auto *help = m_window->findChild<QDialog *>(QStringLiteral("helpWindow"));
    QVERIFY(help);
    QTRY_VERIFY(help->isVisible());
    // Not modal: the list stays usable beside it.
    QVERIFY(!help->isModal());
    const QString text = help->findChild<QTextBrowser *>(QStringLiteral("helpText"))->toPlainText();
    QVERIFY2(text.contains(u"Start Quillmere.") && text.contains(u"Check all") && text.contains(u"Default folders"),
             qPrintable(text.left(300)));
    QVERIFY(!text.contains(u"## The command line"));
    help->close();
}

void TestApp::menu_aboutTellsVersionLicenceAndFolders()
{
    // The name contains characters that mean something in HTML, and the window's text is HTML. Put
    // in unescaped, "<more>" would be taken for a tag and vanish when the text is turned back into
    // plain text below, so the last check also tests the escaping.
    const QString destination = m_dir->filePath(QStringLiteral("out & <more>"));
    startWindow(1);
    m_window->delegate()->setDestinationDirectory(QUrl::fromLocalFile(destination));
    QString shown;
    ModalAnswers answers;
    // The step is registered before the window is opened, because trigger() returns only after the
    // modal window has closed. The step runs from a timer inside that window's loop, and its
    // accept() is what lets the test go on.
    answers.then<QMessageBox>([&shown](QMessageBox *about) {
        QTextDocument document;
        document.setHtml(about->text());
        shown = document.toPlainText();
        about->accept();
    });
    m_window->findChild<QAction *>(QStringLiteral("actionAbout"))->trigger();
    VERIFY_ALL_ANSWERED(answers);
    QVERIFY2(shown.contains(QStringLiteral("Quillmere " QUILLMERE_VERSION_FOR_TESTS)), qPrintable(shown));
    QVERIFY2(shown.contains(u"MIT"), qPrintable(shown));
    QVERIFY2(shown.contains(QDir::toNativeSeparators(m_dir->filePath(QStringLiteral("notes")))), qPrintable(shown));
    QVERIFY2(shown.contains(QDir::toNativeSeparators(destination)), qPrintable(shown));
}

// The last two columns name the folders expected after the drop. Since the test starts with
// "notes" as the source and "out" as the destination, a row with both of these says that the drop
// was refused, as for a file or for two folders at once.
void TestApp::drop_folderBecomesTheSourceOrDestination_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QStringList>("dropped");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("destination");
    const QStringList folder{QStringLiteral("dropped")};
    QTest::newRow("folder on the window") << "window" << folder << "dropped"
                                          << "out";
    QTest::newRow("folder on the source") << "sourcePath" << folder << "dropped"
                                          << "out";
    QTest::newRow("folder on the destination") << "destinationPath" << folder << "notes"
                                               << "dropped";
    QTest::newRow("file on the window") << "window" << QStringList{QStringLiteral("dropped/a.note")} << "notes"
                                        << "out";
    QTest::newRow("file on the destination")
        << "destinationPath" << QStringList{QStringLiteral("dropped/a.note")} << "notes"
        << "out";
    QTest::newRow("two folders") << "window" << QStringList{QStringLiteral("dropped"), QStringLiteral("out")} << "notes"
                                 << "out";
}

void TestApp::drop_folderBecomesTheSourceOrDestination()
{
    QFETCH(QString, target);
    QFETCH(QStringList, dropped);
    QFETCH(QString, source);
    QFETCH(QString, destination);
    QVERIFY(writeFile(m_dir->filePath(QStringLiteral("dropped/a.note")), tomboyNote("Dropped", "d")));
    QVERIFY(QDir().mkpath(m_dir->filePath(QStringLiteral("out"))));
    startWindow(1);
    QMAppDelegate *delegate = m_window->delegate();
    delegate->setDestinationDirectory(QUrl::fromLocalFile(m_dir->filePath(QStringLiteral("out"))));

    QMimeData data;
    QList<QUrl> urls;
    for (const QString &name : dropped) {
        urls.append(QUrl::fromLocalFile(m_dir->filePath(name)));
    }
    data.setUrls(urls);
    QWidget *widget = target == u"window" ? m_window.get() : m_window->findChild<QWidget *>(target);
    const QPoint point = widget->rect().center();
    // The events are built by hand and sent straight to the widget, so no real drag takes place.
    // They hold only a pointer to the data, which therefore has to live until both have been
    // delivered.
    QDragEnterEvent enter(point, Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(widget, &enter);
    // The drag may be accepted only when the row expects the dropped folder to end up somewhere.
    QCOMPARE(enter.isAccepted(), source == u"dropped" || destination == u"dropped");
    // Sent even when the drag was refused, a case in which a real drag would deliver no drop. The
    // drop's own handling has to turn unsuitable data away as well and leave both folders as they
    // were.
    QDropEvent drop(point, Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(widget, &drop);

    QCOMPARE(delegate->sourceDirectory(), QMPathControl::folderUrl(m_dir->filePath(source)));
    QCOMPARE(delegate->destinationDirectory(), QMPathControl::folderUrl(m_dir->filePath(destination)));
    // A new source is loaded, as one chosen is.
    if (source == u"dropped") {
        QTRY_VERIFY_WITH_TIMEOUT(!delegate->loading() && delegate->arrayContent().size() == 1
                                     && delegate->arrayContent().front().title() == u"Dropped",
                                 5000);
    }
}

// The part starts after its heading, ends before the next heading of the same level, and loses the
// blank lines around it. A "###" heading does not end it, and lines with images are dropped. The
// last row adds the formats' parts with their headings, Markdown before HTML although the text has
// them the other way round. A text without the part gives an empty string.
void TestApp::help_usersPart_data()
{
    QTest::addColumn<QString>("readme");
    QTest::addColumn<QString>("part");
    QTest::newRow("between two parts") << "# Q\n\n## Set-up\nrun\n\n## Using it\n\n1. Start.\n\n## The command line\nx"
                                       << "1. Start.";
    QTest::newRow("the last part") << "## Using it\nStart.\n\n### Details\nmore"
                                   << "Start.\n\n### Details\nmore";
    QTest::newRow("without its images") << "## Using it\nStart.\n![A window](docs/a.png)\nThen.\n## Next\n"
                                        << "Start.\nThen.";
    QTest::newRow("missing") << "## Set-up\nrun"
                             << "";
    QTest::newRow("with the formats' parts")
        << "## Using it\nStart.\n\n## HTML\nPages.\n![A page](docs/p.png)\n## Markdown\nFiles.\n\n## Tests\nx"
        << "Start.\n\n## Markdown\n\nFiles.\n\n## HTML\n\nPages.";
}

void TestApp::help_usersPart()
{
    QFETCH(QString, readme);
    QFETCH(QString, part);
    QCOMPARE(QMHelpWindow::usersPart(readme), part);
}

QTEST_MAIN(TestApp)
#include "tst_app.moc"
