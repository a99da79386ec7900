// SPDX-License-Identifier: MIT
// The export run and the file-exists dialog, answered from a timer as a user would.
#include "QMAppDelegate.h"
#include "QMExportNames.h"
#include "QMFileExistsAlertController.h"
#include "QMMainWindow.h"
#include "QMNote.h"
#include "testsupport.h"

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableView>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace {

using Statuses = QList<QMNoteStatus>;

// Answers the file-exists questions the way a user does: whenever the dialog is asking (on
// screen, not yet answered), it notes what the dialog shows and gives the next answer, by
// clicking the answer's button ("skipThis", "skipAll", "overwriteThis", "overrideAll",
// "abort"), by closing the window ("close") or by a key ("escape", "enter").
class DialogAnswerer : public QObject
{
public:
    struct Question
    {
        QString name;
        QString folder;
        // Times the window went off screen between the previous answer and this question.
        int hidesBefore = 0;
        bool visibleAfterAnswer = false;
    };

    explicit DialogAnswerer(QStringList answers)
        : m_answers(std::move(answers))
    {
        connect(&m_timer, &QTimer::timeout, this, &DialogAnswerer::poll);
        m_timer.start(10);
    }

    QStringList askedNames() const
    {
        QStringList names;
        for (const Question &question : questions) {
            names.append(question.name);
        }
        return names;
    }

    QList<Question> questions;
    // Called at each question before it is answered.
    std::function<void()> onQuestion;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Hide) {
            ++m_hides;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void poll()
    {
        QMFileExistsAlertController *controller = QMFileExistsAlertController::sharedInstanceShouldCreate(false);
        // The fields exist once the window is loaded; asking before that would load it.
        if (!controller || !controller->baseFilenameField()) {
            return;
        }
        QDialog *window = controller->window();
        if (!window->isVisible() || controller->result() != QMFileExistsAbort) {
            return;
        }
        if (m_watched != window) {
            window->installEventFilter(this);
            m_watched = window;
        }
        Question question{controller->baseFilenameField()->text(), controller->filePathField()->text(), m_hides};
        m_hides = 0;
        if (onQuestion) {
            onQuestion();
        }
        // An unexpected question is aborted, so that the run ends and the comparison shows it.
        answer(window, m_answers.isEmpty() ? QStringLiteral("abort") : m_answers.takeFirst());
        question.visibleAfterAnswer = window->isVisible();
        questions.append(question);
    }

    static void answer(QDialog *window, const QString &answer)
    {
        // Keys go where the user's keys go: to the widget with the focus, then up to the window.
        QWidget *keyTarget = window->focusWidget() ? window->focusWidget() : window;
        if (answer == QLatin1String("close")) {
            window->close();
        } else if (answer == QLatin1String("escape")) {
            QTest::keyClick(keyTarget, Qt::Key_Escape);
        } else if (answer == QLatin1String("enter")) {
            QTest::keyClick(keyTarget, Qt::Key_Return);
        } else if (auto *button = window->findChild<QPushButton *>(answer + QLatin1String("Button"))) {
            QTest::mouseClick(button, Qt::LeftButton);
        } else {
            qWarning("no button for the answer %s", qPrintable(answer));
        }
    }

    QTimer m_timer;
    QStringList m_answers;
    QPointer<QDialog> m_watched;
    int m_hides = 0;
};

// A list of names from plain literals; the build allows no implicit conversion to QString.
QStringList strings(std::initializer_list<const char *> items)
{
    QStringList list;
    for (const char *item : items) {
        list.append(QString::fromUtf8(item));
    }
    return list;
}

QMNote tickedNote(const QString &title, const QByteArray &text)
{
    QMNote note;
    note.setTitle(title);
    note.setNote(text);
    note.setChecked(true);
    note.setStatus(QMNoteStatusSelected);
    return note;
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

QByteArray oldContent(const QString &name)
{
    return "old:" + name.toUtf8();
}

QByteArray noteText(int i)
{
    return "Text " + QByteArray::number(i) + " \xE2\x80\x94 gr\xC3\xBC\xC3\x9F\n";
}

QStringList entries(const QString &folder)
{
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    names.sort();
    return names;
}

} // namespace

class TestExport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    // These two first: they see the process before its first question.
    void firstRun_withoutExistingFiles_createsNoDialog();
    void dialog_firstQuestionShowsFieldsSetBeforeTheWindowLoaded();

    void dialog_answers_data();
    void dialog_answers();
    void dialog_fileInRootFolderShowsSlashAsFolder();
    void dialog_staysOnScreenBetweenAnswersForThisFile();

    void export_outcomes_data();
    void export_outcomes();
    void export_writesExactlyTheNoteBytes_data();
    void export_writesExactlyTheNoteBytes();
    void export_secondRunStartsFresh();
    void export_noFreeNumberedNameStopsTheRun();
    void export_failedWrite_data();
    void export_failedWrite();
    void export_missingDestination_yesCreatesItWithParentsAndWrites();
    void export_fullDisk_data();
    void export_fullDisk();

    void exportAction_throughTheWindow();

    void names_targetPathIsDirectlyInTheFolder_data();
    void names_targetPathIsDirectlyInTheFolder();

private:
    void setNotes(const QStringList &titles);
    void runExport();

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QMAppDelegate> m_delegate;
    QString m_destination;
};

