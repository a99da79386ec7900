// SPDX-License-Identifier: MIT
// The note value, its status, and the log that the reader writes to. How the list shows a
// note's status is tst_rows's.
#include "QMLog.h"
#include "QMNote.h"
#include "notesupport.h"

#include <QtTest>

class TestNote : public QObject
{
    Q_OBJECT

private slots:
    void newItem_isUntickedAndNotSelected();
    void setStatus_data();
    void setStatus();

    void log_controlCharactersAreWrittenEscaped();
};

void TestNote::newItem_isUntickedAndNotSelected()
{
    QMNote note;
    QCOMPARE(note.status(), QMNoteStatusNotSelected);
    QVERIFY(!note.checked());
    QVERIFY(!note.isMarkedUnreadable());
}

void TestNote::setStatus_data()
{
    QTest::addColumn<QMNoteStatus>("status");
    QTest::newRow("not selected") << QMNoteStatus(0);
    QTest::newRow("selected") << QMNoteStatus(1);
    QTest::newRow("skipped") << QMNoteStatus(2);
    QTest::newRow("success") << QMNoteStatus(3);
    QTest::newRow("aborted") << QMNoteStatus(4);
    QTest::newRow("failed") << QMNoteStatus(5);
    QTest::newRow("unknown value") << QMNoteStatus(7);
    QTest::newRow("largest value") << QMNoteStatus(~quint64(0));
}

// Any value is kept as it is given, with its reason.
void TestNote::setStatus()
{
    QFETCH(QMNoteStatus, status);
    QMNote note;
    note.setStatus(status, QStringLiteral("why"));
    QCOMPARE(note.status(), status);
    QCOMPARE(note.statusReason(), QStringLiteral("why"));
    note.setStatus(status);
    QCOMPARE(note.statusReason(), QString());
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
