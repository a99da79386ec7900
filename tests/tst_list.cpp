// SPDX-License-Identifier: MIT
// Finding one's way in the list on the real window: sorting by a header, the filter field, and
// what ticking, Check all, the summary, the hint and the export do while the list is sorted or
// filtered.
#include "QMAppDelegate.h"
#include "QMMainWindow.h"
#include "QMNoteListProxyModel.h"
#include "testsupport.h"

#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// One note as a test describes it, before it becomes a file. Title and notebook are UTF-8 bytes
// because they go straight into the note's markup, while the folder is a path part. An empty
// folder puts the file directly in the source folder; an empty notebook stands for a note without
// one.
struct Note
{
    QByteArray title;
    QString folder; // below the source folder
    QByteArray notebook;
};

// The notes of most tests.
const QList<Note> notes{
    {"Äpfel", QStringLiteral("Obst"), "Öl"},           {"apple", QString(), ""},
    {"Zebra", QStringLiteral("tiere"), "Zoo 10"},      {"note 2", QStringLiteral("Archiv 10"), "Zoo 2"},
    {"note 10", QStringLiteral("Archiv 2"), "Garten"},
};

// Compared word for word with the hint's text once no note is ticked and the filter is empty, so a
// change of wording in the window has to be made here too.
const QString standardHint
    = QStringLiteral("Tick the notes you want to export, or tick them all with “Check all”, then press Export.");

} // namespace

using namespace std::chrono_literals;

// Qt Test calls the private slots: a function ending in _data fills a table, and the function of
// the same name runs once for each row, fetching its values with QFETCH. A window test must call
// startWindow() first, because the widget accessors search in m_window. The folding and proxy
// tests open no window and work on the proxy model directly.
class TestList : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs init() and cleanup() around each test function and, for data-driven ones,
    // around each data row, so no ticks, sort order or files carry over from one row to the next.
    void init();
    void cleanup();

    void sort_headerClicksOrderEachColumnBothWaysThenGiveListOrderBack_data();
    void sort_headerClicksOrderEachColumnBothWaysThenGiveListOrderBack();
    void sort_tickingARowTicksItsNoteAndStatusesReachTheirRows();
    void sort_exportNamesNotesInListOrder();
    void sort_andFilterApplyToTheNextLoad_data();
    void sort_andFilterApplyToTheNextLoad();

    void filter_showsNotesWhoseTitleFolderOrNotebookHoldsTheText_data();
    void filter_showsNotesWhoseTitleFolderOrNotebookHoldsTheText();
    void filter_ctrlFFocusesItAndEscapeClearsIt();
    void filter_checkAllActsOnShownNotesAndTheSummaryCountsAll();
    void filter_matchingNothingSaysSo();
    void folding_data();
    void folding();
    void proxy_longListsSortNaturallyWithTiesInListOrder_data();
    void proxy_longListsSortNaturallyWithTiesInListOrder();
    void proxy_addedRowsTakeTheirPlaceInTheSortAndFilter_data();
    void proxy_addedRowsTakeTheirPlaceInTheSortAndFilter();

private:
    // Writes the given notes to disk, opens the window on them and returns after the load has
    // ended.
    void startWindow(const QList<Note> &titles);
    QStringList shownTitles() const;
    QStringList listTitles() const;
    void clickHeader(int column);
    void typeFilter(const QString &text);
    // The accessors find widgets by object name, so the names here must stay the same as those set
    // in the window.
    QTableView *table() const { return child<QTableView>(m_window.get(), "tableView"); }
    QLineEdit *filter() const { return child<QLineEdit>(m_window.get(), "filterField"); }
    QCheckBox *checkAll() const { return child<QCheckBox>(m_window.get(), "checkAllSwitch"); }
    QLabel *status() const { return child<QLabel>(m_window.get(), "statusLabel"); }
    QLabel *hint() const { return child<QLabel>(m_window.get(), "emptyHint"); }

    // Holds both the source folder "notes" and, in the export test, the destination "out"; its
    // destructor removes the directory from disk.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QMMainWindow> m_window;
    // On the list and on the view of it that the table shows.
    std::unique_ptr<QAbstractItemModelTester> m_listTester;
    std::unique_ptr<QAbstractItemModelTester> m_tester;
};