void TestExport::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
}

void TestExport::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // One level down, so that a file beside the folder would show in the temporary folder.
    m_destination = m_dir->filePath(QStringLiteral("out"));
    QVERIFY(QDir().mkpath(m_destination));
    m_delegate = std::make_unique<QMAppDelegate>();
    m_delegate->setDestinationDirectory(QUrl::fromLocalFile(m_destination));
}

void TestExport::cleanup()
{
    m_delegate.reset();
    QMFileExistsAlertController::finalClose();
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        QVERIFY2(!widget->isVisible(), qPrintable(widget->objectName()));
    }
    if (m_dir) {
        QCOMPARE(entries(m_dir->path()), QStringList{QStringLiteral("out")});
    }
    m_dir.reset();
}

void TestExport::setNotes(const QStringList &titles)
{
    std::vector<QMNote> notes;
    for (int i = 0; i < titles.size(); ++i) {
        notes.push_back(tickedNote(titles[i], noteText(i)));
    }
    m_delegate->bindingArray().removeAllObjects();
    m_delegate->bindingArray().addObjectsFromArray(std::move(notes));
}

void TestExport::runExport()
{
    // The execute step of an export, without its second of delay.
    QVERIFY(QMetaObject::invokeMethod(m_delegate.get(), "executeExportingItemsThread", Qt::DirectConnection));
    QVERIFY(m_delegate->tableViewEnabled());
    QVERIFY(!m_delegate->waiting());
}

void TestExport::firstRun_withoutExistingFiles_createsNoDialog()
{
    QMFileExistsAlertController::finalClose();
    QVERIFY(!QMFileExistsAlertController::sharedInstanceShouldCreate(false));

    setNotes({});
    runExport();
    setNotes({QStringLiteral("A"), QStringLiteral("A")});
    runExport();
    QCOMPARE(entries(m_destination), (QStringList{QStringLiteral("A 1.txt"), QStringLiteral("A.txt")}));
    QVERIFY(!QMFileExistsAlertController::sharedInstanceShouldCreate(false));
}

void TestExport::dialog_firstQuestionShowsFieldsSetBeforeTheWindowLoaded()
{
    QVERIFY(!QMFileExistsAlertController::sharedInstanceShouldCreate(false));
    DialogAnswerer answerer({QStringLiteral("skipAll")});
    const QString path = m_destination + QStringLiteral("/First question.txt");
    QCOMPARE(QMFileExistsAlertController::runModalForFilename(path), QMFileExistsSkipAll);
    QCOMPARE(answerer.questions.size(), 1);
    QCOMPARE(answerer.questions[0].name, QStringLiteral("First question.txt"));
    QCOMPARE(answerer.questions[0].folder, m_destination);
}

void TestExport::dialog_answers_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QMFileExistsResult>("result");
    QTest::addColumn<bool>("staysOnScreen");
    QTest::newRow("skip this") << "skipThis" << QMFileExistsResult(QMFileExistsSkipThis) << true;
    QTest::newRow("skip all") << "skipAll" << QMFileExistsResult(QMFileExistsSkipAll) << false;
    QTest::newRow("overwrite this") << "overwriteThis" << QMFileExistsResult(QMFileExistsOverwriteThis) << true;
    QTest::newRow("overwrite all") << "overrideAll" << QMFileExistsResult(QMFileExistsOverwriteAll) << false;
    QTest::newRow("abort") << "abort" << QMFileExistsResult(QMFileExistsAbort) << false;
    QTest::newRow("window closed") << "close" << QMFileExistsResult(QMFileExistsAbort) << false;
    QTest::newRow("escape aborts") << "escape" << QMFileExistsResult(QMFileExistsAbort) << false;
    QTest::newRow("enter never overwrites") << "enter" << QMFileExistsResult(QMFileExistsSkipThis) << true;
}

