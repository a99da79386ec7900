// SPDX-License-Identifier: MIT
// The note value's status and its text, and the log that the reader writes to.
#include "QMImages.h"
#include "QMLog.h"
#include "QMNote.h"
#include "testsupport.h"

#include <QTranslator>
#include <QtTest>

namespace {

const QString notSelectedText = QStringLiteral("Not selected: Item will be ignored on next export");

// A translator that knows exactly one text, for the translation fall-back.
class OneTextTranslator : public QTranslator
{
public:
    QString translate(const char *, const char *sourceText, const char *, int) const override
    {
        return qstrcmp(sourceText, "Skipped: Item has been skipped") == 0 ? QStringLiteral("Übersprungen") : QString();
    }
    bool isEmpty() const override { return false; }
};

} // namespace

class TestNote : public QObject
{
    Q_OBJECT

private slots:
    void newItem_hasNoStatusTextAndUnselectedImage();
    void setStatus_changesTextAtOnceAndImageOnlyOnUpdate();
    void setStatus_data();
    void setStatus();
    void statusText_followsTranslation();

    void log_controlCharactersAreWrittenEscaped();
};

void TestNote::newItem_hasNoStatusTextAndUnselectedImage()
{
    QMNote note;
    QCOMPARE(note.status(), QMNoteStatusNotSelected);
    QVERIFY(note.statusInfo().isEmpty());
    QVERIFY(!note.checked());
    QCOMPARE(note.statusImage().cacheKey(), QMImages::imageNamed(QStringLiteral("unselected.png")).cacheKey());
}

void TestNote::setStatus_changesTextAtOnceAndImageOnlyOnUpdate()
{
    QMNote note;
    note.setStatus(QMNoteStatusSelected);
    const qint64 selectedImage = note.statusImage().cacheKey();
    QCOMPARE(selectedImage, QMImages::imageNamed(QStringLiteral("selected.png")).cacheKey());

    note.setStatus(QMNoteStatusSuccess);
    QCOMPARE(note.statusInfo(), QStringLiteral("Success: Item has been successfully exported"));
    QCOMPARE(note.statusImage().cacheKey(), selectedImage);
    note.updateStatusImage();
    QCOMPARE(note.statusImage().cacheKey(), QMImages::imageNamed(QStringLiteral("success.png")).cacheKey());
}

void TestNote::setStatus_data()
{
    QTest::addColumn<QMNoteStatus>("status");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("image");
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
    QTest::newRow("unknown value") << QMNoteStatus(7) << notSelectedText << "unselected.png";
    QTest::newRow("largest value") << QMNoteStatus(~quint64(0)) << notSelectedText << "unselected.png";
}

void TestNote::setStatus()
{
    QFETCH(QMNoteStatus, status);
    QFETCH(QString, text);
    QFETCH(QString, image);
    QMNote note;
    note.setStatus(status); // before the image is first read: the first read follows the status
    QCOMPARE(note.status(), status);
    QCOMPARE(note.statusInfo(), text);
    QVERIFY(!QMImages::imageNamed(image).isNull());
    QCOMPARE(note.statusImage().cacheKey(), QMImages::imageNamed(image).cacheKey());
}

void TestNote::statusText_followsTranslation()
{
    OneTextTranslator translator;
    QCoreApplication::installTranslator(&translator);
    QMNote note;
    note.setStatus(QMNoteStatusSkipped);
    QCOMPARE(note.statusInfo(), QStringLiteral("Übersprungen"));
    note.setStatus(QMNoteStatusSuccess);
    QCOMPARE(note.statusInfo(), QStringLiteral("Success: Item has been successfully exported"));
    QCoreApplication::removeTranslator(&translator);
}
void TestNote::log_controlCharactersAreWrittenEscaped()
{
    LogCapture log;
    QMLog::line(QStringLiteral("plain line, 100% as it is: \\n stays"));
    QMLog::line(QStringLiteral("a\nb\r\tc") + QChar(0x1B) + QStringLiteral("[2J") + QChar(0x7F) + QChar(0x85)
                + QChar(0x9F) + QChar(0xA0) + QStringLiteral("é"));
    // The bidirectional controls and the separators, between neighbours that stay as they are.
    QMLog::line(QString::fromUtf16(u"\u2029\u202A\u202B\u202C\u202D\u202E\u202F|\u2065\u2066\u2067\u2068\u2069\u206A|"
                                   u"\u2027\u2028\u200E\u200F\u061C"));
    QCOMPARE(log.lines,
             (QStringList{QStringLiteral("plain line, 100% as it is: \\n stays"),
                          QStringLiteral("a\\nb\\r\\tc\\x1b[2J\\x7f\\u0085\\u009f") + QChar(0xA0) + QStringLiteral("é"),
                          QString::fromUtf16(u"\\u2029\\u202a\\u202b\\u202c\\u202d\\u202e\u202F|\u2065\\u2066"
                                             u"\\u2067\\u2068\\u2069\u206A|\u2027\\u2028\u200E\u200F\u061C")}));
}

QTEST_MAIN(TestNote)
#include "tst_note.moc"