void TestList::init()
{
    forgetRememberedFolders();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestList::cleanup()
{
    // The testers watch models that are reached through the window's delegate, so they go before
    // the window. The window in turn goes before the directory whose files it has listed.
    m_tester.reset();
    m_listTester.reset();
    m_window.reset();
    m_dir.reset();
}

void TestList::startWindow(const QList<Note> &titles)
{
    // A folder below the temporary directory rather than the directory itself, so that an export
    // destination can lie beside the source and not inside it.
    const QString folder = m_dir->filePath(QStringLiteral("notes"));
    QVERIFY(QDir().mkpath(folder));
    for (int i = 0; i < titles.size(); ++i) {
        const Note &note = titles[i];
        const QString subfolder = note.folder.isEmpty() ? folder : folder + QLatin1Char('/') + note.folder;
        // Files are named by their index, so notes of one title do not overwrite each other. In
        // the shared list, "Äpfel" becomes notes/Obst/0.note and "apple", which has no folder,
        // becomes notes/1.note.
        QVERIFY(writeFile(subfolder + QStringLiteral("/%1.note").arg(i),
                          tomboyNote(note.title, note.title, "2011-03-04T10:00:00Z", note.notebook)));
    }
    m_window = std::make_unique<QMMainWindow>();
    // The execute steps at the next turn of the event loop: these tests are not about their delay.
    m_window->delegate()->setExecuteDelay(0ms);
    // Attached while the list is still empty, before the source folder is set, so that the testers
    // also check the rows the load inserts. In QtTest mode a broken model rule counts as a failure
    // of the running test.
    m_listTester = std::make_unique<QAbstractItemModelTester>(&m_window->delegate()->bindingArray(),
                                                              QAbstractItemModelTester::FailureReportingMode::QtTest);
    m_tester = std::make_unique<QAbstractItemModelTester>(&m_window->delegate()->arrangedObjects(),
                                                          QAbstractItemModelTester::FailureReportingMode::QtTest);
    m_window->delegate()->setSourceDirectory(QUrl::fromLocalFile(folder));
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    // The notes arrive asynchronously, so this keeps the event loop turning until the load is
    // over. Reading rows earlier could find a list that is still being filled.
    QTRY_VERIFY_WITH_TIMEOUT(!m_window->delegate()->loading(), 5000);
    QCOMPARE(table()->model()->rowCount(), titles.size());
}

// Reads through the model the table uses, so the titles come in screen order and filtered-out
// notes are missing. Comparing this with listTitles() is how the tests tell the view from the
// list.
QStringList TestList::shownTitles() const
{
    QStringList titles;
    for (int row = 0; row < table()->model()->rowCount(); ++row) {
        titles.append(table()->model()->index(row, QMNoteListModel::TitleColumn).data().toString());
    }
    return titles;
}

// Reads the delegate's own notes, which neither sorting nor filtering reorders or shortens. An
// index into this result is therefore a list position, the kind of number setStatusForRowIdx() and
// getCheckedItemsSet() work with.
QStringList TestList::listTitles() const
{
    QStringList titles;
    for (const QMNote &note : m_window->delegate()->arrayContent()) {
        titles.append(note.title());
    }
    return titles;
}

// Clicks the middle of the column's header section, clear of the edges where a press would start a
// resize. A section at 30 that is 200 wide is clicked at x = 130. The event goes to the viewport
// because a header view, like other scroll areas, receives its mouse input there.
void TestList::clickHeader(int column)
{
    QHeaderView *header = table()->horizontalHeader();
    const int x = header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
    const QPoint centre(x, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, centre);
}

// Replaces whatever the field holds by real key events, so that the filter follows typing as it
// would for a user. It narrows the list letter by letter, and the checks afterwards see the state
// after the last key.
void TestList::typeFilter(const QString &text)
{
    filter()->setFocus();
    filter()->selectAll();
    QTest::keyClick(filter(), Qt::Key_Backspace);
    QTest::keyClicks(filter(), text);
}

void TestList::sort_headerClicksOrderEachColumnBothWaysThenGiveListOrderBack_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("clicks");
    QTest::addColumn<QStringList>("expected"); // empty: the list's own order

    // Natural order: "note 2" before "note 10"; case and accents order only among equals.
    const QStringList byTitle{"Äpfel", "apple", "note 2", "note 10", "Zebra"};
    // The folders: none (empty), "Archiv 2", "Archiv 10", "Obst", "tiere".
    const QStringList byFolder{"apple", "note 10", "note 2", "Äpfel", "Zebra"};
    // The notebooks: none (empty), "Garten", "Öl", "Zoo 2", "Zoo 10".
    const QStringList byNotebook{"apple", "note 10", "Äpfel", "note 2", "Zebra"};
    // Takes its list by value, so the ascending order stays intact for the other rows. A plain
    // reversal is the right expectation only because no two notes share a title, folder or
    // notebook: tied rows would keep their list order in both directions.
    const auto reversed = [](QStringList list) {
        std::reverse(list.begin(), list.end());
        return list;
    };
    QTest::newRow("title") << int(QMNoteListModel::TitleColumn) << 1 << byTitle;
    QTest::newRow("title, reversed") << int(QMNoteListModel::TitleColumn) << 2 << reversed(byTitle);
    // The list's own order depends on how the folder is listed and is not known here, so an empty
    // list tells the test to ask listTitles() instead.
    QTest::newRow("title, third click") << int(QMNoteListModel::TitleColumn) << 3 << QStringList();
    QTest::newRow("folder") << int(QMNoteListModel::FolderColumn) << 1 << byFolder;
    QTest::newRow("folder, reversed") << int(QMNoteListModel::FolderColumn) << 2 << reversed(byFolder);
    QTest::newRow("folder, third click") << int(QMNoteListModel::FolderColumn) << 3 << QStringList();
    QTest::newRow("notebook") << int(QMNoteListModel::NotebookColumn) << 1 << byNotebook;
    QTest::newRow("notebook, reversed") << int(QMNoteListModel::NotebookColumn) << 2 << reversed(byNotebook);
    QTest::newRow("notebook, third click") << int(QMNoteListModel::NotebookColumn) << 3 << QStringList();
}