void TestExport::dialog_answers()
{
    QFETCH(QString, answer);
    QFETCH(QMFileExistsResult, result);
    QFETCH(bool, staysOnScreen);
    DialogAnswerer answerer({answer});
    QCOMPARE(QMFileExistsAlertController::runModalForFilename(QStringLiteral("/home/u/Notes/Plan.txt")), result);
    QCOMPARE(answerer.questions.size(), 1);
    QCOMPARE(answerer.questions[0].name, QStringLiteral("Plan.txt"));
    QCOMPARE(answerer.questions[0].folder, QStringLiteral("/home/u/Notes"));
    QMFileExistsAlertController *controller = QMFileExistsAlertController::sharedInstance();
    QCOMPARE(controller->window()->isVisible(), staysOnScreen);
    QCOMPARE(controller->result(), result);
    QCOMPARE(controller->filename(), QStringLiteral("/home/u/Notes/Plan.txt"));
}

void TestExport::dialog_fileInRootFolderShowsSlashAsFolder()
{
    DialogAnswerer answerer({QStringLiteral("skipAll")});
    QCOMPARE(QMFileExistsAlertController::runModalForFilename(QStringLiteral("/T.txt")), QMFileExistsSkipAll);
    QCOMPARE(answerer.questions.size(), 1);
    QCOMPARE(answerer.questions[0].name, QStringLiteral("T.txt"));
    QCOMPARE(answerer.questions[0].folder, QStringLiteral("/"));
}

void TestExport::dialog_staysOnScreenBetweenAnswersForThisFile()
{
    QVERIFY(writeFile(m_destination + QStringLiteral("/A.txt"), oldContent(QStringLiteral("A.txt"))));
    QVERIFY(writeFile(m_destination + QStringLiteral("/B.txt"), oldContent(QStringLiteral("B.txt"))));
    setNotes({QStringLiteral("A"), QStringLiteral("new"), QStringLiteral("B")});
    DialogAnswerer answerer({QStringLiteral("skipThis"), QStringLiteral("skipThis")});
    QDialog *windowAtFirstQuestion = nullptr;
    answerer.onQuestion = [&] {
        if (!windowAtFirstQuestion) {
            windowAtFirstQuestion = QMFileExistsAlertController::sharedInstance()->window();
        }
    };
    runExport();

    QCOMPARE(answerer.askedNames(), (QStringList{QStringLiteral("A.txt"), QStringLiteral("B.txt")}));
    QVERIFY(answerer.questions[0].visibleAfterAnswer);
    QCOMPARE(answerer.questions[1].hidesBefore, 0);
    QCOMPARE(answerer.questions[1].folder, m_destination);
    QCOMPARE(QMFileExistsAlertController::sharedInstance()->window(), windowAtFirstQuestion);
    // The run's end takes it off screen.
    QVERIFY(!windowAtFirstQuestion->isVisible());
}

