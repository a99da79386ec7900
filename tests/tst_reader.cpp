// SPDX-License-Identifier: MIT
// The note file parser and reader: one note file into one note.
#include "QMNote.h"
#include "QMNoteFileParser.h"
#include "QMNoteFileReader.h"
#include "QMNoteFolder.h"
#include "notesupport.h"
#include "sourcerows.h"

#include <QScopeGuard>
#include <QStringDecoder>
#include <QtTest>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// Whether `text` is valid UTF-8 made only of characters that XML 1.0 allows in a document.
bool isXmlText(const QByteArray &text)
{
    // This check has to come first: fromUtf8() turns bad bytes into U+FFFD, a character the ranges
    // below accept, so broken input would otherwise pass.
    if (!QByteArrayView(text).isValidUtf8()) {
        return false;
    }
    // UCS-4 joins each surrogate pair into one value. In UTF-16, U+1F4DD would show up as D83D and
    // DCDD, and both fall in the gap between the ranges below.
    const QList<uint> characters = QString::fromUtf8(text).toUcs4();
    // The ranges leave out the control characters other than tab, newline and carriage return, the
    // surrogates, and U+FFFE and U+FFFF. Empty text passes.
    return std::all_of(characters.cbegin(), characters.cend(), [](uint c) {
        return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD)
            || (c >= 0x10000 && c <= 0x10FFFF);
    });
}

// A note as Tomboy saves it (byte-order mark, namespaces, the other dates, the later elements),
// with `lastChange` and `tags` as the contents of its last-change-date and tags elements; an
// element is left out where its contents are null.
QByteArray savedNote(const QByteArray &lastChange, const QByteArray &tags)
{
    // The third hexadecimal escape ends at the '<', which is no hexadecimal digit; a letter from a
    // to f or a digit there would be taken into the escape.
    QByteArray note = "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                      "<note version=\"0.3\" xmlns:link=\"http://beatniksoftware.com/tomboy/link\" "
                      "xmlns:size=\"http://beatniksoftware.com/tomboy/size\" "
                      "xmlns=\"http://beatniksoftware.com/tomboy\">\n"
                      "  <title>T</title>\n"
                      "  <text xml:space=\"preserve\"><note-content version=\"0.1\">x</note-content></text>\n";
    // Null and empty differ here: `{}` leaves the element out, while "" writes an element with
    // nothing in it. The rows "no date" and "empty date" depend on that difference.
    if (!lastChange.isNull()) {
        note += "  <last-change-date>" + lastChange + "</last-change-date>\n";
    }
    note += "  <last-metadata-change-date>2001-01-01T00:00:00.0000000+00:00</last-metadata-change-date>\n"
            "  <create-date>2000-01-01T00:00:00.0000000+00:00</create-date>\n"
            "  <cursor-position>52</cursor-position>\n";
    if (!tags.isNull()) {
        note += "  <tags>" + tags + "</tags>\n";
    }
    return note + "  <open-on-startup>False</open-on-startup>\n</note>\n";
}

// Nanoseconds since 1970 of a moment given in UTC.
qint64 utcNanoseconds(int year, int month, int day, int hour, int minute, int second, qint64 nanoseconds)
{
    // The product must fit in 64 bits, which holds for about 292 years on either side of 1970.
    // Before 1970 the seconds are negative and the fraction is still added: 23:59:59.25 on the
    // last day of 1969 is -1 s plus 250,000,000 ns, so -750,000,000.
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), Qt::UTC).toSecsSinceEpoch() * 1'000'000'000
         + nanoseconds;
}

// Characters that would break a log line, or reach the terminal as codes.
// A character that ends the line, sends terminal codes or reorders what the line shows.
bool holdsControlCharacter(const QString &line)
{
    // Looking at single UTF-16 units is enough, because the listed characters all lie below
    // U+10000 and no surrogate falls in the ranges. The direction mark U+200F is not listed, so a
    // log line may hold it.
    return std::any_of(line.cbegin(), line.cend(), [](QChar c) {
        const char16_t u = c.unicode();
        return u < 0x20 || (u >= 0x7F && u <= 0x9F) || (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069)
            || u == 0x2028 || u == 0x2029;
    });
}
} // namespace

// Tests of reading and parsing, run by Qt Test through the private slots: a slot named x_data()
// fills a table, and x() then runs once for each row and fetches the columns by name. The names
// must therefore match exactly, column names and types included. Most tests put a file in the
// temporary folder, read it as a note and compare the note's fields, and often the captured log
// lines too. The rest call the parser on bytes in memory, or read through QMNoteFileReader
// directly.
class TestReader : public SourceFolderTest
{
    Q_OBJECT

private slots:
    void reader_data();
    void reader();
    void reader_notebookAndLastChange_data();
    void reader_notebookAndLastChange();
    void reader_logsOneLineNamingFileTitleAndText();
    void reader_readsFilesWithAwkwardNamesAndInSubfolders();
    void reader_noteFolderReadsEachNoteFromItsOwnFolder_data();
    void reader_noteFolderReadsEachNoteFromItsOwnFolder();
    void reader_notWellFormedGivesNoDocument_data();
    void reader_notWellFormedGivesNoDocument();
    void reader_hostileDocumentsReadNothingElse_data();
    void reader_hostileDocumentsReadNothingElse();
    void reader_neverReadsAnExternalEntityOrDtd_data();
    void reader_neverReadsAnExternalEntityOrDtd();
    void reader_largeNote();
    void reader_pipesAndDevicesGivePlaceholdersWithoutHanging();
    void reader_filesThatAreNotNotesGivePlaceholdersAndReason_data();
    void reader_filesThatAreNotNotesGivePlaceholdersAndReason();
    void reader_utf8EdgeSequencesAnywhere_data();
    void reader_utf8EdgeSequencesAnywhere();
    void reader_utf8ShortSequencesAsXmlJudgesThem();
    void reader_readsWholeFilesAcrossPieces_data();
    void reader_readsWholeFilesAcrossPieces();
    void reader_unreadableFileGivesPlaceholders();
    void reader_logLineStaysOneLine_data();
    void reader_logLineStaysOneLine();
    void reader_logLineCutsTheTextShort_data();
    void reader_logLineCutsTheTextShort();
};

void TestReader::reader_data()
{
    // The table is filled by a shared helper; reader() needs the columns content, title and text
    // from it.
    addReaderRows();
}

void TestReader::reader()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, title);
    QFETCH(QByteArray, text);

    // The capture starts before the read, so that a line logged during the read is counted at the
    // end of the test.
    LogCapture log;
    const QMNote note = read(content);
    QCOMPARE(note.title(), title);
    QCOMPARE(note.note(), text);
    QVERIFY(!note.checked());
    QCOMPARE(note.status(), QMNoteStatusNotSelected);
    QVERIFY(QByteArrayView(note.note()).isValidUtf8());
    // A note without its text is marked so from the start, with the reason.
    if (text == "(ERROR)") {
        const QStringList reasons{QStringLiteral("the note has no text"),
                                  QStringLiteral("the file is not well-formed XML")};
        // A title that was read proves the document well-formed, which leaves only the first
        // reason. With both placeholders, either reason may be right: the file was refused, or it
        // was well-formed and held neither element.
        QVERIFY2(title == QStringLiteral("(ERROR)") ? reasons.contains(note.textFailure())
                                                    : note.textFailure() == reasons[0],
                 qPrintable(note.textFailure()));
    } else {
        QCOMPARE(note.textFailure(), QString());
    }
    // Only a missing text marks the note. A note that lacks just its title logs a line, as counted
    // below, but keeps its text and stays unmarked.
    QCOMPARE(note.isMarkedUnreadable(), text == "(ERROR)");
    const bool placeholder = title == QStringLiteral("(ERROR)") || text == "(ERROR)";
    QCOMPARE(log.lines.size(), placeholder ? 1 : 0);
}