void TestList::sort_headerClicksOrderEachColumnBothWaysThenGiveListOrderBack()
{
    QFETCH(int, column);
    QFETCH(int, clicks);
    QFETCH(QStringList, expected);
    startWindow(notes);
    // Before any click the table shows the list as it is.
    QCOMPARE(shownTitles(), listTitles());
    // One click sorts ascending, the second descending, and the third takes the sort away again.
    for (int i = 0; i < clicks; ++i) {
        clickHeader(column);
    }
    QCOMPARE(shownTitles(), expected.isEmpty() ? listTitles() : expected);
    // Each row shows its own note's folder and notebook, whatever the order.
    const QAbstractItemModel *model = table()->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        const QString title = model->index(row, QMNoteListModel::TitleColumn).data().toString();
        // Titles are unique in the shared notes, so the title alone finds the note a row must
        // belong to. This catches a view that reorders one column without the others.
        const auto note = std::find_if(notes.cbegin(), notes.cend(),
                                       [&title](const Note &n) { return QString::fromUtf8(n.title) == title; });
        QCOMPARE(model->index(row, QMNoteListModel::FolderColumn).data().toString(), note->folder);
        QCOMPARE(model->index(row, QMNoteListModel::NotebookColumn).data().toString(),
                 QString::fromUtf8(note->notebook));
    }
    QCOMPARE(model->headerData(QMNoteListModel::NotebookColumn, Qt::Horizontal).toString(), QStringLiteral("Notebook"));
}

void TestList::sort_tickingARowTicksItsNoteAndStatusesReachTheirRows()
{
    startWindow(notes);
    QMAppDelegate *delegate = m_window->delegate();
    clickHeader(QMNoteListModel::TitleColumn);
    clickHeader(QMNoteListModel::TitleColumn);
    // "Zebra" is last by title, so after the second click it leads. Row 0 is then known to show
    // it, wherever the note stands in the list.
    QCOMPARE(shownTitles().first(), QStringLiteral("Zebra"));

    clickBox(table(), 0);
    // The checked set holds list positions, not table rows. If "Zebra" were third in the list,
    // ticking row 0 would have to give {2}.
    QCOMPARE(delegate->getCheckedItemsSet(), std::vector<int>{int(listTitles().indexOf(QStringLiteral("Zebra")))});
    QCOMPARE(table()->model()->index(0, 0).data(Qt::ToolTipRole).toString(),
             QStringLiteral("Selected: Will be export on next export"));
    QCOMPARE(status()->text(), QStringLiteral("1 of 5 items selected"));

    // A status set for a list position shows on the row that shows that note.
    const int apple = int(listTitles().indexOf(QStringLiteral("apple")));
    // Goes the other way round from the tick above: here a list position is given, and the row
    // showing that note has to be found.
    delegate->setStatusForRowIdx(apple, QMNoteStatusSkipped);
    const int appleRow = int(shownTitles().indexOf(QStringLiteral("apple")));
    QCOMPARE(table()->model()->index(appleRow, 0).data(Qt::ToolTipRole).toString(),
             QStringLiteral("Skipped: Item has been skipped"));

    // Space on the current row ticks the note shown there.
    table()->setFocus();
    // The current cell is in the folder column on purpose: Space must tick the note of the row,
    // not just a cell that holds a tick box.
    table()->setCurrentIndex(table()->model()->index(appleRow, QMNoteListModel::FolderColumn));
    QTest::keyClick(table(), Qt::Key_Space);
    QVERIFY(delegate->arrayContent()[std::size_t(apple)].checked());
    // Two notes are ticked by now, "Zebra" by mouse and "apple" by key.
    QCOMPARE(delegate->getCheckedItemsCount(), quint64(2));
}