void TestExport::export_outcomes_data()
{
    QTest::addColumn<QStringList>("titles");
    // Entries in the folder before the run: "X.txt" a file holding oldContent("X.txt"), "X.txt/" a folder.
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<QStringList>("asked");
    // Per note, its file's name in the folder.
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<Statuses>("statuses");

    const QMNoteStatus success = QMNoteStatusSuccess;
    const QMNoteStatus skipped = QMNoteStatusSkipped;
    const QMNoteStatus selected = QMNoteStatusSelected;
    const QMNoteStatus failed = QMNoteStatusFailed;
    const QStringList none;
    const QString longTitle(300, QLatin1Char('x'));

    QTest::newRow("nothing ticked") << none << none << none << none << none << Statuses{};
    QTest::newRow("slash becomes underscore, colon stays")
        << strings({"a/b", "a:b"}) << none << none << none << strings({"a_b.txt", "a:b.txt"})
        << Statuses{success, success};
    QTest::newRow("same title thrice gets numbered names")
        << strings({"T", "T", "T"}) << none << none << none << strings({"T.txt", "T 1.txt", "T 1 2.txt"})
        << Statuses{success, success, success};
    QTest::newRow("a/b then a_b") << strings({"a/b", "a_b"}) << none << none << none
                                  << strings({"a_b.txt", "a_b 1.txt"}) << Statuses{success, success};
    QTest::newRow("(ERROR) titles") << strings({"(ERROR)", "(ERROR)"}) << none << none << none
                                    << strings({"(ERROR).txt", "(ERROR) 1.txt"}) << Statuses{success, success};
    QTest::newRow("titles differing in case") << strings({"Plan", "plan"}) << none << none << none
                                              << strings({"Plan.txt", "plan.txt"}) << Statuses{success, success};
    QTest::newRow("numbered name taken on disk is asked about")
        << strings({"T", "T"}) << strings({"T 1.txt"}) << strings({"overwriteThis"}) << strings({"T 1.txt"})
        << strings({"T.txt", "T 1.txt"}) << Statuses{success, success};
    QTest::newRow("skip this keeps the file") << strings({"T"}) << strings({"T.txt"}) << strings({"skipThis"})
                                              << strings({"T.txt"}) << strings({"T.txt"}) << Statuses{skipped};
    QTest::newRow("overwrite this replaces the file")
        << strings({"T"}) << strings({"T.txt"}) << strings({"overwriteThis"}) << strings({"T.txt"})
        << strings({"T.txt"}) << Statuses{success};
    QTest::newRow("answers for this file ask again")
        << strings({"A", "B"}) << strings({"A.txt", "B.txt"}) << strings({"skipThis", "overwriteThis"})
        << strings({"A.txt", "B.txt"}) << strings({"A.txt", "B.txt"}) << Statuses{skipped, success};
    QTest::newRow("enter skips, also after an overwrite was clicked")
        << strings({"A", "B"}) << strings({"A.txt", "B.txt"}) << strings({"overwriteThis", "enter"})
        << strings({"A.txt", "B.txt"}) << strings({"A.txt", "B.txt"}) << Statuses{success, skipped};
    QTest::newRow("skip all skips later existing files and writes new ones")
        << strings({"A", "B", "C"}) << strings({"A.txt", "C.txt"}) << strings({"skipAll"}) << strings({"A.txt"})
        << strings({"A.txt", "B.txt", "C.txt"}) << Statuses{skipped, success, skipped};
    QTest::newRow("overwrite all overwrites later existing files")
        << strings({"A", "B", "C"}) << strings({"A.txt", "C.txt"}) << strings({"overrideAll"})
        << strings({"A.txt"}) << strings({"A.txt", "B.txt", "C.txt"}) << Statuses{success, success, success};
    QTest::newRow("abort at the second of four")
        << strings({"A", "B", "C", "D"}) << strings({"B.txt"}) << strings({"abort"}) << strings({"B.txt"})
        << strings({"A.txt", "B.txt", "C.txt", "D.txt"})
        << Statuses{success, QMNoteStatusAborted, selected, selected};
    QTest::newRow("closing the window aborts")
        << strings({"A", "B"}) << strings({"A.txt"}) << strings({"close"}) << strings({"A.txt"})
        << strings({"A.txt", "B.txt"}) << Statuses{QMNoteStatusAborted, selected};
    QTest::newRow("folder in the way, overwritten, fails")
        << strings({"T", "U"}) << strings({"T.txt/"}) << strings({"overwriteThis"}) << strings({"T.txt"})
        << strings({"T.txt", "U.txt"}) << Statuses{failed, success};
    QTest::newRow("folder in the way, skipped") << strings({"T"}) << strings({"T.txt/"}) << strings({"skipThis"})
                                                << strings({"T.txt"}) << strings({"T.txt"}) << Statuses{skipped};
    QTest::newRow("empty title is (untitled)")
        << strings({""}) << none << none << none << strings({"(untitled).txt"}) << Statuses{success};
    QTest::newRow("empty titles meet an existing (untitled)")
        << strings({"", ""}) << strings({"(untitled).txt"}) << strings({"skipThis"})
        << strings({"(untitled).txt"}) << strings({"(untitled).txt", "(untitled) 1.txt"})
        << Statuses{skipped, success};
    QTest::newRow("dot names stay in the folder") << strings({".", ".."}) << none << none << none
                                                  << strings({"..txt", "...txt"}) << Statuses{success, success};
    QTest::newRow("path-like titles stay in the folder")
        << strings({"../x", "../../etc/passwd", "/", "///", "/abs"}) << none << none << none
        << strings({".._x.txt", ".._.._etc_passwd.txt", "_.txt", "___.txt", "_abs.txt"})
        << Statuses{success, success, success, success, success};
    QTest::newRow("line breaks and control characters")
        << strings({"a\nb", "\r\n", "tab\there", "\x01\x1f\x7f"}) << none << none << none
        << strings({"a\nb.txt", "\r\n.txt", "tab\there.txt", "\x01\x1f\x7f.txt"})
        << Statuses{success, success, success, success};
    // The second title came from the name fuzzer: a title read from bytes that hold a zero.
    QTest::newRow("zero characters become underscores")
        << QStringList{QStringLiteral("a") + QChar(0) + QStringLiteral("b"), QStringLiteral("\x01") + QChar(0)
                       + QStringLiteral("'I")}
        << none << none << none << QStringList{QStringLiteral("a_b.txt"), QStringLiteral("\x01_'I.txt")}
        << Statuses{success, success};
    QTest::newRow("names special elsewhere")
        << strings({":colon first", "~", "$HOME", "*", "-rf"}) << none << none << none
        << strings({":colon first.txt", "~.txt", "$HOME.txt", "*.txt", "-rf.txt"})
        << Statuses{success, success, success, success, success};
    QTest::newRow("name too long fails, the run goes on")
        << QStringList{longTitle, QStringLiteral("ok")} << none << none << none
        << QStringList{longTitle + QLatin1String(".txt"), QStringLiteral("ok.txt")} << Statuses{failed, success};
}