void TestReader::reader_notebookAndLastChange_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("notebook");
    QTest::addColumn<QVariant>("lastChange"); // nanoseconds since 1970; null for none
    QTest::addColumn<QString>("title");

    // The notebook's tag comes second, so the reader has to pass over a tag that names no notebook
    // and go on looking.
    const QByteArray inTest = "<tag>system:template</tag><tag>system:notebook:test</tag>";
    // An invalid QVariant stands for "no date"; the test compares its isValid() with has_value()
    // of the date that was read.
    const QVariant none;
    const auto at = [](int year, int month, int day, int hour, int minute, int second, qint64 nanoseconds) {
        return QVariant(utcNanoseconds(year, month, day, hour, minute, second, nanoseconds));
    };

    // The forms the note programs write.
    QTest::newRow("Tomboy: seven digits, offset west") << savedNote("2011-09-05T16:48:41.0216110-04:00", inTest)
                                                       << "test" << at(2011, 9, 5, 20, 48, 41, 21611000) << "T";
    // An offset east of UTC is subtracted: 22:03:15 at +05:00 is 17:03:15 UTC, and .4218750 s is
    // 421,875,000 ns.
    QTest::newRow("Tomboy: seven digits, offset east")
        << savedNote("2008-10-21T22:03:15.4218750+05:00", {}) << "" << at(2008, 10, 21, 17, 3, 15, 421875000) << "T";
    QTest::newRow("tomboy-ng: seven digits, offset zero")
        << savedNote("2021-07-20T17:51:10.2211944+00:00", {}) << "" << at(2021, 7, 20, 17, 51, 10, 221194400) << "T";
    // The fraction is scaled by its number of digits: the six digits 123456 are 123,456,000 ns,
    // not 123,456.
    QTest::newRow("Gnote: six digits, Z")
        << savedNote("2021-03-04T12:34:56.123456Z", inTest) << "test" << at(2021, 3, 4, 12, 34, 56, 123456000) << "T";
    QTest::newRow("Tomdroid: three digits, Z")
        << savedNote("2011-03-20T21:30:44.000Z", {}) << "" << at(2011, 3, 20, 21, 30, 44, 0) << "T";
    QTest::newRow("no fraction") << savedNote("2011-09-05T16:48:41-04:00", {}) << "" << at(2011, 9, 5, 20, 48, 41, 0)
                                 << "T";
    // The offset counts hours and minutes, so 16:48 less 5:30 is 11:18 UTC. The single digit .5
    // means half a second, 500,000,000 ns.
    QTest::newRow("offset without colon")
        << savedNote("2011-09-05T16:48:41.5+0530", {}) << "" << at(2011, 9, 5, 11, 18, 41, 500000000) << "T";
    // Of the eleven digits the first nine count. They are cut and not rounded: rounding would end
    // in 790 instead of 789.
    QTest::newRow("digits past nanoseconds dropped")
        << savedNote("2011-09-05T16:48:41.12345678999Z", {}) << "" << at(2011, 9, 5, 16, 48, 41, 123456789) << "T";
    // The moment lies three quarters of a second before 1970 began, so the value is negative
    // although the fraction itself counts forwards.
    QTest::newRow("before 1970") << savedNote("1969-12-31T23:59:59.25Z", {}) << "" << QVariant(qint64(-750000000))
                                 << "T";
    // Read in the zone the test sets: two hours east of UTC.
    QTest::newRow("without offset: local time")
        << savedNote("2011-09-05T16:48:41.5", {}) << "" << at(2011, 9, 5, 14, 48, 41, 500000000) << "T";
    QTest::newRow("white space around") << savedNote("\n    2011-03-20T21:30:44.000Z\n  ", {}) << ""
                                        << at(2011, 3, 20, 21, 30, 44, 0) << "T";
    // The argument closes the element and opens another, so that savedNote() writes two dates, a
    // year apart, with the later one second.
    QTest::newRow("the later of two")
        << savedNote("2011-03-20T21:30:44Z</last-change-date><last-change-date>2012-03-20T21:30:44Z", {}) << ""
        << at(2012, 3, 20, 21, 30, 44, 0) << "T";

    // Dates that give none: the export then keeps the time of the write.
    QTest::newRow("no date") << savedNote({}, inTest) << "test" << none << "T";
    // The element is there but empty, since "" is not null; compare the row above, where `{}`
    // leaves it out.
    QTest::newRow("empty date") << savedNote("", {}) << "" << none << "T";
    QTest::newRow("not a date") << savedNote("yesterday", {}) << "" << none << "T";
    // The form is right and only the calendar refuses it: the day must not roll over into March.
    QTest::newRow("no such day") << savedNote("2011-02-30T10:00:00.0000000-04:00", {}) << "" << none << "T";
    // A point must be followed by at least one digit; without one the whole date is dropped, not
    // just the fraction.
    QTest::newRow("fraction without digits") << savedNote("2011-09-05T16:48:41.Z", {}) << "" << none << "T";
    // What .NET writes for a date never set: the year 1, past what a file's time can hold.
    QTest::newRow("the year 1") << savedNote("0001-01-01T00:00:00.0000000-05:00", {}) << "" << none << "T";
    // The date counts only as a direct child of the root; the same element inside another one is
    // passed over.
    QTest::newRow("date nested too deep")
        << QByteArray("<note><title>T</title><text>x</text><meta><last-change-date>2011-03-20T21:30:44Z"
                      "</last-change-date></meta></note>")
        << "" << none << "T";
    // The local name matches, but the element carries a prefix, and that is enough for it not to
    // count.
    QTest::newRow("prefixed date")
        << QByteArray("<note xmlns:t=\"urn:t\"><title>T</title><text>x</text><t:last-change-date>2011-03-20T21:30:44Z"
                      "</t:last-change-date></note>")
        << "" << none << "T";

    // Notebooks.
    QTest::newRow("name with spaces, colon and bar")
        << savedNote({}, "<tag>system:notebook:Agenda 21: 2011 | Mads</tag>") << "Agenda 21: 2011 | Mads" << none
        << "T";
    // The reference is resolved and the markup inside the tag falls away while its text stays, so
    // the name is the plain text of the element.
    QTest::newRow("name with an entity and marks")
        << savedNote({}, "<tag>system:notebook:R&amp;D <b>Ünï</b></tag>") << "R&D Ünï" << none << "T";
    QTest::newRow("other tags only") << savedNote({}, "<tag>system:template</tag><tag>system:pinned</tag>") << ""
                                     << none << "T";
    // With notebooks the first one wins, unlike the title, where the row "after collecting
    // stopped" expects the second.
    QTest::newRow("two notebooks: the first")
        << savedNote({}, "<tag>system:notebook:one</tag><tag>system:notebook:two</tag>") << "one" << none << "T";
    // The empty name gives the same result as no notebook at all, so a caller cannot tell the two
    // apart.
    QTest::newRow("prefix alone: a notebook without a name")
        << savedNote({}, "<tag>system:notebook:</tag>") << "" << none << "T";
    // The prefix is compared with its case: capitals make it an ordinary tag.
    QTest::newRow("mis-cased prefix") << savedNote({}, "<tag>System:Notebook:x</tag>") << "" << none << "T";
    // A tag counts only inside the tags element, and the next row adds that this element must
    // itself be a direct child of the root.
    QTest::newRow("tag outside tags")
        << QByteArray("<note><title>T</title><text>x</text><tag>system:notebook:x</tag></note>") << "" << none << "T";
    QTest::newRow("tags nested too deep")
        << QByteArray("<note><title>T</title><text>x</text><meta><tags><tag>system:notebook:x</tag></tags></meta>"
                      "</note>")
        << "" << none << "T";

    // Title and text are collected as ever; the notebook and the date from anywhere in the root.
    QTest::newRow("before the title")
        << QByteArray("<note><tags><tag>system:notebook:N</tag></tags><last-change-date>2011-03-20T21:30:44Z"
                      "</last-change-date><title>T</title><text>x</text></note>")
        << "N" << at(2011, 3, 20, 21, 30, 44, 0) << "T";
    // Two titles end the collecting: the second replaces the first, and neither the text nor the
    // third title is taken. The notebook and the date after that point must still be found.
    QTest::newRow("after collecting stopped")
        << QByteArray("<note><title>one</title><title>two</title><text>x</text><title>three</title>"
                      "<tags><tag>system:notebook:N</tag></tags><last-change-date>2011-03-20T21:30:44Z"
                      "</last-change-date></note>")
        << "N" << at(2011, 3, 20, 21, 30, 44, 0) << "two";
    // The title and the text hold what would be a notebook and a date elsewhere; the element
    // decides, not the contents.
    QTest::newRow("named title and text give no notebook")
        << QByteArray("<note><title>system:notebook:x</title><text>2011-03-20T21:30:44Z</text></note>") << "" << none
        << "system:notebook:x";
    // The second root comes last, after everything was found, and still spoils the document:
    // title, notebook and date are all given up.
    QTest::newRow("not well-formed: nothing")
        << QByteArray("<note><title>T</title><text>x</text><tags><tag>system:notebook:N</tag></tags>"
                      "<last-change-date>2011-03-20T21:30:44Z</last-change-date></note><note/>")
        << "" << none << "(ERROR)";
}