void TestList::sort_exportNamesNotesInListOrder()
{
    // Two notes of one title: the first in list order gets the plain name, whatever the view.
    startWindow({{"Same", QStringLiteral("a"), ""}, {"Same", QStringLiteral("b"), ""}, {"Other", QString(), ""}});
    const QString destination = m_dir->filePath(QStringLiteral("out"));
    QVERIFY(QDir().mkpath(destination));
    QMAppDelegate *delegate = m_window->delegate();
    delegate->setDestinationDirectory(QUrl::fromLocalFile(destination));
    const std::vector<QMNote> &items = delegate->arrayContent();
    // Which of the two notes comes first depends on the folder listing, so it is looked up in the
    // list rather than assumed to be the one in folder "a".
    const auto firstSame = std::find_if(items.cbegin(), items.cend(),
                                        [](const QMNote &note) { return note.title() == QLatin1String("Same"); });
    const QByteArray expectedPlain = firstSame->note();

    // Reversed by folder, the other "Same" comes first on screen.
    clickHeader(QMNoteListModel::FolderColumn);
    clickHeader(QMNoteListModel::FolderColumn);
    // Ticks all three notes, as no filter hides one of them. The export that follows must go by
    // the list and not by the order on screen.
    click(checkAll());
    click(child<QPushButton>(m_window.get(), "exportButton"));
    // loading() stays true during an export as well, so the same flag that ends the wait for a
    // load ends this one.
    QTRY_VERIFY_WITH_TIMEOUT(!delegate->loading(), 10000);
    QFile plain(destination + QStringLiteral("/Same.txt"));
    QVERIFY(plain.open(QIODevice::ReadOnly));
    // The two notes compete for one file name: the first in list order has to be in "Same.txt",
    // which leaves "Same 1.txt" for the second.
    QCOMPARE(plain.readAll(), expectedPlain);
    QVERIFY(QFileInfo::exists(destination + QStringLiteral("/Same 1.txt")));
    for (const QMNote &note : items) {
        QCOMPARE(note.status(), QMNoteStatusSuccess);
    }
}

void TestList::sort_andFilterApplyToTheNextLoad_data()
{
    QTest::addColumn<bool>("fromEmpty"); // the notes appear only for the load after the sort or filter
    QTest::addColumn<bool>("sorted"); // by title
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("shown"); // after the load; in list order where unsorted
    // The notes that pass the filter "l", in title order. "Lama" is one of the two files added
    // before the second load; the other, "Yak", has no "l" and must stay hidden.
    const QStringList withL{"Äpfel", "apple", "Lama"};
    QTest::newRow("listed notes, sorted and filtered") << false << true << "l" << withL;
    // The sort and filter keys of an empty list are made for no rows; the load's rows need their own.
    QTest::newRow("empty list, sorted and filtered") << true << true << "l" << withL;
    QTest::newRow("empty list, sorted") << true << true << ""
                                        << QStringList{"Äpfel", "apple", "Lama", "note 2", "note 10", "Yak", "Zebra"};
    QTest::newRow("empty list, filtered") << true << false << "l" << withL;
}