void TestExport::export_outcomes()
{
    QFETCH(QStringList, titles);
    QFETCH(QStringList, existing);
    QFETCH(QStringList, answers);
    QFETCH(QStringList, asked);
    QFETCH(QStringList, names);
    QFETCH(Statuses, statuses);

    QStringList expectedEntries;
    for (const QString &entry : existing) {
        if (entry.endsWith(QLatin1Char('/'))) {
            QVERIFY(QDir().mkpath(m_destination + QLatin1Char('/') + entry));
            expectedEntries.append(entry.chopped(1));
        } else {
            QVERIFY(writeFile(m_destination + QLatin1Char('/') + entry, oldContent(entry)));
            expectedEntries.append(entry);
        }
    }
    setNotes(titles);
    DialogAnswerer answerer(answers);
    LogCapture log;
    runExport();

    QCOMPARE(answerer.askedNames(), asked);
    for (const DialogAnswerer::Question &question : std::as_const(answerer.questions)) {
        QCOMPARE(question.folder, m_destination);
    }
    const std::vector<QMNote> &items = m_delegate->arrayContent();
    QCOMPARE(qsizetype(items.size()), statuses.size());
    for (int i = 0; i < statuses.size(); ++i) {
        const QMNote &item = items[std::size_t(i)];
        QCOMPARE(item.status(), statuses[i]);
        QCOMPARE(item.checked(), statuses[i] != QMNoteStatusSuccess);
        const QString path = m_destination + QLatin1Char('/') + names[i];
        if (statuses[i] == QMNoteStatusSuccess) {
            QCOMPARE(readFile(path), noteText(i));
            expectedEntries.append(names[i]);
        } else if (existing.contains(names[i])) {
            QCOMPARE(readFile(path), oldContent(names[i]));
        } else if (!existing.contains(names[i] + QLatin1Char('/'))) {
            QVERIFY2(!QFileInfo::exists(path), qPrintable(path));
        }
    }
    expectedEntries.removeDuplicates();
    expectedEntries.sort();
    QCOMPARE(entries(m_destination), expectedEntries);
    // Every failed write, and only those, leaves one log line naming its target.
    QCOMPARE(log.lines.size(), statuses.count(QMNoteStatusFailed));
}

void TestExport::export_writesExactlyTheNoteBytes_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("UTF-8 without byte-order mark")
        << QByteArray("Gr\xC3\xBC\xC3\x9F\x65 \xE2\x80\x94 \xF0\x9F\x93\x9D");
    QTest::newRow("line ends as they are") << QByteArray("one\r\ntwo\nthree\rfour\n\n");
    QTest::newRow("empty text") << QByteArray();
    QTest::newRow("byte-order mark in the text itself is kept") << QByteArray("\xEF\xBB\xBFtext");
    QTest::newRow("large note") << QByteArray(3 * 1024 * 1024 + 7, 'n');
}

void TestExport::export_writesExactlyTheNoteBytes()
{
    QFETCH(QByteArray, text);
    std::vector<QMNote> notes;
    notes.push_back(tickedNote(QStringLiteral("Note"), text));
    m_delegate->bindingArray().addObjectsFromArray(std::move(notes));
    QVERIFY(writeFile(m_destination + QStringLiteral("/Longer old file.txt"), QByteArray(5000, 'o')));
    runExport();
    QCOMPARE(readFile(m_destination + QStringLiteral("/Note.txt")), text);

    // Overwriting a longer file leaves none of its old bytes behind.
    QVERIFY(QFile::remove(m_destination + QStringLiteral("/Note.txt")));
    QVERIFY(QFile::rename(
        m_destination + QStringLiteral("/Longer old file.txt"), m_destination + QStringLiteral("/Note.txt")));
    m_delegate->bindingArray().objectAtIndex(0).setChecked(true);
    DialogAnswerer answerer({QStringLiteral("overwriteThis")});
    runExport();
    QCOMPARE(answerer.questions.size(), 1);
    QCOMPARE(readFile(m_destination + QStringLiteral("/Note.txt")), text);
}

void TestExport::export_secondRunStartsFresh()
{
    QVERIFY(writeFile(m_destination + QStringLiteral("/A.txt"), oldContent(QStringLiteral("A.txt"))));
    setNotes({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("B")});
    {
        DialogAnswerer answerer({QStringLiteral("skipAll")});
        runExport();
        QCOMPARE(answerer.askedNames(), QStringList{QStringLiteral("A.txt")});
    }
    QCOMPARE(entries(m_destination),
        (QStringList{QStringLiteral("A.txt"), QStringLiteral("B 1.txt"), QStringLiteral("B.txt")}));

    // Tick the written notes again: the run asks anew and numbers its names anew.
    m_delegate->bindingArray().objectAtIndex(1).setChecked(true);
    m_delegate->bindingArray().objectAtIndex(2).setChecked(true);
    DialogAnswerer answerer(
        {QStringLiteral("overwriteThis"), QStringLiteral("skipThis"), QStringLiteral("skipThis")});
    runExport();
    QCOMPARE(answerer.askedNames(),
        (QStringList{QStringLiteral("A.txt"), QStringLiteral("B.txt"), QStringLiteral("B 1.txt")}));
    QCOMPARE(readFile(m_destination + QStringLiteral("/A.txt")), noteText(0));
    QCOMPARE(m_delegate->arrayContent()[0].status(), QMNoteStatusSuccess);
    QCOMPARE(m_delegate->arrayContent()[1].status(), QMNoteStatusSkipped);
    QCOMPARE(m_delegate->arrayContent()[2].status(), QMNoteStatusSkipped);
}

