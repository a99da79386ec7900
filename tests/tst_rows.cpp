// SPDX-License-Identifier: MIT
// What the list shows of each note: the rows that the controller makes of the source folder, by
// its load and by its reading of one note, and the status images and texts of the list model.
#include "QMAppDelegate.h"
#include "QMImages.h"
#include "QMNote.h"
#include "QMNoteListModel.h"
#include "sourcerows.h"
#include "testsupport.h"

#include <QSignalSpy>
#include <QTranslator>
#include <QUrl>
#include <QtTest>

namespace {

// Compared word for word with what statusText() returns, so it matches only while no installed
// translator changes the text.
const QString notSelectedText = QStringLiteral("Not selected: Item will be ignored on next export");
// Ends with a colon and a space because the tests append the note's textFailure() directly to it.
const QString unreadableText = QStringLiteral("Unreadable: the note file could not be read: ");

// A translator that knows exactly one text, for the translation fall-back.
class OneTextTranslator : public QTranslator
{
public:
    QString translate(const char *, const char *sourceText, const char *, int) const override
    {
        // A null string tells Qt that this translator has no such text, so the lookup falls
        // through to the source text. The context argument is ignored, so the match works
        // whichever class asks.
        return qstrcmp(sourceText, "Skipped: Item has been skipped") == 0 ? QStringLiteral("Übersprungen") : QString();
    }
    // The base class reports a translator without a loaded file as empty; this one keeps its text
    // in code.
    bool isEmpty() const override { return false; }
};

qint64 imageKey(const char *name)
{
    // Icons have no equality operator, so the tests compare cache keys. Copies of one icon share a
    // key, while two icons built separately from the same file do not, so equal keys mean the very
    // same image.
    return QMImages::imageNamed(QString::fromLatin1(name)).cacheKey();
}

} // namespace

// Each test function has a source folder of its own, chosen as the controller's.
class TestRows : public SourceFolderTest
{
    Q_OBJECT

private slots:
    // Qt Test runs init() before and cleanup() after each test function, and again for each data
    // row, so no row sees the controller of another.
    void init();
    void cleanup();

    void newItem_isUntickedAndNotSelected();
    void listModel_announcesEachChange();
    // Qt Test pairs a slot with the one of the same name plus _data: that slot fills the table,
    // and the test then runs once per row.
    void setStatus_data();
    void setStatus();
    void statusText_followsTranslation();

    void reader_data();
    void reader();
    void reader_filesThatAreNotNotesGivePlaceholdersAndReason_data();
    void reader_filesThatAreNotNotesGivePlaceholdersAndReason();

    void scan_findsNoteFilesAtAnyDepthInEnumerationOrder();
    void scan_missingOrEmptyFolderGivesEmptyList_data();
    void scan_missingOrEmptyFolderGivesEmptyList();
    void scan_secondLoadReplacesTheList();
    void load_givesWhatReadingOneByOneGives_data();
    void load_givesWhatReadingOneByOneGives();

private:
    // The execute step of a load, at once; the result seen through the list.
    std::vector<QMNote> controllerScan();

    // Made anew in init() and destroyed in cleanup(), so a test can change its list and folder
    // freely.
    std::unique_ptr<QMAppDelegate> m_delegate;
};

void TestRows::init()
{
    // Comes first because m_dir, used below, belongs to the base class.
    SourceFolderTest::init();
    m_delegate = std::make_unique<QMAppDelegate>();
    // Tests drive the scan themselves; the deferred load this starts never runs.
    m_delegate->setSourceDirectory(QUrl::fromLocalFile(m_dir->path()));
}

void TestRows::cleanup()
{
    // Reverse order of init(): the controller goes before the base class cleans up the folder it
    // points at.
    m_delegate.reset();
    SourceFolderTest::cleanup();
}

std::vector<QMNote> TestRows::controllerScan()
{
    m_delegate->executeLoadingItemsThread();
    // Returned by value, so a result that a test holds is not touched by a later load.
    return m_delegate->arrayContent();
}

void TestRows::newItem_isUntickedAndNotSelected()
{
    const QMNote note;
    QCOMPARE(QMNoteListModel::statusText(note), notSelectedText);
    QCOMPARE(QMNoteListModel::statusImage(note).cacheKey(), imageKey("unselected.png"));
}

