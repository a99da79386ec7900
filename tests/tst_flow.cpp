// SPDX-License-Identifier: MIT
// The whole flow on the real window, as a user meets it: notes in the default source folder of a
// fresh home, start, wait for the list, check all, export, answer the file-exists question, and
// every written file compared byte for byte; then a second export that skips all existing files.
#include "QMAppDelegate.h"
#include "QMMainWindow.h"
#include "testsupport.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

namespace {

struct Expected
{
    const char *file;
    QByteArray text;
};

QDir dataHome()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
}

QString documents()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

} // namespace

using namespace std::chrono_literals;

class TestFlow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void exportEverything_thenSkipAllOnTheSecondRun();
};

void TestFlow::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(QDir(documents()).removeRecursively() || !QFileInfo::exists(documents()));
    QVERIFY(dataHome().removeRecursively() || !dataHome().exists());
}

void TestFlow::exportEverything_thenSkipAllOnTheSecondRun()
{
    const QString notes = dataHome().filePath(QStringLiteral("tomboy"));
    const QByteArray content = "Marks\n\nplain <bold>bold <italic>both</italic></bold> "
                               "<link:internal>Other</link:internal>\n"
                               "<list><list-item dir=\"ltr\">one\n</list-item>"
                               "<list-item dir=\"ltr\">two<list><list-item dir=\"ltr\">deep</list-item></list>"
                               "</list-item></list>&amp; done";
    QVERIFY(writeFile(notes + QStringLiteral("/marks.note"), tomboyNote("Marks", content)));
    QVERIFY(writeFile(notes + QStringLiteral("/unicode.note"),
                      "\xEF\xBB\xBF" + tomboyNote("Überblick: 日本語 / café", "Überblick\n\n📝 naïve")));
    QVERIFY(writeFile(notes + QStringLiteral("/dup1.note"), tomboyNote("Start Here", "first")));
    QVERIFY(writeFile(notes + QStringLiteral("/Backup/dup2.note"), tomboyNote("Start Here", "second")));
    QVERIFY(writeFile(notes + QStringLiteral("/broken.note"), "<note><title>half</tit></note>"));

    // One file of the export is there already: the user is asked about it.
    const QString destination = QDir(documents()).filePath(QStringLiteral("Quillmere"));
    QVERIFY(writeFile(destination + QStringLiteral("/Marks.txt"), "older text"));

    LogCapture log;
    QMMainWindow window;
    // The execute steps at the next turn of the event loop: this test is not about their delay.
    window.delegate()->setExecuteDelay(0ms);
    window.showAndFinishLaunching();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_VERIFY_WITH_TIMEOUT(window.findChild<QCheckBox *>(QStringLiteral("checkAllSwitch"))->isEnabled(), 5000);
    QCOMPARE(window.findChild<QTableView *>(QStringLiteral("tableView"))->model()->rowCount(), 5);
    QCOMPARE(log.lines.size(), 1); // the broken note

    QTest::mouseClick(window.findChild<QCheckBox *>(QStringLiteral("checkAllSwitch")), Qt::LeftButton);
    auto *exportButton = window.findChild<QPushButton *>(QStringLiteral("exportButton"));
    {
        ModalAnswers answers({QStringLiteral("overwriteThis")});
        QTest::mouseClick(exportButton, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!window.delegate()->loading(), 10000);
        QCOMPARE(answers.questions.size(), 1);
        QCOMPARE(answers.questions[0].folder + u'/' + answers.questions[0].name,
                 destination + QStringLiteral("/Marks.txt"));
    }

    // The two notes named alike get numbered names, in list order; which is first follows the scan.
    QStringList startHere;
    for (const QMNote &note : window.delegate()->arrayContent()) {
        if (note.title() == QStringLiteral("Start Here")) {
            startHere.append(QString::fromUtf8(note.note()));
        }
    }
    QCOMPARE(startHere.size(), 2);
    const std::vector<Expected> expected{
        {"Marks.txt", "Marks\n\nplain bold both Other\none\ntwodeep& done"},
        {"Überblick: 日本語 _ café.txt", "Überblick\n\n📝 naïve"},
        {"Start Here.txt", startHere[0].toUtf8()},
        {"Start Here 1.txt", startHere[1].toUtf8()},
    };
    QStringList written = QDir(destination).entryList(QDir::Files);
    written.sort();
    QStringList expectedNames;
    for (const Expected &file : expected) {
        expectedNames.append(QString::fromUtf8(file.file));
        QCOMPARE(readFile(destination + QLatin1Char('/') + QString::fromUtf8(file.file)), file.text);
    }
    expectedNames.sort();
    QCOMPARE(written, expectedNames);
    // The broken note has no text to write: it fails, says why, and stays ticked.
    for (const QMNote &note : window.delegate()->arrayContent()) {
        const bool broken = note.relativePath() == "broken.note";
        QCOMPARE(note.checked(), broken);
        QCOMPARE(note.status(), broken ? QMNoteStatusFailed : QMNoteStatusSuccess);
        if (broken) {
            QCOMPARE(QMNoteListModel::statusText(note),
                     QStringLiteral("Failed: Item could not be written: the note file could not be "
                                    "read: the file is not well-formed XML"));
        }
    }
    QCOMPARE(window.findChild<QLabel *>(QStringLiteral("exportReportLabel"))->text(),
             QStringLiteral("Export finished with failures: 4 written, 0 skipped, 1 failed, 0 not reached."));
    QVERIFY(exportButton->isEnabled());

    // Second run: every file exists now; "Skip all" at the first question leaves them all alone.
    QVERIFY(writeFile(destination + QStringLiteral("/Marks.txt"), "edited by the user"));
    QTest::mouseClick(window.findChild<QCheckBox *>(QStringLiteral("checkAllSwitch")), Qt::LeftButton);
    ModalAnswers answers({QStringLiteral("skipAll")});
    QTest::mouseClick(exportButton, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!window.delegate()->loading(), 10000);
    // "Skip all" answers for the files after it too.
    QCOMPARE(answers.questions.size(), 1);
    QCOMPARE(readFile(destination + QStringLiteral("/Marks.txt")), QByteArray("edited by the user"));
    for (const QMNote &note : window.delegate()->arrayContent()) {
        QVERIFY(note.checked());
        QCOMPARE(note.status(), note.relativePath() == "broken.note" ? QMNoteStatusFailed : QMNoteStatusSkipped);
    }
    QCOMPARE(QDir(destination).entryList(QDir::Files).size(), 4);
    window.close();
}

QTEST_MAIN(TestFlow)
#include "tst_flow.moc"