void TestExport::export_noFreeNumberedNameStopsTheRun()
{
    // The title itself and its 90 numbered names, then one more note of that title and a last one.
    QStringList titles(92, QStringLiteral("T"));
    titles.append(QStringLiteral("U"));
    setNotes(titles);
    LogCapture log;
    runExport();

    const std::vector<QMNote> &items = m_delegate->arrayContent();
    for (int i = 0; i < 91; ++i) {
        // The longest numbered names exceed what the file system allows in a name.
        QVERIFY(items[std::size_t(i)].status() == QMNoteStatusSuccess
            || items[std::size_t(i)].status() == QMNoteStatusFailed);
    }
    QCOMPARE(items[91].status(), QMNoteStatusSelected);
    QVERIFY(items[91].checked());
    QCOMPARE(items[92].status(), QMNoteStatusSelected);
    QVERIFY(items[92].checked());
    QVERIFY(QFileInfo::exists(m_destination + QStringLiteral("/T 1 2 3 4 5 6 7 8 9 10.txt")));
    QVERIFY(!QFileInfo::exists(m_destination + QStringLiteral("/U.txt")));
    QCOMPARE(log.lines.last(), QStringLiteral("Error - could not get unique filename from title \"T\" - aborting"));
}

void TestExport::export_failedWrite_data()
{
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing destination folder") << "missing"
                                                << "T"
                                                << "No such file or directory";
    QTest::newRow("read-only destination folder") << "read-only"
                                                  << "T"
                                                  << "Permission denied";
    QTest::newRow("folder in the way") << "folder"
                                       << "T"
                                       << "Is a directory";
    QTest::newRow("name too long") << "" << QString(256, QLatin1Char('n')) << "File name too long";
}

void TestExport::export_failedWrite()
{
    QFETCH(QString, situation);
    QFETCH(QString, title);
    QFETCH(QString, reason);

    auto restorePermissions = qScopeGuard(
        [this] {QFile::setPermissions(m_destination, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);});
    QString folder = m_destination;
    if (situation == QLatin1String("missing")) {
        folder = m_destination + QStringLiteral("/missing");
    } else if (situation == QLatin1String("read-only")) {
        QVERIFY(QFile::setPermissions(m_destination, QFile::ReadOwner | QFile::ExeOwner));
        // Where the folder takes a file all the same, permissions do not apply (root).
        if (QFile probe(m_destination + QStringLiteral("/probe")); probe.open(QIODevice::WriteOnly)) {
            QVERIFY(probe.remove());
            QSKIP("folder permissions do not apply to this user");
        }
    } else if (situation == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(m_destination + QLatin1Char('/') + title + QStringLiteral(".txt")));
    }
    m_delegate->setDestinationDirectory(QUrl::fromLocalFile(folder));
    setNotes({title});
    DialogAnswerer answerer({QStringLiteral("overwriteThis")});
    // A missing folder is offered for creation first; "No" leaves it missing.
    ModalAnswers alert;
    AlertTexts seen;
    if (situation == QLatin1String("missing")) {
        alert.then<QMessageBox>([&seen](QMessageBox *box) { answerAlert(box, QStringLiteral("No"), &seen); });
    }
    LogCapture log;
    runExport();
    VERIFY_ALL_ANSWERED(alert);

    const QString path = folder + QLatin1Char('/') + title + QStringLiteral(".txt");
    const QMNote &item = m_delegate->arrayContent()[0];
    QCOMPARE(item.status(), QMNoteStatusFailed);
    QCOMPARE(item.statusInfo(), QStringLiteral("Failed: Item could not be written"));
    QVERIFY(item.checked());
    QCOMPARE(log.lines, QStringList{QStringLiteral("Error - could not write \"%1\" - %2").arg(path, reason)});
    QCOMPARE(QFileInfo(path).isFile(), false);
    QCOMPARE(QFileInfo::exists(m_destination + QStringLiteral("/missing")), false);
}