void TestRows::listModel_announcesEachChange()
{
    QMNoteListModel model;
    std::vector<QMNote> notes(3);
    // Row 2 starts ticked but not selected, so the call for several rows further down meets rows
    // in different states.
    notes[2].setChecked(true);
    model.addObjectsFromArray(std::move(notes));
    // Attached after the notes are added, so the counts below cover only the changes made from
    // here on.
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy toggled(&model, &QMNoteListModel::checkToggled);
    const QModelIndex row1 = model.index(1, QMNoteListModel::TitleColumn);
    // The order matters: the role lists in the recorded signals are compared element by element.
    const QList<int> statusRoles{Qt::DecorationRole, Qt::ToolTipRole, Qt::AccessibleDescriptionRole};

    model.setStatus(1, QMNoteStatusSelected);
    QCOMPARE(row1.data(Qt::DecorationRole).value<QIcon>().cacheKey(),
             QMImages::imageNamed(QStringLiteral("selected.png")).cacheKey());
    // Text and image change together.
    model.setStatus(1, QMNoteStatusSuccess, QStringLiteral("B 1.txt"));
    // The file name given to setStatus() ends up in the text; without one, the text is the general
    // one that setStatus_data() expects for this status.
    QCOMPARE(row1.data(Qt::ToolTipRole).toString(), QStringLiteral("Success: Item has been exported as B 1.txt"));
    QCOMPARE(row1.data(Qt::AccessibleDescriptionRole), row1.data(Qt::ToolTipRole));
    QCOMPARE(row1.data(Qt::DecorationRole).value<QIcon>().cacheKey(),
             QMImages::imageNamed(QStringLiteral("success.png")).cacheKey());
    // Two setStatus() calls, two signals: text and image are announced together, not one by one.
    QCOMPARE(changed.size(), 2);
    QCOMPARE(changed.last(), (QList<QVariant>{row1, row1, QVariant::fromValue(statusRoles)}));

    model.setChecked(1, true);
    QCOMPARE(row1.data(Qt::CheckStateRole), QVariant(Qt::Checked));
    QCOMPARE(changed.last(), (QList<QVariant>{row1, row1, QVariant::fromValue(QList<int>{Qt::CheckStateRole})}));
    QVERIFY(toggled.isEmpty()); // that signal is the user's click

    // Row 0 has its check mark and status already: rows 1 and 2 change, in one announcement.
    changed.clear();
    // Row 0 gets both its check mark and its status here, which gives the first announcement
    // expected below.
    model.setCheckedForRows({0}, true, QMNoteStatusSelected);
    model.setCheckedForRows({0, 1, 2}, true, QMNoteStatusSelected);
    // Only the check mark changes, and is announced.
    model.setCheckedForRows({2}, false, QMNoteStatusSelected);
    const QModelIndex row0 = model.index(0, QMNoteListModel::TitleColumn);
    const QModelIndex row2 = model.index(2, QMNoteListModel::TitleColumn);
    const QVariant allRoles = QVariant::fromValue(QList<int>{Qt::CheckStateRole} + statusRoles);
    // One entry per call: row 0 alone, then rows 1 to 2 with the unchanged row 0 left out, then
    // row 2 alone. The roles are the full list of four even where only the status or only the
    // check mark changed.
    QCOMPARE(changed, (QList<QList<QVariant>>{{row0, row0, allRoles}, {row1, row2, allRoles}, {row2, row2, allRoles}}));
    for (const QMNote &note : model.items()) {
        QCOMPARE(note.status(), QMNoteStatusSelected);
        // Only row 2 was unticked again. Comparing addresses to recognise it needs items() to hand
        // out the model's own list, not a copy.
        QCOMPARE(note.checked(), &note != &model.items()[2]);
    }

    // Nothing to change, nothing announced.
    changed.clear();
    // Row 2 is left out because it is unticked by now and would be a real change.
    model.setCheckedForRows({0, 1}, true, QMNoteStatusSelected);
    QVERIFY(changed.isEmpty());
}

void TestRows::setStatus_data()
{
    QTest::addColumn<QMNoteStatus>("status");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("image");
    // Statuses are given as numbers, so these rows also pin which number belongs to which text and
    // image.
    QTest::newRow("not selected") << QMNoteStatus(0) << notSelectedText << "unselected.png";
    QTest::newRow("selected") << QMNoteStatus(1) << "Selected: Will be export on next export"
                              << "selected.png";
    QTest::newRow("skipped") << QMNoteStatus(2) << "Skipped: Item has been skipped"
                             << "skipped.png";
    QTest::newRow("success") << QMNoteStatus(3) << "Success: Item has been successfully exported"
                             << "success.png";
    QTest::newRow("aborted") << QMNoteStatus(4) << "Abort: Export aborted by user"
                             << "aborted.png";
    QTest::newRow("failed") << QMNoteStatus(5) << "Failed: Item could not be written"
                            << "failed.png";
    // A number without a text of its own is shown like status 0. The next row tries the same with
    // all 64 bits set.
    QTest::newRow("unknown value") << QMNoteStatus(7) << notSelectedText << "unselected.png";
    QTest::newRow("largest value") << QMNoteStatus(~quint64(0)) << notSelectedText << "unselected.png";
}