void TestList::sort_andFilterApplyToTheNextLoad()
{
    QFETCH(bool, fromEmpty);
    QFETCH(bool, sorted);
    QFETCH(QString, filter);
    QFETCH(QStringList, shown);
    startWindow(fromEmpty ? QList<Note>() : notes);
    if (sorted) {
        clickHeader(QMNoteListModel::TitleColumn);
    }
    if (!filter.isEmpty()) {
        typeFilter(filter);
    }
    // A check that sort and filter work before the second load: of the five notes only these two
    // contain an "l".
    if (!fromEmpty) {
        QCOMPARE(shownTitles(), (QStringList{"Äpfel", "apple"}));
    }

    // Does nothing when the notes were listed from the start. Otherwise it writes the same files
    // startWindow() would have made; for the empty folder the path holds a double slash,
    // notes//1.note, which names the same file as a single one.
    for (int i = 0; fromEmpty && i < notes.size(); ++i) {
        const Note &note = notes[i];
        QVERIFY(writeFile(m_dir->filePath(QStringLiteral("notes/%1/%2.note").arg(note.folder).arg(i)),
                          tomboyNote(note.title, note.title, "2011-03-04T10:00:00Z", note.notebook)));
    }
    QVERIFY(writeFile(m_dir->filePath(QStringLiteral("notes/new.note")), tomboyNote("Lama", "new")));
    QVERIFY(writeFile(m_dir->filePath(QStringLiteral("notes/other.note")), tomboyNote("Yak", "new")));
    // Loads the folder again with header and filter untouched, so whatever order and selection the
    // rows get must come from the settings made before.
    m_window->delegate()->performLoadingItemsThread();
    QTRY_VERIFY_WITH_TIMEOUT(!m_window->delegate()->loading(), 5000);
    QStringList expected = shown;
    if (!sorted) {
        // The list's own order follows the listing of the folder.
        expected.clear();
        const QStringList listed = listTitles();
        // Picks the expected titles out of the list in its own order, so that the unsorted case
        // checks the filter without assuming an order of files.
        std::copy_if(listed.cbegin(), listed.cend(), std::back_inserter(expected),
                     [&shown](const QString &title) { return shown.contains(title); });
    }
    QCOMPARE(shownTitles(), expected);
    // Five notes and the two added ones. The summary counts the hidden ones too, so it says 7 even
    // where the filter shows three.
    QCOMPARE(status()->text(), QStringLiteral("0 of 7 items selected"));
}

void TestList::filter_showsNotesWhoseTitleFolderOrNotebookHoldsTheText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected"); // sorted by title

    QTest::newRow("accent left out") << "apfel" << QStringList{"Äpfel"};
    QTest::newRow("accent and capitals typed") << "ÄPF" << QStringList{"Äpfel"};
    QTest::newRow("capitals typed") << "NOTE" << QStringList{"note 2", "note 10"};
    QTest::newRow("in the folder") << "obst" << QStringList{"Äpfel"};
    // Found in "Archiv 10" but not in "Archiv 2", so the text has to match as a whole, with its
    // space and digit.
    QTest::newRow("part of a folder") << "chiv 1" << QStringList{"note 2"};
    // "note 10" contains "e 1", while "note 2" has "e 2" in its title and "v 1" in its folder
    // "Archiv 10", so it must not appear.
    QTest::newRow("across a word break") << "e 1" << QStringList{"note 10"};
    QTest::newRow("folder of one, title of others") << "tier" << QStringList{"Zebra"};
    QTest::newRow("in the notebook") << "zoo" << QStringList{"note 2", "Zebra"};
    // Matches the notebook "Öl" once its umlaut is folded away; no title or folder here contains
    // "ol".
    QTest::newRow("in the notebook, accent left out") << "ol" << QStringList{"Äpfel"};
    QTest::newRow("part of a notebook") << "GART" << QStringList{"note 10"};
    QTest::newRow("in every title") << "e" << QStringList{"Äpfel", "apple", "note 2", "note 10", "Zebra"};
    QTest::newRow("nothing") << "zz" << QStringList{};
}

void TestList::filter_showsNotesWhoseTitleFolderOrNotebookHoldsTheText()
{
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    startWindow(notes);
    // Sorting by title makes the expected order independent of the order in which the files were
    // listed.
    clickHeader(QMNoteListModel::TitleColumn);
    typeFilter(text);
    QCOMPARE(shownTitles(), expected);
    // Emptied, the filter shows every note again, still sorted.
    filter()->clear();
    QCOMPARE(shownTitles(), (QStringList{"Äpfel", "apple", "note 2", "note 10", "Zebra"}));
}