void TestExport::export_missingDestination_yesCreatesItWithParentsAndWrites()
{
    const QString folder = m_destination + QStringLiteral("/new/deeper");
    m_delegate->setDestinationDirectory(QUrl::fromLocalFile(folder));
    setNotes({QStringLiteral("T")});
    ModalAnswers alert;
    AlertTexts seen;
    alert.then<QMessageBox>([&seen](QMessageBox *box) { answerAlert(box, QStringLiteral("Yes"), &seen); });
    runExport();
    VERIFY_ALL_ANSWERED(alert);
    QCOMPARE(seen.text, QStringLiteral("Selected path does not exist"));
    QCOMPARE(seen.informativeText, QStringLiteral("Path \"%1\" does not exist. Create it?").arg(folder));
    QCOMPARE(seen.buttons, (QStringList{QStringLiteral("No"), QStringLiteral("Yes")}));
    QCOMPARE(m_delegate->arrayContent()[0].status(), QMNoteStatusSuccess);
    QVERIFY(QFileInfo(folder + QStringLiteral("/T.txt")).isFile());
}

void TestExport::export_fullDisk_data()
{
    QTest::addColumn<bool>("replacing");
    QTest::addColumn<QString>("outcome");
    QTest::newRow("a new file is removed") << false << "the incomplete file was removed";
    QTest::newRow("a replaced file gets its content back") << true << "its previous content was restored";
}

void TestExport::export_fullDisk()
{
    QFETCH(bool, replacing);
    QFETCH(QString, outcome);

    const QString folder = m_destination + QStringLiteral("/small");
    QVERIFY(QDir().mkpath(folder));
    QProcess mount;
    const QStringList arguments{QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                QStringLiteral("size=64k"), QStringLiteral("tmpfs"), folder};
    mount.start(QStringLiteral("mount"), arguments);
    if (!mount.waitForFinished(10000) || mount.exitStatus() != QProcess::NormalExit || mount.exitCode() != 0) {
        QDir().rmdir(folder);
        QSKIP("cannot mount a small tmpfs here");
    }
    auto unmount = qScopeGuard([folder] {
        QProcess::execute(QStringLiteral("umount"), {folder});
        QDir().rmdir(folder);
    });

    const QByteArray previous = "the user's own text";
    if (replacing) {
        QVERIFY(writeFile(folder + QStringLiteral("/Big.txt"), previous));
    }
    m_delegate->setDestinationDirectory(QUrl::fromLocalFile(folder));
    std::vector<QMNote> notes;
    notes.push_back(tickedNote(QStringLiteral("Big"), QByteArray(256 * 1024, 'b')));
    notes.push_back(tickedNote(QStringLiteral("Small"), "fits"));
    m_delegate->bindingArray().addObjectsFromArray(std::move(notes));
    DialogAnswerer answerer({QStringLiteral("overwriteThis")});
    LogCapture log;
    runExport();

    const QString path = folder + QStringLiteral("/Big.txt");
    QCOMPARE(m_delegate->arrayContent()[0].status(), QMNoteStatusFailed);
    QVERIFY(m_delegate->arrayContent()[0].checked());
    const QString line = QStringLiteral("Error - could not write \"%1\" - No space left on device - %2");
    QCOMPARE(log.lines, QStringList{line.arg(path, outcome)});
    if (replacing) {
        QCOMPARE(readFile(path), previous);
    } else {
        QVERIFY(!QFileInfo::exists(path));
    }
    QCOMPARE(m_delegate->arrayContent()[1].status(), QMNoteStatusSuccess);
    QCOMPARE(readFile(folder + QStringLiteral("/Small.txt")), QByteArray("fits"));
}