void TestReader::reader_notebookAndLastChange()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, notebook);
    QFETCH(QVariant, lastChange);
    QFETCH(QString, title);

    // A zone of its own, so that local time is not UTC by chance.
    const QByteArray zone = qgetenv("TZ");
    // A variable that is set but empty differs from one that is not set, and the value alone does
    // not keep that difference for restoring it.
    const bool hadZone = qEnvironmentVariableIsSet("TZ");
    // The sign in this form of TZ counts westwards, so -02 lies two hours east of UTC: 16:48:41.5
    // local time is 14:48:41.5 UTC. The variable must be set before the note is read.
    qputenv("TZ", "QMT-02");
    // A failed QCOMPARE returns from the function at once, so only a guard puts the zone back on
    // every way out; otherwise the tests after this one would run in the wrong zone. It refers to
    // the two variables above, which outlive it because they were declared first.
    const auto restoreZone = qScopeGuard([&] { hadZone ? qputenv("TZ", zone) : qunsetenv("TZ"); });

    LogCapture log;
    const QMNote note = read(content);
    QCOMPARE(note.title(), title);
    // Rows with another title have no common text: one stopped collecting before it, one has a
    // date as its text and one is refused as a whole.
    if (title == QLatin1String("T")) {
        QCOMPARE(note.note(), QByteArray("x"));
    }
    QCOMPARE(note.notebook(), notebook);
    QCOMPARE(note.lastChange().has_value(), lastChange.isValid());
    if (lastChange.isValid()) {
        QCOMPARE(*note.lastChange(), lastChange.toLongLong());
    }
    // The reader gives in memory what it gives from the file.
    const QMNoteFileParser::Content parsed = QMNoteFileParser::parse(content);
    // The zone set above is still in force here, so a date without offset comes out the same from
    // memory as from the file.
    QCOMPARE(parsed.notebook, notebook);
    QCOMPARE(parsed.lastChange, note.lastChange());
}

void TestReader::reader_logsOneLineNamingFileTitleAndText()
{
    LogCapture log;
    // Both the file name and the title hold a percent sign, which would garble the line if either
    // were used as a format string. The two titles also use up the collecting, so the text "x" is
    // not taken and the line is logged at all.
    read("<note><title>one</title><title>50% off</title><text>x</text></note>", QStringLiteral("sale %d.note"));
    QCOMPARE(log.lines, QStringList{QStringLiteral("(ERROR) Item: %1 - could not get title or rawNote correctly "
                                                   "(\"50% off\"/\"(ERROR)\")- ignored")
                                        .arg(m_dir->filePath(QStringLiteral("sale %d.note")))});
}

void TestReader::reader_noteFolderReadsEachNoteFromItsOwnFolder_data()
{
    QTest::addColumn<QByteArrayList>("paths"); // read in this order through one note folder
    // The last path repeats the first, to show that a note can be read again after another one.
    QTest::newRow("one folder") << QByteArrayList{"a/1.note", "a/2.note", "a/1.note"};
    QTest::newRow("down, then up") << QByteArrayList{"a/b/c/1.note", "a/b/1.note", "a/1.note", "1.note"};
    QTest::newRow("up, then down") << QByteArrayList{"1.note", "a/1.note", "a/b/c/1.note", "a/2.note"};
    // Neither folder lies inside the other, so going from a/b to d and back cannot be done by
    // stepping only downwards.
    QTest::newRow("a folder beside") << QByteArrayList{"a/b/1.note", "d/1.note", "a/b/1.note"};
    // "ab" begins with the letters of "a" without lying inside it, which catches a comparison of
    // paths by prefix that forgets the slash.
    QTest::newRow("a folder with a longer name") << QByteArrayList{"a/1.note", "ab/1.note", "a/1.note"};
    // A folder that fails to open must leave nothing behind that spoils the reads after it, nor
    // may a later success change the answer for the missing one.
    QTest::newRow("no such folder, then the notes")
        << QByteArrayList{"missing/1.note", "a/missing/1.note", "a/b/1.note", "missing/1.note", "a/b/1.note"};
    // Here the folders exist and only the files are missing, one in a subfolder and one in the
    // source folder itself.
    QTest::newRow("no such file") << QByteArrayList{"a/3.note", "a/1.note", "3.note"};
    // The path runs through a regular file as if it were a folder; that read must fail, and the
    // same file must then be readable as a note.
    QTest::newRow("a file as a folder") << QByteArrayList{"a/1.note/x.note", "a/1.note"};
}

// Every note is read from its own folder whichever folder the one before was in, the folder
// keeps no more than the source folder and one more open, and closes them when it goes.
void TestReader::reader_noteFolderReadsEachNoteFromItsOwnFolder()
{
#ifdef Q_OS_UNIX
    QFETCH(QByteArrayList, paths);
    // Each note has its own path as its title, so a note taken from the wrong folder shows up in
    // the comparison below, even where the file names are the same.
    for (const char *path : {"1.note", "a/1.note", "a/2.note", "a/b/1.note", "a/b/c/1.note", "ab/1.note", "d/1.note"}) {
        QVERIFY(writeFile(m_dir->filePath(QString::fromLatin1(path)), tomboyNote(path, "x")));
    }
    // Counted before the note folder exists, so that its own open descriptors belong to the
    // difference.
    const qsizetype openBefore = openDescriptorCount();
    {
        // The block ends the life of the note folder before the last count, which then has to be
        // back at the first one.
        QMNoteFolder source(m_dir->path());
        for (const QByteArray &path : paths) {
            const QMNoteFileReader::Note note = QMNoteFileReader::read(source, path);
            // The disk decides which result is due, so the table needs no column for it.
            if (QFileInfo(m_dir->filePath(QString::fromLatin1(path))).isFile()) {
                QCOMPARE(note.title, QString::fromLatin1(path));
            } else {
                QCOMPARE(note.title, QStringLiteral("(ERROR)"));
                // Either reason may come, depending on whether the path fails at its folder or at
                // the file itself.
                QVERIFY2(note.textFailure.startsWith(QLatin1String("its folder cannot be opened: "))
                             || note.textFailure.startsWith(QLatin1String("the file cannot be opened: ")),
                         qPrintable(note.textFailure));
            }
            // Checked after every read, failed ones included, so a descriptor lost on the way
            // cannot hide behind the final count.
            QVERIFY(openDescriptorCount() <= openBefore + 2);
        }
    }
    QCOMPARE(openDescriptorCount(), openBefore);
#else
    QSKIP("the note folder keeps descriptors open on Unix only");
#endif
}