void TestRows::setStatus()
{
    QFETCH(QMNoteStatus, status);
    QFETCH(QString, text);
    QFETCH(QString, image);
    QMNote note;
    note.setStatus(status);
    QCOMPARE(QMNoteListModel::statusText(note), text);
    // Without this check a missing image could pass unnoticed: null icons all have the key 0, so
    // the comparison below would find them equal.
    QVERIFY(!QMImages::imageNamed(image).isNull());
    QCOMPARE(QMNoteListModel::statusImage(note).cacheKey(), QMImages::imageNamed(image).cacheKey());
}

void TestRows::statusText_followsTranslation()
{
    OneTextTranslator translator;
    QCoreApplication::installTranslator(&translator);
    QMNote note;
    note.setStatus(QMNoteStatusSkipped);
    QCOMPARE(QMNoteListModel::statusText(note), QStringLiteral("Übersprungen"));
    note.setStatus(QMNoteStatusSuccess);
    // The translator does not know this text, so the source text must come through unchanged.
    QCOMPARE(QMNoteListModel::statusText(note), QStringLiteral("Success: Item has been successfully exported"));
    // Translators act on the whole application, and other tests compare the untranslated texts.
    QCoreApplication::removeTranslator(&translator);
}

void TestRows::reader_data()
{
    // The shared rows must supply the columns "content" and "text", which reader() fetches by
    // name.
    addReaderRows();
}

// The controller reads a note of its source folder as a load does, and the list marks one whose
// text could not be read, with the reason.
void TestRows::reader()
{
    QFETCH(QByteArray, content);
    QFETCH(QByteArray, text);
    QVERIFY(writeFile(m_dir->filePath(QStringLiteral("n.note")), content));
    LogCapture log;
    const QMNote note = m_delegate->noteFromFilename("n.note");
    // Takes the lines logged so far and empties the log, so that the lines of readNote() are
    // collected separately and the two can be compared.
    const QStringList lines = std::exchange(log.lines, {});
    const QMNote read = readNote("n.note");
    QCOMPARE(note.title(), read.title());
    QCOMPARE(note.note(), read.note());
    QCOMPARE(note.textFailure(), read.textFailure());
    QCOMPARE(lines, log.lines);
    // The row's expected text doubles as the marker for content whose text cannot be read.
    if (text == "(ERROR)") {
        QCOMPARE(QMNoteListModel::statusText(note), unreadableText + note.textFailure());
        QCOMPARE(QMNoteListModel::statusImage(note).cacheKey(), imageKey("failed.png"));
    } else {
        QCOMPARE(QMNoteListModel::statusText(note), notSelectedText);
    }
}

void TestRows::reader_filesThatAreNotNotesGivePlaceholdersAndReason_data()
{
    addNonNoteRows();
}

void TestRows::reader_filesThatAreNotNotesGivePlaceholdersAndReason()
{
    QFETCH(QString, kind);
    QString skip;
    const QByteArray name = placeNonNote(m_dir->path(), kind, &skip);
    // Checked before the name: a kind that cannot be set up here ends as skipped, whereas an empty
    // name would count as a failure.
    if (!skip.isEmpty()) {
        QSKIP(qPrintable(skip));
    }
    QVERIFY(!name.isEmpty());
    LogCapture log;
    const QMNote note = m_delegate->noteFromFilename(name);
    const QStringList lines = std::exchange(log.lines, {});
    QCOMPARE(note.title(), QStringLiteral("(ERROR)"));
    QCOMPARE(note.textFailure(), readNote(name).textFailure());
    // The comparison above would also hold for two empty reasons, so a reason is required
    // separately.
    QVERIFY(!note.textFailure().isEmpty());
    QCOMPARE(lines, log.lines);
    QCOMPARE(QMNoteListModel::statusText(note), unreadableText + note.textFailure());
}