void TestExport::exportAction_throughTheWindow()
{
    const QString source = m_dir->filePath(QStringLiteral("out/source"));
    QVERIFY(writeFile(source + QStringLiteral("/a.note"), tomboyNote("Café", "Café\n\nStra\xC3\x9F\x65 – 12")));
    QVERIFY(writeFile(source + QStringLiteral("/sub/b.note"), tomboyNote("Plan/2024", "Plan &amp; more")));
    QVERIFY(writeFile(source + QStringLiteral("/c.note"), tomboyNote("Left alone", "not ticked")));
    const QString destination = m_destination + QStringLiteral("/export");
    QVERIFY(writeFile(destination + QStringLiteral("/Plan_2024.txt"), "old plan"));

    m_delegate.reset();
    QMMainWindow window;
    QMAppDelegate *delegate = window.delegate();
    delegate->setDestinationDirectory(QUrl::fromLocalFile(destination));
    delegate->setSourceDirectory(QUrl::fromLocalFile(source));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_VERIFY_WITH_TIMEOUT(!delegate->loading() && delegate->arrayContent().size() == 3, 10000);

    auto rowOf = [delegate](const QString &title) {
        for (std::size_t i = 0; i < delegate->arrayContent().size(); ++i) {
            if (delegate->arrayContent()[i].title() == title) {
                return int(i);
            }
        }
        return -1;
    };
    const int cafe = rowOf(QStringLiteral("Café"));
    const int plan = rowOf(QStringLiteral("Plan/2024"));
    const int alone = rowOf(QStringLiteral("Left alone"));
    QVERIFY(cafe >= 0 && plan >= 0 && alone >= 0);
    auto *table = window.findChild<QTableView *>(QStringLiteral("tableView"));
    for (const int row : {cafe, plan}) {
        QVERIFY(table->model()->setData(
            table->model()->index(row, QMNoteListModel::TitleColumn), Qt::Checked, Qt::CheckStateRole));
    }

    auto *label = window.findChild<QLabel *>(QStringLiteral("statusLabel"));
    auto *hint = window.findChild<QLabel *>(QStringLiteral("emptyHint"));
    auto *bar = window.findChild<QProgressBar *>(QStringLiteral("progressbar"));
    auto *exportButton = window.findChild<QPushButton *>(QStringLiteral("exportButton"));
    QCOMPARE(label->text(), QStringLiteral("2 of 3 items selected"));
    DialogAnswerer answerer({QStringLiteral("overwriteThis")});
    bool waitingAtQuestion = false;
    int barValueAtQuestion = -1;
    int barMaximumAtQuestion = -1;
    answerer.onQuestion = [&] {
        waitingAtQuestion = delegate->waiting();
        barValueAtQuestion = bar->value();
        barMaximumAtQuestion = bar->maximum();
    };
    QTest::mouseClick(exportButton, Qt::LeftButton);

    // The request: busy at once, the work a second later.
    QCOMPARE(label->text(), QStringLiteral("Exporting…"));
    QVERIFY(hint->isHidden());
    QVERIFY(!exportButton->isEnabled());
    QVERIFY(!table->isEnabled());
    QVERIFY(bar->isVisible());
    QVERIFY(delegate->dirty());
    QTRY_VERIFY_WITH_TIMEOUT(!delegate->loading(), 10000);

    QCOMPARE(answerer.askedNames(), QStringList{QStringLiteral("Plan_2024.txt")});
    QVERIFY(waitingAtQuestion);
    QCOMPARE(barMaximumAtQuestion, 2);
    QCOMPARE(barValueAtQuestion, cafe < plan ? 1 : 0);
    QCOMPARE(readFile(destination + QStringLiteral("/Café.txt")), QByteArray("Café\n\nStra\xC3\x9F\x65 – 12"));
    QCOMPARE(readFile(destination + QStringLiteral("/Plan_2024.txt")), QByteArray("Plan & more"));
    QCOMPARE(entries(destination), (QStringList{QStringLiteral("Café.txt"), QStringLiteral("Plan_2024.txt")}));
    QCOMPARE(delegate->arrayContent()[std::size_t(cafe)].status(), QMNoteStatusSuccess);
    QCOMPARE(delegate->arrayContent()[std::size_t(plan)].status(), QMNoteStatusSuccess);
    QCOMPARE(delegate->arrayContent()[std::size_t(alone)].status(), QMNoteStatusNotSelected);
    QCOMPARE(table->model()->index(cafe, QMNoteListModel::TitleColumn).data(Qt::CheckStateRole).value<Qt::CheckState>(),
        Qt::Unchecked);
    QCOMPARE(label->text(), QStringLiteral("0 of 3 items selected"));
    QVERIFY(!exportButton->isEnabled());
    QVERIFY(hint->isHidden());
    QVERIFY(!delegate->dirty());
    QVERIFY(table->isEnabled());
    QVERIFY(bar->isHidden());
    QCOMPARE(delegate->curProgress(), 2.0);
    QVERIFY(!QMFileExistsAlertController::sharedInstance()->window()->isVisible());
    window.close();
}

void TestExport::names_targetPathIsDirectlyInTheFolder_data()
{
    // Folders no test can export into; the runs above cover the titles.
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QStringList>("paths");
    QTest::newRow("root folder") << "/" << strings({"T", "T", "/"})
                                 << strings({"/T.txt", "/T 1.txt", "/_.txt"});
    QTest::newRow("folder path ending in a slash")
        << "/home/u/out/" << strings({"a/b", ""}) << strings({"/home/u/out/a_b.txt", "/home/u/out/(untitled).txt"});
}

void TestExport::names_targetPathIsDirectlyInTheFolder()
{
    QFETCH(QString, folder);
    QFETCH(QStringList, titles);
    QFETCH(QStringList, paths);
    QMExportNames names(folder);
    QStringList settled;
    for (const QString &title : std::as_const(titles)) {
        settled.append(names.settleTargetPath(title).value_or(QStringLiteral("(none)")));
    }
    QCOMPARE(settled, paths);
}

QTEST_MAIN(TestExport)
#include "tst_export.moc"