void TestReader::reader_readsFilesWithAwkwardNamesAndInSubfolders()
{
    LogCapture log;
    // A '#' or '%' would be cut off or decoded if the path were ever taken for a URL. The last
    // name lies two folders down.
    for (const QString &name :
         {QStringLiteral("with space.note"), QStringLiteral("hash#.note"), QStringLiteral("100%.note"),
          QStringLiteral("Ünïcødé ☃.note"), QStringLiteral("Backup/sub dir/deep.note")}) {
        const QMNote note = read(tomboyNote(name.toUtf8(), "x"), name);
        // The title is the file's own name, so this also shows that the right file was read and
        // that its UTF-8 came through.
        QCOMPARE(note.title(), name);
        QCOMPARE(note.relativePath(), name.toUtf8());
    }
    // The folder is the relative path without the file name, with its space and its slash kept.
    QCOMPARE(read(tomboyNote("t", "x"), QStringLiteral("Backup/sub dir/deep.note")).folder(),
             QStringLiteral("Backup/sub dir"));
    QVERIFY(log.lines.isEmpty());
}

void TestReader::reader_hostileDocumentsReadNothingElse_data()
{
    QTest::addColumn<QByteArray>("content");
    QByteArray laughs = "<?xml version=\"1.0\"?>\n<!DOCTYPE note [\n <!ENTITY lol \"lol\">\n";
    // Each entity refers ten times to the one before it, and the first to "lol" itself. Written
    // out, lol9 would be 10^9 times three bytes, 3 GB from a file of about a kilobyte.
    for (int i = 1; i <= 9; ++i) {
        laughs += " <!ENTITY lol" + QByteArray::number(i) + " \"";
        for (int j = 0; j < 10; ++j) {
            // The innermost entity has no number in its name, so the first round leaves the number
            // out instead of writing lol0.
            laughs += "&lol" + (i == 1 ? QByteArray() : QByteArray::number(i - 1)) + ";";
        }
        laughs += "\">\n";
    }
    laughs += "]>\n<note><title>&lol9;</title><text>&lol9;</text></note>";
    QTest::newRow("entity expansion") << laughs;
    QTest::newRow("external entity")
        << QByteArray("<?xml version=\"1.0\"?><!DOCTYPE note [<!ENTITY secret SYSTEM \"file:///etc/passwd\">]>"
                      "<note><title>&secret;</title><text>&secret;</text></note>");
    // 200,000 elements open at once: a parser or reader that called itself for each level could
    // run out of stack here.
    QTest::newRow("deep nesting") << "<note><title>T</title><text>" + QByteArray("<b>").repeated(200000) + "x"
                                         + QByteArray("</b>").repeated(200000) + "</text></note>";
    // One entity of 100 KB used a thousand times: a hundred megabytes from a file of a hundred kilobytes.
    QTest::newRow("quadratic blow-up") << "<!DOCTYPE note [<!ENTITY a \"" + QByteArray(100000, 'a')
                                              + "\">]><note><title>T</title><text>" + QByteArray("&a;").repeated(1000)
                                              + "</text></note>";
}

// These documents may be read or refused; the test asks only that the result stays small, holds
// nothing of another file, and that the read comes back at all. The refusal of entity expansion is
// asked for in reader_notWellFormedGivesNoDocument().
void TestReader::reader_hostileDocumentsReadNothingElse()
{
    QFETCH(QByteArray, content);
    LogCapture log;
    const QMNote note = read(content);
    // Whatever the document asks for, the text stays about its own size: a blow-up is refused.
    QVERIFY(note.note().size() <= content.size());
    // The password file of a Unix system has an entry that starts with this word, so finding it
    // would mean that the external entity was read.
    QVERIFY(!note.note().contains("root:"));
    QVERIFY(!note.title().contains(QStringLiteral("root:")));
}

void TestReader::reader_largeNote()
{
    // Each line takes 59 bytes in the file, which makes 4,720,000 in all, more than the 4 MiB that
    // the largest sizes in reader_readsWholeFilesAcrossPieces() lie around.
    const QByteArray body = QByteArray("A line of a long note, with <bold>marks</bold> &amp; more.\n").repeated(80000);
    const QMNote note = read(tomboyNote("Big", body));
    QCOMPARE(note.title(), QStringLiteral("Big"));
    // Without the two marks and with the reference resolved, 42 of the 59 bytes of a line remain,
    // so 3,360,000 are expected.
    QCOMPARE(note.note().size(), qsizetype(QByteArray("A line of a long note, with marks & more.\n").size() * 80000));
}

void TestReader::reader_utf8EdgeSequencesAnywhere_data()
{
    QTest::addColumn<QByteArray>("sequence");
    QTest::addColumn<bool>("valid");

    // The valid rows take the first and last characters of each encoded length and those on either
    // side of the surrogates.
    QTest::newRow("U+007F") << QByteArray("\x7F") << true;
    QTest::newRow("U+0080") << QByteArray("\xC2\x80") << true;
    QTest::newRow("U+07FF") << QByteArray("\xDF\xBF") << true;
    QTest::newRow("U+0800") << QByteArray("\xE0\xA0\x80") << true;
    QTest::newRow("U+D7FF") << QByteArray("\xED\x9F\xBF") << true;
    QTest::newRow("U+E000") << QByteArray("\xEE\x80\x80") << true;
    QTest::newRow("U+FFFD") << QByteArray("\xEF\xBF\xBD") << true;
    // The bytes are correct UTF-8, so a check of the encoding alone would let them through; it is
    // XML that does not allow the character.
    QTest::newRow("U+FFFF, no character of XML") << QByteArray("\xEF\xBF\xBF") << false;
    QTest::newRow("U+10000") << QByteArray("\xF0\x90\x80\x80") << true;
    QTest::newRow("U+10FFFF") << QByteArray("\xF4\x8F\xBF\xBF") << true;
    // Forms of one, two, three, four and again two bytes directly after one another, so that each
    // change of length is met without ASCII between.
    QTest::newRow("mixed run") << QByteArray("a\xC3\xA9\xE6\x97\xA5\xF0\x9F\x93\x9D\xC3\xBC") << true;

    QTest::newRow("lone continuation byte") << QByteArray("\x80") << false;
    QTest::newRow("last continuation byte") << QByteArray("\xBF") << false;
    // An overlong form spends more bytes than the character needs. Decoding it would give a
    // legal-looking value, so the form itself has to be refused.
    QTest::newRow("overlong U+0000") << QByteArray("\xC0\x80") << false;
    QTest::newRow("overlong U+007F") << QByteArray("\xC1\xBF") << false;
    QTest::newRow("overlong U+07FF") << QByteArray("\xE0\x9F\xBF") << false;
    QTest::newRow("overlong U+FFFF") << QByteArray("\xF0\x8F\xBF\xBF") << false;
    QTest::newRow("surrogate U+D800") << QByteArray("\xED\xA0\x80") << false;
    QTest::newRow("surrogate U+DFFF") << QByteArray("\xED\xBF\xBF") << false;
    // These are the surrogates D83D and DCDD, each written as three bytes. Together they would
    // mean U+1F4DD, whose only valid form is the four bytes in the row "mixed run".
    QTest::newRow("surrogate pair") << QByteArray("\xED\xA0\xBD\xED\xB3\x9D") << false;
    // One step past the last character: after the lead byte F4 the second byte may go no higher
    // than 8F.
    QTest::newRow("U+110000") << QByteArray("\xF4\x90\x80\x80") << false;
    QTest::newRow("lead byte F5") << QByteArray("\xF5\x80\x80\x80") << false;
    QTest::newRow("five-byte form") << QByteArray("\xF8\x88\x80\x80\x80") << false;
    QTest::newRow("byte FE") << QByteArray("\xFE") << false;
    QTest::newRow("byte FF") << QByteArray("\xFF") << false;
    QTest::newRow("2-byte form cut short") << QByteArray("\xC3") << false;
    QTest::newRow("3-byte form cut after 1") << QByteArray("\xE2") << false;
    QTest::newRow("3-byte form cut after 2") << QByteArray("\xE2\x82") << false;
    QTest::newRow("4-byte form cut after 3") << QByteArray("\xF0\x9F\x93") << false;
    // The second byte is an ordinary '(' where a continuation byte is due, so the sequence breaks
    // off in the middle and not at its end.
    QTest::newRow("continuation replaced by ASCII") << QByteArray("\xE2\x28\xA1") << false;
    QTest::newRow("one continuation too many") << QByteArray("\xC3\xA9\xA9") << false;
}