// The load lists the notes as the scan does; its progress counts every note it finds, and the
// table takes clicks once it has ended.
void TestRows::scan_findsNoteFilesAtAnyDepthInEnumerationOrder()
{
    QVERIFY(writeNoteTree(m_dir->path(), QStringLiteral("mixed")));
    LogCapture log;
    QStringList expected;
    for (const QMNote &note : scan()) {
        expected.append(QFile::decodeName(note.relativePath()));
    }
    const QStringList expectedLines = std::exchange(log.lines, {});

    // Attached before the load, since the signal at its start is counted too.
    QSignalSpy progress(m_delegate.get(), &QMAppDelegate::curProgressChanged);
    QStringList found;
    for (const QMNote &note : controllerScan()) {
        found.append(QFile::decodeName(note.relativePath()));
    }
    QCOMPARE(found, expected);
    const auto count = double(found.size());
    QCOMPARE(m_delegate->maxProgress(), count);
    QCOMPARE(m_delegate->curProgress(), count);
    // For example, 3 notes found must give 4 signals.
    QCOMPARE(progress.size(), 1 + found.size()); // the scan's start and one per note
    QCOMPARE(log.lines, expectedLines);
    // Guards the comparison above, which two empty logs would pass; the fixture has to make the
    // reading log something.
    QVERIFY(!expectedLines.isEmpty());
    QVERIFY(m_delegate->tableViewEnabled());
}

void TestRows::scan_missingOrEmptyFolderGivesEmptyList_data()
{
    addEmptySourceRows();
}

void TestRows::scan_missingOrEmptyFolderGivesEmptyList()
{
    QFETCH(QString, folder);
    QVERIFY(writeFile(m_dir->filePath(QStringLiteral("file")), "x"));
    // Replaces the folder that init() chose, before any load has run.
    m_delegate->setSourceDirectory(QUrl::fromLocalFile(m_dir->filePath(folder)));
    QVERIFY(controllerScan().empty());
    QCOMPARE(m_delegate->maxProgress(), 0.0);
    // The table must be released even when the load found nothing.
    QVERIFY(m_delegate->tableViewEnabled());
}

void TestRows::scan_secondLoadReplacesTheList()
{
    QVERIFY(writeFile(m_dir->filePath(QStringLiteral("a.note")), tomboyNote("A", "a")));
    controllerScan();
    // The tick and the status are set only to see that the second load drops them.
    m_delegate->bindingArray().setChecked(0, true);
    m_delegate->setStatusForRowIdx(0, QMNoteStatusSuccess);
    QVERIFY(writeFile(m_dir->filePath(QStringLiteral("b.note")), tomboyNote("B", "b")));
    const std::vector<QMNote> items = controllerScan();
    // Appending to the first load's list would give 3 items, with a.note twice.
    QCOMPARE(items.size(), std::size_t(2));
    for (const QMNote &note : items) {
        QVERIFY(!note.checked());
        QCOMPARE(note.status(), QMNoteStatusNotSelected);
    }
}

void TestRows::load_givesWhatReadingOneByOneGives_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::newRow("mixed") << QStringLiteral("mixed");
    QTest::newRow("a large note first") << QStringLiteral("large first");
    QTest::newRow("many notes in subfolders") << QStringLiteral("many");
}

// The load as the window runs it: its list and its log lines are those of noteFromFilename()
// note by note.
void TestRows::load_givesWhatReadingOneByOneGives()
{
    QFETCH(QString, fixture);
    QVERIFY(writeNoteTree(m_dir->path(), fixture));
    LogCapture loadLog;
    const std::vector<QMNote> items = controllerScan();
    // Copied before the log is cleared, for the comparison at the end.
    const QStringList loadLines = loadLog.lines;
    loadLog.lines.clear();
    QCOMPARE(qsizetype(items.size()), qsizetype(scan().size()));
    // Drops whatever scan() logged for the count above, so that only the lines of the single
    // readings remain.
    loadLog.lines.clear();
    // Read in list order, because the log lines are compared in order as well.
    for (const QMNote &item : items) {
        const QMNote one = m_delegate->noteFromFilename(item.relativePath());
        QCOMPARE(item.title(), one.title());
        QCOMPARE(item.note(), one.note());
        QCOMPARE(item.notebook(), one.notebook());
        QCOMPARE(item.lastChange(), one.lastChange());
    }
    QCOMPARE(loadLines, loadLog.lines);
    QVERIFY(!loadLines.isEmpty());
}

// Creates the application object before the tests run; the icons and the installed translator
// depend on it.
QTEST_MAIN(TestRows)
#include "tst_rows.moc"
