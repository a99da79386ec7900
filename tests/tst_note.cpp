// SPDX-License-Identifier: MIT
// The note value, its status as the list shows it, and the log that the reader writes to.
#include "QMImages.h"
#include "QMLog.h"
#include "QMNote.h"
#include "QMNoteListModel.h"
#include "testsupport.h"

#include <QSignalSpy>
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
    void newItem_isUntickedAndNotSelected();
    void listModel_announcesEachChange();
    void setStatus_data();
    void setStatus();
    void statusText_followsTranslation();

    void log_controlCharactersAreWrittenEscaped();
};

void TestNote::newItem_isUntickedAndNotSelected()
{
    QMNote note;
    QCOMPARE(note.status(), QMNoteStatusNotSelected);
    QCOMPARE(QMNoteListModel::statusText(note), notSelectedText);
    QVERIFY(!note.checked());
    QCOMPARE(QMNoteListModel::statusImage(note).cacheKey(),
             QMImages::imageNamed(QStringLiteral("unselected.png")).cacheKey());
}

// The model's changes reach its views with the roles that they change, in the title column.
void TestNote::listModel_announcesEachChange()
{
    QMNoteListModel model;
    std::vector<QMNote> notes(3);
    notes[2].setChecked(true);
    model.addObjectsFromArray(std::move(notes));
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy toggled(&model, &QMNoteListModel::checkToggled);
    const QModelIndex row1 = model.index(1, QMNoteListModel::TitleColumn);
    const QList<int> statusRoles{Qt::DecorationRole, Qt::ToolTipRole, Qt::AccessibleDescriptionRole};

    model.setStatus(1, QMNoteStatusSelected);
    QCOMPARE(row1.data(Qt::DecorationRole).value<QIcon>().cacheKey(),
             QMImages::imageNamed(QStringLiteral("selected.png")).cacheKey());
    // Text and image change together.
    model.setStatus(1, QMNoteStatusSuccess, QStringLiteral("B 1.txt"));
    QCOMPARE(row1.data(Qt::ToolTipRole).toString(), QStringLiteral("Success: Item has been exported as B 1.txt"));
    QCOMPARE(row1.data(Qt::AccessibleDescriptionRole), row1.data(Qt::ToolTipRole));
    QCOMPARE(row1.data(Qt::DecorationRole).value<QIcon>().cacheKey(),
             QMImages::imageNamed(QStringLiteral("success.png")).cacheKey());
    QCOMPARE(changed.size(), 2);
    QCOMPARE(changed.last(), (QList<QVariant>{row1, row1, QVariant::fromValue(statusRoles)}));

    model.setChecked(1, true);
    QCOMPARE(row1.data(Qt::CheckStateRole), QVariant(Qt::Checked));
    QCOMPARE(changed.last(), (QList<QVariant>{row1, row1, QVariant::fromValue(QList<int>{Qt::CheckStateRole})}));
    QVERIFY(toggled.isEmpty()); // that signal is the user's click

    // Row 0 has its check mark and status already: rows 1 and 2 change, in one announcement.
    changed.clear();
    model.setCheckedForRows({0}, true, QMNoteStatusSelected);
    model.setCheckedForRows({0, 1, 2}, true, QMNoteStatusSelected);
    // Only the check mark changes, and is announced.
    model.setCheckedForRows({2}, false, QMNoteStatusSelected);
    const QModelIndex row0 = model.index(0, QMNoteListModel::TitleColumn);
    const QModelIndex row2 = model.index(2, QMNoteListModel::TitleColumn);
    const QVariant allRoles = QVariant::fromValue(QList<int>{Qt::CheckStateRole} + statusRoles);
    QCOMPARE(changed, (QList<QList<QVariant>>{{row0, row0, allRoles}, {row1, row2, allRoles}, {row2, row2, allRoles}}));
    for (const QMNote &note : model.items()) {
        QCOMPARE(note.status(), QMNoteStatusSelected);
        QCOMPARE(note.checked(), &note != &model.items()[2]);
    }

    // Nothing to change, nothing announced.
    changed.clear();
    model.setCheckedForRows({0, 1}, true, QMNoteStatusSelected);
    QVERIFY(changed.isEmpty());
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
    note.setStatus(status);
    QCOMPARE(note.status(), status);
    QCOMPARE(QMNoteListModel::statusText(note), text);
    QVERIFY(!QMImages::imageNamed(image).isNull());
    QCOMPARE(QMNoteListModel::statusImage(note).cacheKey(), QMImages::imageNamed(image).cacheKey());
}

void TestNote::statusText_followsTranslation()
{
    OneTextTranslator translator;
    QCoreApplication::installTranslator(&translator);
    QMNote note;
    note.setStatus(QMNoteStatusSkipped);
    QCOMPARE(QMNoteListModel::statusText(note), QStringLiteral("Übersprungen"));
    note.setStatus(QMNoteStatusSuccess);
    QCOMPARE(QMNoteListModel::statusText(note), QStringLiteral("Success: Item has been successfully exported"));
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