// Wherever the sequence lies in the file (across every 16-, 32- and 64-byte block boundary, in
// the text, the title or outside the root), a bad one makes the whole file unreadable.
void TestReader::reader_utf8EdgeSequencesAnywhere()
{
    QFETCH(QByteArray, sequence);
    QFETCH(bool, valid);
    // The helper is held against the table first, because
    // reader_utf8ShortSequencesAsXmlJudgesThem() uses it as the judge without a table.
    QCOMPARE(isXmlText(sequence), valid);

    // The envelope before the text has a fixed length, so 72 offsets in a row put the sequence at
    // every position within a 64-byte block, with a few to spare.
    for (int offset = 0; offset < 72; ++offset) {
        const QByteArray padding(offset, 'a');
        // Padding on both sides keeps ASCII around the sequence at every offset but 0, where it
        // touches the markup directly.
        const QByteArray text = padding + sequence + padding;
        const QMNoteFileParser::Content inText = QMNoteFileParser::parse(tomboyNote("T", text));
        QVERIFY2(inText.text.has_value() == valid, qPrintable(QStringLiteral("offset %1").arg(offset)));
        // The bad bytes are in the text, but the title, complete by then, must be given up as
        // well.
        QVERIFY(inText.title.has_value() == valid);
        if (valid) {
            QCOMPARE(*inText.text, text);
        }
        // Here the bytes stand in a comment after the root, where no part of the note is collected
        // any more; they still have to be checked.
        const QByteArray outside = tomboyNote("T", "x") + "<!--" + padding + sequence + "-->\n";
        QVERIFY2(QMNoteFileParser::parse(outside).text.has_value() == valid,
                 qPrintable(QStringLiteral("offset %1").arg(offset)));
    }
    const QMNoteFileParser::Content inTitle = QMNoteFileParser::parse(tomboyNote("T" + sequence, "x"));
    QVERIFY(inTitle.title.has_value() == valid);
    if (valid) {
        QCOMPARE(*inTitle.title, QString::fromUtf8("T" + sequence));
    }
}

// Every 2-byte sequence, and the 3- and 4-byte ones around each boundary of their second and
// later bytes, are read exactly when Qt's own validator accepts them and they name characters
// that XML allows.
void TestReader::reader_utf8ShortSequencesAsXmlJudgesThem()
{
    QList<QByteArray> sequences;
    const auto bytes = [](std::initializer_list<int> values) {
        QByteArray sequence;
        for (const int value : values) {
            sequence.append(char(value));
        }
        return sequence;
    };
    // This gives 128 lead bytes with 252 second bytes each, 32,256 sequences, most of them
    // invalid.
    for (int lead = 0x80; lead <= 0xFF; ++lead) {
        for (int second = 0; second <= 0xFF; ++second) {
            // Bytes that are markup, or not allowed in a note at all, whatever their encoding.
            if (second != '<' && second != '&' && second != '\0' && second != '\r') {
                sequences.append(bytes({lead, second}));
            }
        }
    }
    // The pairs sit on either side of each limit for a byte after the lead: 80 to BF in general,
    // from A0 after E0, up to 9F after ED, from 90 after F0 and up to 8F after F4.
    const int edges[] = {0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0};
    // Each of the 32 lead bytes takes part in 64 forms of three bytes and 512 of four, 18,432 in
    // all. Lead bytes from F5 on are included although no valid sequence starts with them.
    for (int lead = 0xE0; lead <= 0xFF; ++lead) {
        for (int second : edges) {
            for (int third : edges) {
                sequences.append(bytes({lead, second, third}));
                for (int fourth : edges) {
                    sequences.append(bytes({lead, second, third, fourth}));
                }
            }
        }
    }
    // Starting one, two and three bytes before a 64-byte boundary of the file, so that the
    // longer forms straddle it.
    const qsizetype textStart = tomboyNote("T", "\x01").indexOf('\x01');
    for (const int before : {1, 2, 3}) {
        // The sum of textStart and the padding must leave 64 - before when divided by 64. With a
        // remainder of 10 for textStart and before = 2, the padding is 116 % 64 = 52, and 10 + 52
        // = 62. The added 64 keeps the dividend from going negative, as it would for a remainder
        // of 63 and before = 3.
        const QByteArray padding((64 - textStart % 64 - before + 64) % 64, 'a');
        // as_const keeps the loop from detaching the list, that is, from copying it.
        for (const QByteArray &sequence : std::as_const(sequences)) {
            const bool valid = isXmlText(sequence);
            if (QMNoteFileParser::parse(tomboyNote("T", padding + sequence)).text.has_value() != valid) {
                // The bytes are shown in hexadecimal, since most of these sequences could not be
                // printed as text. Failing at the first mismatch keeps the output to one sequence.
                QFAIL(qPrintable(QStringLiteral("sequence %1, %2 before the boundary")
                                     .arg(QString::fromLatin1(sequence.toHex(' ')))
                                     .arg(before)));
            }
        }
    }
}

// A plain open of a pipe for reading waits until someone opens it for writing, and a read of
// /dev/zero to its end never finishes. A mistake here therefore shows as a hanging test and not as
// a failed comparison.
void TestReader::reader_pipesAndDevicesGivePlaceholdersWithoutHanging()
{
#ifdef Q_OS_UNIX
    // A named pipe nobody writes to, and a device that never ends.
    QVERIFY(::mkfifo(QFile::encodeName(m_dir->filePath(QStringLiteral("pipe.note"))).constData(), 0600) == 0);
    QVERIFY(QFile::link(QStringLiteral("/dev/zero"), m_dir->filePath(QStringLiteral("zero.note"))));
    LogCapture log;
    for (const QString &name : {QStringLiteral("pipe.note"), QStringLiteral("zero.note")}) {
        const QMNote note = readNote(QFile::encodeName(name));
        QCOMPARE(note.title(), QStringLiteral("(ERROR)"));
        QCOMPARE(note.note(), QByteArray("(ERROR)"));
    }
    // One line for each of the two files, since the capture covers both reads.
    QCOMPARE(log.lines.size(), 2);
#else
    QSKIP("named pipes and /dev/zero are a Unix test");
#endif
}