void TestList::filter_ctrlFFocusesItAndEscapeClearsIt()
{
    startWindow(notes);
    QCOMPARE(filter()->placeholderText(), QStringLiteral("Filter by title, folder or notebook"));
    QVERIFY(filter()->isClearButtonEnabled());
    QApplication::setActiveWindow(m_window.get());
    // A widget has keyboard focus only in the active window, so hasFocus() below would be false
    // without this wait.
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    table()->setFocus();
    // Sent to the table and not to the field, because the shortcut has to work from where the user
    // is.
    QTest::keyClick(table(), Qt::Key_F, Qt::ControlModifier);
    QVERIFY(filter()->hasFocus());
    QTest::keyClicks(filter(), QStringLiteral("zebra"));
    QCOMPARE(shownTitles(), QStringList{"Zebra"});
    QTest::keyClick(filter(), Qt::Key_Escape);
    QVERIFY(filter()->text().isEmpty());
    QCOMPARE(shownTitles().size(), notes.size());
}

void TestList::filter_checkAllActsOnShownNotesAndTheSummaryCountsAll()
{
    startWindow(notes);
    QMAppDelegate *delegate = m_window->delegate();
    // Collects ticked notes from the list and not the table, so hidden ones are included. The
    // plain sort goes by character code, which puts the capital first and "note 10" before "note
    // 2", unlike the natural order in the table.
    const auto checkedTitles = [delegate] {
        QStringList titles;
        for (const QMNote &note : delegate->arrayContent()) {
            if (note.checked()) {
                titles.append(note.title());
            }
        }
        titles.sort();
        return titles;
    };
    // Ticked before the filter is typed: the filter "note" then hides this note, and its tick must
    // survive both uses of Check all below.
    clickBox(table(), int(shownTitles().indexOf(QStringLiteral("Zebra"))));

    typeFilter(QStringLiteral("note"));
    QVERIFY(!checkAll()->isChecked());
    click(checkAll());
    QCOMPARE(checkedTitles(), (QStringList{"Zebra", "note 10", "note 2"}));
    QCOMPARE(status()->text(), QStringLiteral("3 of 5 items selected"));
    // The switch speaks of the shown notes: all of them are ticked.
    QVERIFY(checkAll()->isChecked());
    QVERIFY(!hint()->isVisible());

    // With all five notes in view again, three ticks are no longer all of the shown ones, so the
    // switch goes off although no tick has changed.
    filter()->clear();
    QVERIFY(!checkAll()->isChecked());
    QCOMPARE(status()->text(), QStringLiteral("3 of 5 items selected"));

    typeFilter(QStringLiteral("note"));
    QVERIFY(checkAll()->isChecked());
    // The switch is on, so this click unticks the two shown notes and leaves the hidden "Zebra"
    // alone: 3 - 2 = 1.
    click(checkAll());
    QCOMPARE(checkedTitles(), QStringList{"Zebra"});
    QCOMPARE(status()->text(), QStringLiteral("1 of 5 items selected"));
    // A hidden note is still ticked: it is exported, and the hint does not ask for ticks.
    QVERIFY(child<QPushButton>(m_window.get(), "exportButton")->isEnabled());
    QVERIFY(!hint()->isVisible());

    // Without a filter, Check all takes every note again.
    filter()->clear();
    click(checkAll());
    QCOMPARE(delegate->getCheckedItemsCount(), quint64(5));
    QVERIFY(checkAll()->isChecked());
}

void TestList::filter_matchingNothingSaysSo()
{
    startWindow(notes);
    // With everything ticked there is no call for ticks, so a hint that appears after the next
    // step can only be about the filter.
    click(checkAll());
    QVERIFY(!hint()->isVisible());
    typeFilter(QStringLiteral("zz"));
    QVERIFY(hint()->isVisible());
    QCOMPARE(hint()->text(), QStringLiteral("No notes match the filter. The filter “zz” hides all 5 notes."));
    // There is no shown note for the switch to act on.
    QVERIFY(!checkAll()->isEnabled());
    // The ticked notes stay ticked, counted and exportable.
    QCOMPARE(status()->text(), QStringLiteral("5 of 5 items selected"));
    QVERIFY(child<QPushButton>(m_window.get(), "exportButton")->isEnabled());
    // The hint keeps to the list's viewport.
    const QRect viewport(table()->viewport()->mapTo(hint()->parentWidget(), QPoint()), table()->viewport()->size());
    QVERIFY(viewport.contains(hint()->geometry()));

    filter()->clear();
    QVERIFY(!hint()->isVisible());
    QVERIFY(checkAll()->isEnabled());
    // All five notes are still ticked, so this click unticks them, and the general hint takes the
    // place of the one about the filter.
    click(checkAll());
    QVERIFY(hint()->isVisible());
    QCOMPARE(hint()->text(), standardHint);
}

