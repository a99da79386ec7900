// SPDX-License-Identifier: MIT
// The program's texts as an English reader meets them: under an English locale, and under a
// language the program has no catalogue for (CTest runs this program under both).
#include "QMApplication.h"
#include "QMLocalization.h"
#include "QMMainWindow.h"
#include "QMNote.h"
#include "testsupport.h"

#include <QLineEdit>
#include <QTranslator>
#include <QtTest>

namespace {

// Beneath the program's catalogue, answers each of the program's own texts that the catalogue does
// not hold, marked: without it such a text would show as its key, which reads as English all the same.
class MarksTextsMissingFromTheCatalogue : public QTranslator
{
public:
    bool isEmpty() const override { return false; }

    QString translate(const char *context, const char *sourceText, const char *, int) const override
    {
        // The program's context and those of its window layouts; Qt's own texts are not its catalogue's.
        static const QByteArrayList programContexts{QMLocalization::context, "QMMainWindow", "QMLicenseWindow",
                                                    "FileExistsAlert"};
        if (!programContexts.contains(context)) {
            return {};
        }
        return QStringLiteral("(not in the catalogue) ") + QString::fromUtf8(sourceText);
    }
};

} // namespace

class TestEnglish : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void texts_data();
    void texts();
    void pluralTexts_data();
    void pluralTexts();
    void statusTexts_data();
    void statusTexts();
    void mainWindow_readsAsEnglish();

private:
    MarksTextsMissingFromTheCatalogue m_missingTexts;
};

void TestEnglish::initTestCase()
{
    QVERIFY2(QLocale::system().language() != QLocale::German && QLocale::system().language() != QLocale::C,
             qPrintable(QStringLiteral("run with LANG/LC_ALL set to an English or French locale, not %1")
                            .arg(QLocale::system().name())));
    // Asked last: the translators installed after it come first.
    QCoreApplication::installTranslator(&m_missingTexts);
    QMApplication::installTranslators(*qApp);
}

void TestEnglish::texts_data()
{
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QString>("shown");
    QTest::newRow("busy") << QByteArray(QT_TRANSLATE_NOOP("Quillmere", "Loading…")) << "Loading…";
    QTest::newRow("hint") << QByteArray(QT_TRANSLATE_NOOP("Quillmere", "No notes match the filter."))
                          << "No notes match the filter.";
    QTest::newRow("header") << QByteArray(QT_TRANSLATE_NOOP("Quillmere", "Title")) << "Title";
}

void TestEnglish::texts()
{
    QFETCH(QByteArray, key);
    QFETCH(QString, shown);
    QCOMPARE(QCoreApplication::translate(QMLocalization::context, key.constData()), shown);
}

void TestEnglish::pluralTexts_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("shown");
    QTest::newRow("one") << 1 << "The filter “%1” hides the one note.";
    QTest::newRow("two") << 2 << "The filter “%1” hides all 2 notes.";
    QTest::newRow("many") << 100000 << "The filter “%1” hides all 100000 notes.";
}

void TestEnglish::pluralTexts()
{
    QFETCH(int, count);
    QFETCH(QString, shown);
    QCOMPARE(QCoreApplication::translate(QMLocalization::context, "The filter “%1” hides all %n notes.", nullptr,
                                         count),
             shown);
}

void TestEnglish::statusTexts_data()
{
    QTest::addColumn<QMNoteStatus>("status");
    QTest::addColumn<QString>("shown");
    QTest::newRow("not selected") << QMNoteStatus(QMNoteStatusNotSelected)
                                  << "Not selected: Item will be ignored on next export";
    QTest::newRow("selected") << QMNoteStatus(QMNoteStatusSelected) << "Selected: Will be exported on next export";
    QTest::newRow("skipped") << QMNoteStatus(QMNoteStatusSkipped) << "Skipped: Item has been skipped";
    QTest::newRow("success") << QMNoteStatus(QMNoteStatusSuccess) << "Success: Item has been successfully exported";
    QTest::newRow("aborted") << QMNoteStatus(QMNoteStatusAborted) << "Aborted: Export aborted by user";
    QTest::newRow("failed") << QMNoteStatus(QMNoteStatusFailed) << "Failed: Item could not be written";
}

void TestEnglish::statusTexts()
{
    QFETCH(QMNoteStatus, status);
    QFETCH(QString, shown);
    QMNote note;
    note.setStatus(status);
    QCOMPARE(QMNoteListModel::statusText(note), shown);
}

void TestEnglish::mainWindow_readsAsEnglish()
{
    QMMainWindow window;
    QCOMPARE(child<QLineEdit>(&window, "filterField")->placeholderText(),
             QStringLiteral("Filter by title, folder or notebook"));
    QCOMPARE(child<QWidget>(&window, "statusLabel")->accessibleDescription(), QStringLiteral("Status"));
    QCOMPARE(window.findChild<QAction *>(QStringLiteral("actionLicense"))->text(), QStringLiteral("&License"));
}

QTEST_MAIN(TestEnglish)
#include "tst_english.moc"