void TestReader::reader_notWellFormedGivesNoDocument_data()
{
    QTest::addColumn<QByteArray>("content");
    // The arguments go in as they are, without escaping, so that each row can put its fault
    // straight into the title or the text.
    const auto note = [](const QByteArray &title, const QByteArray &text) -> QByteArray {
        return "<note><title>" + title + "</title><text>" + text + "</text></note>";
    };
    QTest::newRow("bare & in text") << note("T", "salt & pepper");
    QTest::newRow("bare < in text") << note("T", "1 < 2");
    QTest::newRow("bare & in an attribute") << QByteArray("<note a=\"x&y\"><title>T</title><text>x</text></note>");
    QTest::newRow("< in an attribute") << QByteArray("<note a=\"x<y\"><title>T</title><text>x</text></note>");
    // The reference runs into the '<' of the closing tag without having ended.
    QTest::newRow("reference without semicolon") << note("&amp", "x");
    QTest::newRow("empty character reference") << note("&#;", "x");
    QTest::newRow("empty hexadecimal reference") << note("&#x;", "x");
    QTest::newRow("reference with a letter in its number") << note("&#12a;", "x");
    QTest::newRow("capital X in a reference") << note("&#X41;", "x");
    QTest::newRow("undeclared entity") << note("&foo;", "x");
    // A subset that declares some other entity does not excuse the undeclared one.
    QTest::newRow("undeclared entity with an internal subset")
        << "<!DOCTYPE note [<!ENTITY bar \"b\">]>" + note("&foo;", "x");
    QTest::newRow("text before the root") << "junk" + note("T", "x");
    QTest::newRow("text after the root") << note("T", "x") + "junk";
    QTest::newRow("second XML declaration") << "<?xml version=\"1.0\"?><?xml version=\"1.0\"?>" + note("T", "x");
    // The declaration may stand only at the very start of the document; a single space before it
    // makes it an error.
    QTest::newRow("XML declaration after white space") << " <?xml version=\"1.0\"?>" + note("T", "x");
    QTest::newRow("XML declaration inside the root")
        << QByteArray("<note><?xml version=\"1.0\"?><title>T</title><text>x</text></note>");
    QTest::newRow("duplicate attributes") << QByteArray("<note a=\"1\" a=\"2\"><title>T</title><text>x</text></note>");
    // XML keeps this sequence for the end of a CDATA section, so it may not stand in ordinary
    // text, although a '>' alone may.
    QTest::newRow("]]> in text") << note("T", "a ]]> b");
    QTest::newRow("-- inside a comment") << note("T", "a<!-- b -- c -->");
    QTest::newRow("comment ending in --->") << note("T", "a<!-- b --->");
    QTest::newRow("processing instruction without a target") << note("T", "a<? b?>");
    QTest::newRow("processing instruction never closed") << note("T", "a<?pi b");
    QTest::newRow("CDATA never closed") << note("T", "<![CDATA[ a ");
    QTest::newRow("CDATA in lower case") << note("T", "<![cdata[a]]>");
    QTest::newRow("CDATA outside the root") << "<![CDATA[a]]>" + note("T", "x");
    QTest::newRow("name starting with a digit") << note("T", "<1b>x</1b>");
    QTest::newRow("name starting with a dot") << note("T", "<.b>x</.b>");
    // The literal is split because "\x01b" in one piece would be read as the single escape 0x1B.
    // The row below needs no split, as '[' is no hexadecimal digit.
    QTest::newRow("raw control character") << note("a\x01"
                                                   "b",
                                                   "x");
    QTest::newRow("raw escape character") << note("T", "\x1b[2J");
    // Writing the character as a reference does not make it legal: XML 1.0 allows a reference only
    // to characters it would also accept directly.
    QTest::newRow("control character as a reference") << note("&#1;", "x");
    QTest::newRow("escape character as a reference") << note("T", "&#27;[2J");
    QTest::newRow("internal subset never closed") << "<!DOCTYPE note [<!ENTITY a \"b\">" + note("T", "x");
    QTest::newRow("broken declaration in the internal subset") << "<!DOCTYPE note [<!ENTITY a>]>" + note("T", "x");
    QTest::newRow("stray text in the internal subset") << "<!DOCTYPE note [ junk ]>" + note("T", "x");
    // The entity opens an element that its own text does not close, and an element must begin and
    // end within the same entity.
    QTest::newRow("markup in an entity's text that does not nest")
        << "<!DOCTYPE note [<!ENTITY a \"<b>\">]>" + note("T", "&a;");
    QTest::newRow("unclosed root") << QByteArray("<note><title>T</title><text>x</text>");
    // The title holds the byte E9 on its own, as that encoding writes it; it is not valid UTF-8
    // either, so guessing UTF-8 would not help.
    QTest::newRow("encoding unknown to the reader")
        << "<?xml version=\"1.0\" encoding=\"windows-1252\"?>" + note("Caf\xe9", "x");
    // The bytes are plain ASCII, so the declaration contradicts what is there.
    QTest::newRow("UTF-32 declared") << "<?xml version=\"1.0\" encoding=\"UTF-32\"?>" + note("T", "x");
    QTest::newRow("ISO-8859-1 declared, UTF-16 given")
        << utf16(QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><note><title>T</title>"
                                "<text>x</text></note>"),
                 false);
    QByteArray laughs = "<?xml version=\"1.0\"?>\n<!DOCTYPE note [\n <!ENTITY lol \"lol\">\n";
    for (int i = 1; i <= 9; ++i) {
        const QByteArray reference = "&lol" + (i == 1 ? QByteArray() : QByteArray::number(i - 1)) + ";";
        laughs += " <!ENTITY lol" + QByteArray::number(i) + " \"" + reference.repeated(10) + "\">\n";
    }
    // The same entities as in reader_hostileDocumentsReadNothingElse_data(), but here the whole
    // document has to be refused, not merely kept small.
    QTest::newRow("billion laughs") << laughs + "]>\n" + note("&lol9;", "&lol9;");
    // What the fuzzer found against the earlier reader: a reference with letters inside its
    // number, and "&apo" with no semicolon.
    QTest::newRow("fuzzed surrogate reference")
        << QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                      "<note version=\"0.3\" xmlns:link=\"http://beatniks.com/tomboy,size\" "
                      "xmlns=\"http://beatniksoftware.com/tomboy\">\n"
                      "  <title>A &lt;b&gt; &#x263A; &#23NNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNN3;</title>\n"
                      "  <text xml:space=\"preserve\"><note-content version=\"0.1\"><![CDATA[raw & <kept>]]> "
                      "&quot;q&quot; &apos;a&apoon=\"0.1\"><![CDATA[raw & <kept>]]> &quot;q&quot; &apos;a&apos; "
                      "&#057097;</note-content></text>\n"
                      "  <last-change-date>2012-05-01T09:30:00.00000:::::::::::::::::::0+02:00</last-change-date>\n"
                      "</note>\n");
}

// A document that an XML 1.0 parser rejects is no document at all, however much of a note it
// looks like: both placeholders and one line, without a reason, since the file itself was read.
void TestReader::reader_notWellFormedGivesNoDocument()
{
    QFETCH(QByteArray, content);
    LogCapture log;
    const QMNote note = read(content);
    // Many of these documents have a complete title before the fault, so the placeholder shows
    // that nothing collected up to then is kept.
    QCOMPARE(note.title(), QStringLiteral("(ERROR)"));
    QCOMPARE(note.note(), QByteArray("(ERROR)"));
    QCOMPARE(log.lines.size(), 1);
    QVERIFY(log.lines.first().endsWith(QStringLiteral("(\"(ERROR)\"/\"(ERROR)\")- ignored")));
}