void TestList::folding_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("folded");
    QTest::newRow("ASCII") << "Note 10"
                           << "note 10";
    QTest::newRow("umlaut") << "Äpfel"
                            << "apfel";
    // The letter A followed by a combining diaeresis, two characters instead of one. Both
    // spellings must fold alike, or a note would be missed depending on how its title was typed.
    QTest::newRow("decomposed umlaut") << QString::fromUtf8("A\u0308pfel") << "apfel";
    QTest::newRow("accents") << "ÉCOLE Crème brûlée"
                             << "ecole creme brulee";
    // One character becomes two, so folded text can be longer than the original, and positions in
    // one do not carry over to the other.
    QTest::newRow("ligature") << "ﬁle"
                              << "file";
    // Both characters take a surrogate pair in a QString. The bold mathematical A folds to a plain
    // "a", while the emoji has to come through with its pair unbroken.
    QTest::newRow("outside the BMP") << QString::fromUtf8("\U0001D400\U0001F600") << QString::fromUtf8("a\U0001F600");
    QTest::newRow("Cyrillic") << "Идея"
                              << "идея";
    QTest::newRow("empty") << ""
                           << "";
}

void TestList::folding()
{
    QFETCH(QString, text);
    QFETCH(QString, folded);
    QCOMPARE(QMNoteListProxyModel::foldedForMatching(text), folded);
}

void TestList::proxy_longListsSortNaturallyWithTiesInListOrder_data()
{
    QTest::addColumn<Qt::SortOrder>("order");
    QTest::addColumn<int>("batches"); // in which the rows join the sorted list, as a load adds them
    QTest::newRow("ascending") << Qt::AscendingOrder << 1;
    QTest::newRow("descending") << Qt::DescendingOrder << 1;
    QTest::newRow("ascending, rows added in batches") << Qt::AscendingOrder << 9;
    QTest::newRow("descending, rows added in batches") << Qt::DescendingOrder << 9;
}

void TestList::proxy_longListsSortNaturallyWithTiesInListOrder()
{
    // Long enough for the keys to be made in parts that are merged afterwards.
    QFETCH(Qt::SortOrder, order);
    QFETCH(int, batches);
    constexpr int count = 23456;
    std::vector<int> numbers(count);
    std::iota(numbers.begin(), numbers.end(), 1);
    // A fixed seed, so that a failure can be repeated with the same numbers.
    QRandomGenerator random(13);
    std::shuffle(numbers.begin(), numbers.end(), random);
    QStringList titles;
    for (int i = 0; i < count; ++i) {
        // Titles equal but for case, scattered and in a run at the end; the rest numbered.
        const bool same = i % 997 == 3 || i >= count - 20;
        titles.append(same ? (i % 2 ? QStringLiteral("Same") : QStringLiteral("same"))
                           : QStringLiteral("note %1").arg(numbers[std::size_t(i)]));
    }
    QStandardItemModel source;
    const auto add = [&](int batch) {
        QList<QStandardItem *> items;
        // Multiplying before dividing leaves no gap and no overlap. With 9 batches the first
        // covers rows 0 to 2605, the second starts at 2606, and the last ends exactly at 23456.
        for (int i = count * batch / batches; i < count * (batch + 1) / batches; ++i) {
            items.append(new QStandardItem(titles[i]));
        }
        source.invisibleRootItem()->appendRows(items);
    };
    // A single batch is in the source before the proxy is attached. With several, the proxy starts
    // on an empty model that is already set to be sorted.
    if (batches == 1) {
        add(0);
    }
    QMNoteListProxyModel proxy;
    proxy.setSourceModel(&source);
    proxy.sort(0, order);
    // Each batch as a load adds it: at the end, then the list put in order as a whole.
    for (int batch = 0; batches > 1 && batch < batches; ++batch) {
        // With dynamic sorting off, the proxy does not sort the new rows in as they arrive;
        // turning it on again makes it sort the whole list.
        proxy.setDynamicSortFilter(false);
        add(batch);
        proxy.setDynamicSortFilter(true);
    }

    std::vector<int> expected(count);
    std::iota(expected.begin(), expected.end(), 0);
    // Gives each title a sort key without using the proxy's own comparison: "note 12" gives 12,
    // and the equal titles give 23457, above every number, since "same" comes after "note".
    const auto number = [&titles](int row) {
        return titles[row].startsWith(QLatin1String("note")) ? titles[row].mid(5).toInt() : count + 1;
    };
    // A stable sort keeps equal keys in source order in both directions. Descending order is
    // therefore not the ascending one reversed: the equal titles move to the front but still run
    // from the lowest row to the highest.
    std::stable_sort(expected.begin(), expected.end(), [&](int a, int b) {
        return order == Qt::AscendingOrder ? number(a) < number(b) : number(a) > number(b);
    });
    // Source rows are compared instead of titles, because titles could not show whether two tied
    // rows had changed places.
    std::vector<int> shown;
    for (int row = 0; row < proxy.rowCount(); ++row) {
        shown.push_back(proxy.mapToSource(proxy.index(row, 0)).row());
    }
    QCOMPARE(shown, expected);

    // Typed in capitals to go through the folding as well. It matches "note 12" and also longer
    // numbers such as "note 120" and "note 1234", as the count below does.
    proxy.setFilterText(QStringLiteral("NOTE 12"));
    const auto matches = std::count_if(titles.cbegin(), titles.cend(),
                                       [](const QString &title) { return title.contains(QLatin1String("note 12")); });
    QCOMPARE(proxy.rowCount(), int(matches));
    QCOMPARE(int(proxy.shownSourceRows().size()), int(matches));
}

void TestList::proxy_addedRowsTakeTheirPlaceInTheSortAndFilter_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<int>("at"); // where the rows are added, one at a time; -1 at the end
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("shown");
    const QStringList two{"note 10", "c"};
    // What the two rows before and the three added ones must give together, wherever the latter
    // were inserted. The filter "note" takes out "b" and "c".
    const QStringList sorted{"a note", "b", "c", "note 2", "note 10"};
    const QStringList filtered{"a note", "note 2", "note 10"};
    QTest::newRow("into an empty list, sorted") << QStringList() << -1 << "" << QStringList{"a note", "b", "note 2"};
    QTest::newRow("into an empty list, sorted and filtered")
        << QStringList() << -1 << "note" << QStringList{"a note", "note 2"};
    // The keys of the rows before are kept, and those of the added rows merged into them.
    QTest::newRow("at the end, sorted") << two << -1 << "" << sorted;
    QTest::newRow("at the end, sorted and filtered") << two << -1 << "note" << filtered;
    // Before rows whose keys were made: every key is made again.
    QTest::newRow("at the start, sorted") << two << 0 << "" << sorted;
    QTest::newRow("in the middle, sorted and filtered") << two << 1 << "note" << filtered;
}

void TestList::proxy_addedRowsTakeTheirPlaceInTheSortAndFilter()
{
    QFETCH(QStringList, before);
    QFETCH(int, at);
    QFETCH(QString, filter);
    QFETCH(QStringList, shown);
    QStandardItemModel source;
    for (const QString &title : std::as_const(before)) {
        source.appendRow(new QStandardItem(title));
    }
    QMNoteListProxyModel proxy;
    proxy.setSourceModel(&source);
    proxy.sort(0);
    // Sort and filter are set before any row is added, so the proxy has to place each new row by
    // itself.
    proxy.setFilterText(filter);
    for (const char *title : {"b", "note 2", "a note"}) {
        // The row count is read anew for each title, so -1 keeps appending. A fixed position
        // reverses the three instead: at 0 the source ends up as "a note", "note 2", "b", "note
        // 10", "c".
        source.insertRow(at < 0 ? source.rowCount() : at, new QStandardItem(QString::fromUtf8(title)));
    }
    QStringList titles;
    for (int row = 0; row < proxy.rowCount(); ++row) {
        titles.append(proxy.index(row, 0).data().toString());
    }
    QCOMPARE(titles, shown);
}

// Supplies main() with the application object the widgets need. The moc output is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestList)
#include "tst_list.moc"