void TestReader::reader_neverReadsAnExternalEntityOrDtd_data()
{
    QTest::addColumn<QByteArray>("content");
    // `%1` stands for the file holding the secret, `%2` for the DTD that would declare it.
    const QByteArray root = "<note><title>a&s;</title><text>&s;b</text></note>";
    QTest::newRow("external entity by absolute URL") << "<!DOCTYPE note [<!ENTITY s SYSTEM \"file://%1\">]>" + root;
    QTest::newRow("external entity by relative name") << "<!DOCTYPE note [<!ENTITY s SYSTEM \"secret.txt\">]>" + root;
    // The test replaces only %1 and %2, so the "% p" and "%p;" of the parameter entity reach the
    // parser as written.
    QTest::newRow("external parameter entity") << "<!DOCTYPE note [<!ENTITY % p SYSTEM \"file://%2\"> %p;]>" + root;
    // The entity is declared nowhere in the note itself, only in the DTD, so resolving it would
    // take a read of that file.
    QTest::newRow("external DTD") << "<!DOCTYPE note SYSTEM \"file://%2\">" + root;
}

// An entity that names a file outside the note (a real one, here) is left out: the note holds
// nothing of it, and is otherwise read as it stands.
void TestReader::reader_neverReadsAnExternalEntityOrDtd()
{
    QFETCH(QByteArray, content);
    const QString secret = m_dir->filePath(QStringLiteral("secret.txt"));
    const QString dtd = m_dir->filePath(QStringLiteral("secret.dtd"));
    // Both files really exist and can be read. Without them the checks below would pass even for a
    // reader that tried to open them.
    QVERIFY(writeFile(secret, "SECRET-CONTENT"));
    QVERIFY(writeFile(dtd, "<!ENTITY s \"SECRET-CONTENT\">"));
    // The paths go in as the bytes the file system uses, because the document is a byte array.
    content.replace("%1", QFile::encodeName(secret)).replace("%2", QFile::encodeName(dtd));
    const QMNote note = read(content);
    QVERIFY(!note.title().contains(QStringLiteral("SECRET")));
    QVERIFY(!note.note().contains("SECRET"));
    // The "a" before the reference may survive with the entity left out, or the document may be
    // refused; both are accepted, but no third result is.
    QVERIFY(note.title() == QStringLiteral("a") || note.title() == QStringLiteral("(ERROR)"));
}

void TestReader::reader_filesThatAreNotNotesGivePlaceholdersAndReason_data()
{
    addNonNoteRows();
}

// Whatever sits at a note's name, the load goes on at once and never tries to hold more than
// the ceiling: a listed item with placeholders and one line that says why.
void TestReader::reader_filesThatAreNotNotesGivePlaceholdersAndReason()
{
#ifdef Q_OS_UNIX
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    QString skip;
    // The helper creates what the row's kind asks for and returns its name. It fills `skip` where
    // this machine cannot make such a file, and an empty name without that is a failure.
    const QByteArray name = placeNonNote(m_dir->path(), kind, &skip);
    if (!skip.isEmpty()) {
        QSKIP(qPrintable(skip));
    }
    QVERIFY(!name.isEmpty());
    LogCapture log;
    const QMNote note = readNote(name);
    QCOMPARE(note.title(), QStringLiteral("(ERROR)"));
    QCOMPARE(note.note(), QByteArray("(ERROR)"));
    QCOMPARE(note.relativePath(), name);
    // arg() with both values at once fills the two places in one pass, so a percent sign in the
    // path cannot be taken for a place of its own. The reason brings its leading space and
    // brackets along, and is empty for a file that was read but is no XML.
    QCOMPARE(log.lines, QStringList{QStringLiteral("(ERROR) Item: %1 - could not get title or rawNote correctly "
                                                   "(\"(ERROR)\"/\"(ERROR)\")- ignored%2")
                                        .arg(m_dir->filePath(QString::fromUtf8(name)), reason)});
    // The same reason marks the note in the list, without the log line's brackets.
    QCOMPARE(note.textFailure(),
             reason.isEmpty() ? QStringLiteral("the file is not well-formed XML") : reason.mid(2).chopped(1));
    QVERIFY(note.isMarkedUnreadable());
#else
    QSKIP("named pipes, devices and sparse files are a Unix test");
#endif
}

void TestReader::reader_readsWholeFilesAcrossPieces_data()
{
    QTest::addColumn<qsizetype>("size");
    // One byte below, at and above 16 KiB, 256 KiB and 4 MiB, with 1 MiB between them: an error of
    // one at the end of a piece shows at one of the three.
    for (const qsizetype size :
         {16383, 16384, 16385, 262143, 262144, 262145, 1 << 20, (4 << 20) - 1, 4 << 20, (4 << 20) + 1}) {
        // The cast makes the argument fit %lld on platforms where qsizetype is another type than
        // long long.
        QTest::addRow("%lld bytes", qlonglong(size)) << size;
    }
}

// Notes of sizes around the pieces the reader takes them in (and the sizes up to which it reads
// a file in one piece and a thread keeps its parser) come out whole, byte for byte.
void TestReader::reader_readsWholeFilesAcrossPieces()
{
    QFETCH(qsizetype, size);
    // The note without text gives the size of the envelope, which is taken off so that the whole
    // file, not its text, has the size of the row.
    const QByteArray empty = tomboyNote("T", "");
    QByteArray text(size - empty.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        // The eight characters hold no markup and no carriage return, which an XML parser would
        // turn into a newline, so the text must come back unchanged.
        text[i] = "abc de\nf"[i % 8];
    }
    const QByteArray content = tomboyNote("T", text);
    QCOMPARE(content.size(), size);
    // The second round reads on the same thread again, so it meets whatever the first one left
    // behind, such as a parser that was kept.
    for (int round = 0; round < 2; ++round) {
        const QMNote note = read(content);
        QCOMPARE(note.title(), QStringLiteral("T"));
        QCOMPARE(note.note(), text);
    }
}

void TestReader::reader_unreadableFileGivesPlaceholders()
{
#ifdef Q_OS_UNIX
    const QString locked = m_dir->filePath(QStringLiteral("locked.note"));
    QVERIFY(writeFile(locked, tomboyNote("T", "x")));
    // Empty permissions take away every right, the owner's included.
    QVERIFY(QFile::setPermissions(locked, QFileDevice::Permissions()));
    // Opening the file directly shows whether permissions bind the user at all. If they do not,
    // this same test is run again as another user, found by its name in the string below, which
    // must change along with the slot.
    if (QFile(locked).open(QIODevice::ReadOnly)) {
        // File permissions do not bind root: the test runs as a user they bind.
        const std::optional<QString> failure = runAsNobody(QStringLiteral("reader_unreadableFileGivesPlaceholders"));
        QVERIFY2(!failure, qPrintable(failure.value_or(QString())));
        // The other run has done the checks; going on here would read the file and fail.
        return;
    }
    LogCapture log;
    const QMNote note = readNote("locked.note");
    QCOMPARE(note.title(), QStringLiteral("(ERROR)"));
    QCOMPARE(log.lines.size(), 1);
    QVERIFY(log.lines.first().endsWith(QStringLiteral(" (the file cannot be opened: Permission denied)")));
#else
    QSKIP("file permissions are a Unix test");
#endif
}

void TestReader::reader_logLineStaysOneLine_data()
{
    // The file name is a byte array because some rows hold bytes that no QString can carry. In
    // `expected`, %1 stands for the source folder, and the doubled backslashes are the escapes as
    // they appear in the log.
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("expected");
    QTest::newRow("newline and C1 control in the title")
        << QByteArray("n.note") << QByteArray("<note><title>a&#10;(ERROR) Item: forged&#13;&#x9B;2J</title></note>")
        << "(ERROR) Item: %1/n.note - could not get title or rawNote correctly "
           "(\"a\\n(ERROR) Item: forged\\r\\u009b2J\"/\"(ERROR)\")- ignored";
    QTest::newRow("newline and tab in the text")
        << QByteArray("n.note") << QByteArray("<note><text>a\nb\tc</text></note>")
        << "(ERROR) Item: %1/n.note - could not get title or rawNote correctly (\"(ERROR)\"/\"a\\nb\\tc\")- ignored";
    QTest::newRow("newline and escape sequence in the file name")
        << QByteArray("a\nb\x1b[2J.note") << QByteArray("no XML")
        << "(ERROR) Item: %1/a\\nb\\x1b[2J.note - could not get title or rawNote correctly "
           "(\"(ERROR)\"/\"(ERROR)\")- ignored";
    // The byte E9 alone is not valid UTF-8; it must appear as its value and not as a replacement
    // character, so that the file can still be identified.
    QTest::newRow("file name that is not UTF-8")
        << QByteArray("caf\xe9\x7f.note") << QByteArray("no XML")
        << "(ERROR) Item: %1/caf\\xe9\\x7f.note - could not get title or rawNote correctly "
           "(\"(ERROR)\"/\"(ERROR)\")- ignored";
    // Either character would make a terminal show the rest of the line in another order than it is
    // stored.
    QTest::newRow("right-to-left override and isolate in the title")
        << QByteArray("n.note") << QByteArray("<note><title>gpj.&#x202E;txt&#x2067;</title></note>")
        << "(ERROR) Item: %1/n.note - could not get title or rawNote correctly "
           "(\"gpj.\\u202etxt\\u2067\"/\"(ERROR)\")- ignored";
    // Escaping is limited to what disturbs the line: the two separators are written out, while the
    // direction mark U+200F and the Hebrew letter stay as they are.
    QTest::newRow("line separator in the text, marks kept")
        << QByteArray("n.note") << QByteArray("<note><text>a&#x2028;b&#x2029;&#x200F;\u05D0</text></note>")
        << QString::fromUtf8("(ERROR) Item: %1/n.note - could not get title or rawNote correctly "
                             "(\"(ERROR)\"/\"a\\u2028b\\u2029\u200F\u05D0\")- ignored");
    QTest::newRow("embedding in the file name")
        << QByteArray("a\u202Bb.note") << QByteArray("no XML")
        << "(ERROR) Item: %1/a\\u202bb.note - could not get title or rawNote correctly "
           "(\"(ERROR)\"/\"(ERROR)\")- ignored";
}

void TestReader::reader_logLineStaysOneLine()
{
#ifdef Q_OS_UNIX
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, content);
    QFETCH(QString, expected);
    // The guard runs on a failed check as well, so the oddly named files do not stay behind.
    const auto removeFixtures = qScopeGuard([this] { removeFixturesWithRm(); });
    // Only the folder passes through encodeName(); the name is added as raw bytes, since a QString
    // could not hold the one that is not UTF-8.
    QVERIFY(writeRawFile(QFile::encodeName(m_dir->path()) + '/' + name, content));
    LogCapture log;
    readNote(name);
    QCOMPARE(log.lines, QStringList{expected.arg(m_dir->path())});
    // The line equals the expected one by now, so this also tests the table: a row that expected a
    // raw control character would fail here.
    QVERIFY(!holdsControlCharacter(log.lines.first()));
#else
    QSKIP("file names of any bytes are a Unix test");
#endif
}

void TestReader::reader_logLineCutsTheTextShort_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("logged");
    QTest::addColumn<bool>("inTitle"); // the note's title rather than its text
    const QByteArray a200(200, 'a');
    // Both fields go through the same cases, so the limit has to hold for the title and for the
    // text alike.
    for (const bool inTitle : {false, true}) {
        const char *const field = inTitle ? "title" : "text";
        QTest::addRow("%s: 200 characters stay whole", field) << a200 << QString::fromLatin1(a200) << inTitle;
        // The ellipsis U+2026 comes in addition to the 200 characters and marks that something was
        // cut; the row above must not have it.
        QTest::addRow("%s: 201 are cut", field) << a200 + "b" << QString::fromLatin1(a200) + QChar(0x2026) << inTitle;
        // Each character takes two bytes, so a limit counted in bytes would stop after 100 of
        // them.
        QTest::addRow("%s: characters, not bytes, are counted", field)
            << QByteArray("é").repeated(201) << QStringLiteral("é").repeated(200) + QChar(0x2026) << inTitle;
        // Each character takes two units in a QString, so 200 of them are 400 units. A limit
        // counted in units would also stop after 100, and an odd one would split a pair.
        QTest::addRow("%s: a character past the BMP counts once", field)
            << QByteArray("📝").repeated(250) << QStringLiteral("📝").repeated(200) + QChar(0x2026) << inTitle;
        // Each newline becomes two characters in the log, so 400 of them come before the ellipsis.
        // Cutting after the escaping would leave only 100 newlines.
        QTest::addRow("%s: newlines are cut before they are written escaped", field)
            << QByteArray("\n").repeated(300) << QStringLiteral("\\n").repeated(200) + QChar(0x2026) << inTitle;
        QTest::addRow("%s: 10 MiB", field)
            << QByteArray(10 << 20, 'x') << QString(200, QLatin1Char('x')) + QChar(0x2026) << inTitle;
    }
}

// The line carries the note's title and text into the system log; only their start is written
// there.
void TestReader::reader_logLineCutsTheTextShort()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, logged);
    QFETCH(bool, inTitle);
    LogCapture log;
    // The note gets only one of the two elements; the missing one makes the reader log the line
    // that quotes the other.
    const QByteArray element = inTitle ? "title" : "text";
    const QMNote note = read("<note><" + element + '>' + text + "</" + element + "></note>");
    // The note itself keeps the whole value, 10 MiB included; only the log line is cut.
    if (inTitle) {
        QCOMPARE(note.title(), QString::fromUtf8(text));
    } else {
        QCOMPARE(note.note(), text);
    }
    QCOMPARE(log.lines.size(), 1);
    QCOMPARE(log.lines.first(),
             QStringLiteral("(ERROR) Item: %1 - could not get title or rawNote correctly (\"%2\"/\"%3\")- ignored")
                 .arg(m_dir->filePath(QStringLiteral("n.note")), inTitle ? logged : QStringLiteral("(ERROR)"),
                      inTitle ? QStringLiteral("(ERROR)") : logged));

    // A read for a listing keeps no text, and still quotes as much of it.
    using Text = QMNoteFileReader::Text;
    // This reads the file that read() left in the folder under the name n.note.
    const QMNoteFileReader::Note listed = QMNoteFileReader::read(m_dir->path(), "n.note", Text::LeftOut);
    QVERIFY(listed.text.isEmpty());
    // The two reads differ only in whether the text is kept, so equal lines show that the quote is
    // taken before the text is dropped.
    QCOMPARE(listed.logLine, QMNoteFileReader::read(m_dir->path(), "n.note", Text::Kept).logLine);
}
// The main function comes from this macro. The .moc file is included after the class because a
// class with Q_OBJECT in a .cpp file needs its generated code in the same unit.
QTEST_MAIN(TestReader)
#include "tst_reader.moc"
