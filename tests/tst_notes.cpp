// SPDX-License-Identifier: MIT
// The note record, the note file reader and the scan of the source folder.
#include "QMAppDelegate.h"
#include "QMFileContents.h"
#include "QMImages.h"
#include "QMNote.h"
#include "QMNoteFileParser.h"
#include "testsupport.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace {

// Shared by setStatus_data(), for status 0 and the numbers that have no status of their own, and
// by reader(), where a freshly read note already carries this text.
const QString notSelectedText = QStringLiteral("Not selected: Item will be ignored on next export");

// A translator that knows exactly one text, for the translation fall-back.
class OneTextTranslator : public QTranslator
{
public:
    // Any other text gives a null QString, which Qt takes as "no translation here", so the lookup
    // goes on and ends at the source text. statusText_followsTranslation() needs both outcomes:
    // one status that is translated and one that falls back.
    QString translate(const char *, const char *sourceText, const char *, int) const override
    {
        return qstrcmp(sourceText, "Skipped: Item has been skipped") == 0 ? QStringLiteral("Übersprungen") : QString();
    }
    // A QTranslator with no translation file loaded counts as empty, and installTranslator()
    // reports failure for an empty one. This one answers from code, so it has to say that it is
    // not empty.
    bool isEmpty() const override { return false; }
};

// Encodes text as UTF-16 in the wanted byte order, behind a byte-order mark. It copies code units
// one by one, so "Ω" (U+03A9) becomes A9 03 in little-endian and 03 A9 in big-endian. An unpaired
// surrogate passes through unchanged, which the last row of reader_data() depends on; a real
// encoder would replace it.
QByteArray utf16(const QString &text, bool bigEndian)
{
    QByteArray bytes = bigEndian ? QByteArray("\xFE\xFF") : QByteArray("\xFF\xFE");
    for (QChar c : text) {
        const char high = char(c.unicode() >> 8);
        const char low = char(c.unicode() & 0xFF);
        bytes.append(bigEndian ? high : low);
        bytes.append(bigEndian ? low : high);
    }
    return bytes;
}

} // namespace

// Checks notes along three routes: a single file through read(), bytes handed straight to
// QMNoteFileParser::parse(), and a whole folder through scan(), which runs the load step of the
// application's delegate. QtTest calls init() and cleanup() around each test and each data row, so
// a row starts with an empty temporary folder and a new delegate pointed at it. A slot whose name
// ends in _data fills the table for the slot of the same name without that ending, and the test
// fetches the columns by name.
class TestNotes : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void newItem_hasNoStatusTextAndUnselectedImage();
    void setStatus_changesTextAtOnceAndImageOnlyOnUpdate();
    void setStatus_data();
    void setStatus();
    void statusText_followsTranslation();

    void reader_data();
    void reader();
    void reader_logsOneLineNamingFileTitleAndText();
    void reader_readsFilesWithAwkwardNamesAndInSubfolders();
    void reader_hostileDocumentsFinishQuicklyAndReadNothingElse_data();
    void reader_hostileDocumentsFinishQuicklyAndReadNothingElse();
    void reader_largeNote();
    void reader_pipesAndDevicesGivePlaceholdersWithoutHanging();
    void reader_utf8EdgeSequencesAnywhere_data();
    void reader_utf8EdgeSequencesAnywhere();
    void reader_utf8ShortSequencesAsQtJudgesThem();
    void fileContents_readsWholeFiles_data();
    void fileContents_readsWholeFiles();
    void fileContents_noneForFolderMissingOrUnreadableFile();

    void scan_findsNoteFilesAtAnyDepthInEnumerationOrder();
    void scan_missingOrEmptyFolderGivesEmptyList_data();
    void scan_missingOrEmptyFolderGivesEmptyList();
    void scan_skipsUnlistableSubfolder();
    void scan_secondLoadReplacesTheList();

private:
    QMNote read(const QByteArray &content, const QString &name = QStringLiteral("n.note"));
    std::vector<QMNote> scan();

    // Declared before the delegate, so that it is also destroyed after it if a test run ends
    // without cleanup().
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QMAppDelegate> m_delegate;
};

// Runs once, ahead of the first init(). Test mode sends the writable standard locations to test
// folders, so it has to be on before a delegate exists that might look one up.
void TestNotes::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
}

// The source directory set here is what gives relative names their meaning: read() writes below
// m_dir but hands only the relative name to the note reader. A failed QVERIFY returns at once and
// leaves m_delegate null.
void TestNotes::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_delegate = std::make_unique<QMAppDelegate>();
    // Tests drive the scan themselves; the deferred load this starts never runs.
    m_delegate->setSourceDirectory(QUrl::fromLocalFile(m_dir->path()));
}

// The delegate goes first, while the folder it points at still exists; resetting m_dir then
// deletes that folder with its contents.
void TestNotes::cleanup()
{
    m_delegate.reset();
    m_dir.reset();
}

// Writes the fixture and reads it back as a note. QVERIFY cannot be used here because it returns
// without a value, so a failed write only warns, and the caller's comparisons then fail on the
// resulting note. The name may contain subfolders, and a second call with the same name reads the
// new content.
QMNote TestNotes::read(const QByteArray &content, const QString &name)
{
    if (!writeFile(m_dir->filePath(name), content)) {
        qWarning("could not write the fixture");
    }
    return QMNote::noteFromFilename(name);
}

// Calls the step by name with a direct connection, so it runs in this thread and the list is
// complete when the call returns. If the name no longer matches an invokable method, the call
// gives false, a warning is logged and the list comes back as it was before.
std::vector<QMNote> TestNotes::scan()
{
    // The execute step of a load, without its second of delay; the result seen through the list.
    if (!QMetaObject::invokeMethod(m_delegate.get(), "executeLoadingItemsThread", Qt::DirectConnection)) {
        qWarning("no load step");
    }
    return m_delegate->arrayContent();
}

// A new note has the status "not selected" but no text for it; the text appears only once a status
// is set, even if it is the same one. Comparing cache keys shows that the note holds the very
// image that QMImages hands out, not just a similar one.
void TestNotes::newItem_hasNoStatusTextAndUnselectedImage()
{
    QMNote note;
    QCOMPARE(note.status(), QMNoteStatusNotSelected);
    QVERIFY(note.statusInfo().isEmpty());
    QVERIFY(!note.checked());
    QCOMPARE(note.statusImage().cacheKey(), QMImages::imageNamed(QStringLiteral("unselected.png")).cacheKey());
}

// The first statusImage() call fixes the image. A later setStatus() changes the text alone, and
// the image stays at "selected" until updateStatusImage() is called. Reading the image between the
// two setStatus() calls is therefore essential: without that read, the first one would follow the
// newer status.
void TestNotes::setStatus_changesTextAtOnceAndImageOnlyOnUpdate()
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

// Numbers 0 to 5 have a text and an image of their own. Any other number, here 7 and the largest
// one, is kept as the status but shown with the text and image of "not selected".
void TestNotes::setStatus_data()
{
    QTest::addColumn<QMNoteStatus>("status");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("image");
    QTest::newRow("not selected") << QMNoteStatus(0) << notSelectedText << "unselected.png";
    QTest::newRow("selected") << QMNoteStatus(1) << "Selected: Will be export on next export" << "selected.png";
    QTest::newRow("skipped") << QMNoteStatus(2) << "Skipped: Item has been skipped" << "skipped.png";
    QTest::newRow("success") << QMNoteStatus(3) << "Success: Item has been successfully exported" << "success.png";
    QTest::newRow("aborted") << QMNoteStatus(4) << "Abort: Export aborted by user" << "aborted.png";
    QTest::newRow("failed") << QMNoteStatus(5) << "Failed: Item could not be written" << "failed.png";
    QTest::newRow("unknown value") << QMNoteStatus(7) << notSelectedText << "unselected.png";
    // All bits set. Code that used the number as an index without a range check would reach far
    // outside its table.
    QTest::newRow("largest value") << ~QMNoteStatus(0) << notSelectedText << "unselected.png";
}

void TestNotes::setStatus()
{
    QFETCH(QMNoteStatus, status);
    QFETCH(QString, text);
    QFETCH(QString, image);
    QMNote note;
    note.setStatus(status); // before the image is first read: the first read follows the status
    QCOMPARE(note.status(), status);
    QCOMPARE(note.statusInfo(), text);
    // Without this check a misspelt image name could pass unnoticed: two null images have the same
    // cache key, so the comparison below would succeed.
    QVERIFY(!QMImages::imageNamed(image).isNull());
    QCOMPARE(note.statusImage().cacheKey(), QMImages::imageNamed(image).cacheKey());
}

// The translator is installed before both setStatus() and statusInfo(), so the test holds
// whichever of them does the lookup. It is removed at the end because it lives on the stack; if a
// comparison returns early, the translator's destructor takes it out of the application.
void TestNotes::statusText_followsTranslation()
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

// Each row gives the raw bytes of a file and the title and text expected from it. Two kinds of
// failure differ: in a well-formed document a missing title or text is replaced on its own by
// "(ERROR)", while a document that is malformed or badly encoded loses both, even if one of them
// came before the fault.
void TestNotes::reader_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QByteArray>("text");

    const QString error = QStringLiteral("(ERROR)");
    const QByteArray errorText = "(ERROR)";
    QTest::newRow("plain note") << tomboyNote("Groceries", "Groceries\n\nMilk") << "Groceries"
                                << QByteArray("Groceries\n\nMilk");
    QTest::newRow("text before title") << QByteArray("<note><text>body</text><title>T</title></note>") << "T"
                                       << QByteArray("body");
    // Tags vanish and their character data is joined in document order: "a ", "b ", "c", " ", "d",
    // a line end, "e" with its line end, and "f". The line breaks in the result come from the
    // character data, not from the list marks.
    QTest::newRow("nested marks keep their character data in order")
        << tomboyNote("T", "a <bold>b <italic>c</italic></bold> <link:internal>d</link:internal>\n"
                           "<list><list-item dir=\"ltr\">e\n</list-item><list-item dir=\"ltr\">f</list-item></list>")
        << "T" << QByteArray("a b c d\ne\nf");
    QTest::newRow("white space between marks is kept")
        << QByteArray("<note><title>T</title><text><bold>a</bold> <italic>b</italic>\n<bold>c</bold></text></note>")
        << "T" << QByteArray("a b\nc");
    // Present but empty differs from missing: the title is an empty string, not the placeholder,
    // and reader() expects no log line for it.
    QTest::newRow("empty title is a title") << QByteArray("<note><title></title><text>x</text></note>") << ""
                                            << QByteArray("x");
    QTest::newRow("entities and CDATA")
        << QByteArray("<note><title>A &amp; B &#x263A;</title><text>&lt;x&gt; <![CDATA[<raw> & ]]>&quot;</text></note>")
        << "A & B ☺" << QByteArray("<x> <raw> & \"");
    // Decimal 128221 and hexadecimal 1F4DD are the same character, which takes two code units in
    // the QString title. U+10FFFF is the highest character there is and becomes four bytes in the
    // UTF-8 text.
    QTest::newRow("character references beyond the BMP")
        << QByteArray("<note><title>&#128221;&#x1F4DD;&#x0041;</title><text>&#x10FFFF;</text></note>")
        << "📝📝A" << QByteArray("\xF4\x8F\xBF\xBF");
    // U+FFFD is also what decoders put in place of bad input. A reader that recognised errors by
    // finding it in the result would wrongly refuse this note.
    QTest::newRow("reference to U+FFFD is a character") << QByteArray("<note><title>&#xFFFD;</title><text/></note>")
                                                       << "\uFFFD" << QByteArray();
    // No digits, a letter among decimal digits, a capital X, an unknown name and a missing
    // semicolon: each leaves the ampersand as plain text instead of failing the document. The text
    // ends right after "&#", so the search for a reference must also stop at the end of the
    // element.
    QTest::newRow("what is no reference stays as written")
        << QByteArray("<note><title>&#; &#x; &#12a; &#X41; &foo; &amp &</title><text>&#</text></note>")
        << "&#; &#x; &#12a; &#X41; &foo; &amp &" << QByteArray("&#");
    // The same "&#0;" outside CDATA makes the whole file unreadable, as a row further down shows.
    // Here it is five ordinary characters.
    QTest::newRow("references in CDATA stay as written")
        << QByteArray("<note><title>T</title><text><![CDATA[&#0;&amp;]]></text></note>") << "T"
        << QByteArray("&#0;&amp;");
    QTest::newRow("non-ASCII UTF-8") << tomboyNote("Überblick 日本語", "café\tnaïve 📝") << "Überblick 日本語"
                                     << QByteArray("café\tnaïve 📝");
    QTest::newRow("UTF-8 with byte-order mark") << "\xEF\xBB\xBF" + tomboyNote("Été", "ü") << "Été"
                                                << QByteArray("ü");
    QTest::newRow("UTF-16 little-endian")
        << utf16(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?><note><title>Ωmega</title>"
                                "<text>日本</text></note>"),
                 false)
        << "Ωmega" << QByteArray("日本");
    QTest::newRow("UTF-16 big-endian")
        << utf16(QStringLiteral("<note><title>Ωmega</title><text>x</text></note>"), true) << "Ωmega" << QByteArray("x");
    // The text comes out as UTF-8 whatever the file used: the bytes FC DF are read as "üß" and
    // returned as C3 BC C3 9F.
    QTest::newRow("ISO-8859-1 declared")
        << QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><note><title>Caf\xE9</title>"
                      "<text>\xFC\xDF</text></note>")
        << "Café" << QByteArray("üß");
    QTest::newRow("DOCTYPE and white space around the root")
        << QByteArray("<?xml version=\"1.0\"?>\n<!DOCTYPE note>\n\n  <note><title>T</title><text>x</text></note>\n\n")
        << "T" << QByteArray("x");
    QTest::newRow("line ends are those of an XML parser")
        << QByteArray("<note><title>T</title><text>a\r\nb\rc</text></note>") << "T" << QByteArray("a\nb\nc");

    // This row and the next fit a reader that stops after taking two title or text elements. With
    // title, title, text the second title overwrites the first and the text is never reached; with
    // title, text, text it stops before the second text.
    QTest::newRow("title, title, text: second title, no text")
        << QByteArray("<note><title>one</title><title>two</title><text>x</text></note>") << "two" << errorText;
    QTest::newRow("title, text, text: first text")
        << QByteArray("<note><title>T</title><text>first</text><text>second</text></note>") << "T"
        << QByteArray("first");
    QTest::newRow("mis-cased names") << QByteArray("<note><Title>T</Title><TEXT>x</TEXT></note>") << error
                                     << errorText;
    // Names are compared with their prefix and case, and only direct children of the root count.
    // In this row and the next the text is still found, so only the title becomes a placeholder.
    QTest::newRow("prefixed title") << QByteArray("<note xmlns:t=\"urn:t\"><t:title>T</t:title><text>x</text></note>")
                                    << error << QByteArray("x");
    QTest::newRow("title nested too deep")
        << QByteArray("<note><meta><title>T</title></meta><text>x</text></note>") << error << QByteArray("x");
    // A comment or a processing instruction ahead of the root costs both values although the XML
    // is well formed, whereas the DOCTYPE and white space in an earlier row do not.
    QTest::newRow("comment before the root")
        << QByteArray("<!-- saved by hand --><note><title>T</title><text>x</text></note>") << error << errorText;
    QTest::newRow("processing instruction before the root")
        << QByteArray("<?style x?><note><title>T</title><text>x</text></note>") << error << errorText;
    QTest::newRow("missing text") << QByteArray("<note><title>T</title></note>") << "T" << errorText;
    QTest::newRow("empty root") << QByteArray("<note/>") << error << errorText;

    QTest::newRow("malformed XML") << QByteArray("<note><title>T</tit><text>x</text></note>") << error << errorText;
    QTest::newRow("not XML") << QByteArray("\x12\xf8 nonsense ø\n") << error << errorText;
    QTest::newRow("empty file") << QByteArray() << error << errorText;
    // The first element is complete and readable, yet nothing of it is kept: what follows the root
    // decides too, so the reader cannot hand out results before it has seen the end of the file.
    QTest::newRow("two top-level elements")
        << QByteArray("<note><title>T</title><text>x</text></note><note/>") << error << errorText;
    QTest::newRow("invalid UTF-8 byte") << QByteArray("<note><title>T\xFF</title><text>x</text></note>") << error
                                        << errorText;
    QTest::newRow("overlong UTF-8 sequence")
        << QByteArray("<note><title>T</title><text>\xC0\xAF</text></note>") << error << errorText;
    // The length is given because the literal contains a zero byte, and the constructor would
    // otherwise stop there. It counts 28 bytes up to and including "<text>", 3 for the content and
    // 14 for the two closing tags. Change it together with the literal.
    QTest::newRow("zero byte inside the text")
        << QByteArray("<note><title>T</title><text>a\0b</text></note>", 45) << error << errorText;
    // XML has no character of these numbers; taken as they stand they cut the title short at a
    // zero byte, or gave bytes that are not UTF-8, or wrapped around to another character.
    QTest::newRow("reference to U+0000") << QByteArray("<note><title>a&#0;b</title><text>x</text></note>") << error
                                         << errorText;
    QTest::newRow("reference to a surrogate")
        << QByteArray("<note><title>T</title><text>&#xD800;</text></note>") << error << errorText;
    QTest::newRow("reference past U+10FFFF")
        << QByteArray("<note><title>&#x110000;</title><text>x</text></note>") << error << errorText;
    // 4294967361 is 2^32 + 65, so a 32-bit counter would wrap to 65 and yield "A".
    QTest::newRow("reference whose number exceeds 32 bits")
        << QByteArray("<note><title>T</title><text>&#4294967361;</text></note>") << error << errorText;
    QTest::newRow("unpaired surrogate in UTF-16")
        << utf16(QStringLiteral("<note><title>T") + QChar(0xD800) + QStringLiteral("</title><text>x</text></note>"),
                 false)
        << error << errorText;
}

// The capture starts before the read so that it sees the reader's message. Whether a line is due
// is worked out from the expected values: one line per note, even when both title and text are
// missing. The returned text must be valid UTF-8 for any input, placeholders included.
void TestNotes::reader()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, title);
    QFETCH(QByteArray, text);

    LogCapture log;
    const QMNote note = read(content);
    QCOMPARE(note.title(), title);
    QCOMPARE(note.note(), text);
    QVERIFY(!note.checked());
    QCOMPARE(note.status(), QMNoteStatusNotSelected);
    QCOMPARE(note.statusInfo(), notSelectedText);
    QVERIFY(QByteArrayView(note.note()).isValidUtf8());
    const bool placeholder = title == QStringLiteral("(ERROR)") || text == "(ERROR)";
    QCOMPARE(log.lines.size(), placeholder ? 1 : 0);
}

// The percent signs in the file name and the title must reach the log untouched, so neither may be
// used as a format string. The second title is the one logged because of the title, title, text
// rule, and the file appears with its full path although it was read by a relative name.
void TestNotes::reader_logsOneLineNamingFileTitleAndText()
{
    LogCapture log;
    read("<note><title>one</title><title>50% off</title><text>x</text></note>", QStringLiteral("sale %d.note"));
    QCOMPARE(log.lines,
             QStringList{QStringLiteral("(ERROR) Item: %1 - could not get title or rawNote correctly "
                                        "(\"50% off\"/\"(ERROR)\")- ignored")
                             .arg(m_dir->filePath(QStringLiteral("sale %d.note")))});
}

// The title inside each file is the file's own name, which proves that the right file was opened.
// "#" and "%" would be cut off or decoded if a path were treated as a URL on the way.
void TestNotes::reader_readsFilesWithAwkwardNamesAndInSubfolders()
{
    LogCapture log;
    for (const QString &name : {QStringLiteral("with space.note"), QStringLiteral("hash#.note"),
                                QStringLiteral("100%.note"), QStringLiteral("Ünïcødé ☃.note"),
                                QStringLiteral("Backup/sub dir/deep.note")}) {
        const QMNote note = read(tomboyNote(name.toUtf8(), "x"), name);
        QCOMPARE(note.title(), name);
        QCOMPARE(note.relativePath(), name);
    }
    QCOMPARE(read(tomboyNote("t", "x"), QStringLiteral("Backup/sub dir/deep.note")).folder(),
             QStringLiteral("Backup/sub dir"));
    QVERIFY(log.lines.isEmpty());
}

// Each entity refers ten times to the one before it, so lol1 stands for 10 copies of "lol" and
// lol9 for 10^9, about 3 GB of text from a document of a few hundred bytes. The deep nesting row
// has 200000 open tags, enough to exhaust the stack of a reader that recursed once per tag.
void TestNotes::reader_hostileDocumentsFinishQuicklyAndReadNothingElse_data()
{
    QTest::addColumn<QByteArray>("content");
    QByteArray laughs = "<?xml version=\"1.0\"?>\n<!DOCTYPE note [\n <!ENTITY lol \"lol\">\n";
    for (int i = 1; i <= 9; ++i) {
        laughs += " <!ENTITY lol" + QByteArray::number(i) + " \"";
        for (int j = 0; j < 10; ++j) {
            laughs += "&lol" + (i == 1 ? QByteArray() : QByteArray::number(i - 1)) + ";";
        }
        laughs += "\">\n";
    }
    laughs += "]>\n<note><title>&lol9;</title><text>&lol9;</text></note>";
    QTest::newRow("entity expansion") << laughs;
    QTest::newRow("external entity")
        << QByteArray("<?xml version=\"1.0\"?><!DOCTYPE note [<!ENTITY secret SYSTEM \"file:///etc/passwd\">]>"
                      "<note><title>&secret;</title><text>&secret;</text></note>");
    QTest::newRow("deep nesting") << "<note><title>T</title><text>" + QByteArray("<b>").repeated(200000) + "x"
                                         + QByteArray("</b>").repeated(200000) + "</text></note>";
}

// The test accepts either a placeholder or unexpanded text, since both are no longer than the
// document. "root:" is how an entry of the Unix password file begins, so finding it would mean
// that the external entity had been followed.
void TestNotes::reader_hostileDocumentsFinishQuicklyAndReadNothingElse()
{
    QFETCH(QByteArray, content);
    QElapsedTimer clock;
    clock.start();
    const QMNote note = read(content);
    // Nothing is expanded: whatever the document asks for, the text stays about its own size.
    QVERIFY(note.note().size() <= content.size());
    QVERIFY(!note.note().contains("root:"));
    QVERIFY(!note.title().contains(QStringLiteral("root:")));
}

// Each line shrinks from 59 bytes to 42, as the two bold tags take 13 and "&amp;" becomes one
// character. The roughly 4.7 MB body must therefore give 3360000 bytes, which reveals lost or
// doubled pieces without comparing the whole text.
void TestNotes::reader_largeNote()
{
    const QByteArray body = QByteArray("A line of a long note, with <bold>marks</bold> &amp; more.\n").repeated(80000);
    const QMNote note = read(tomboyNote("Big", body));
    QCOMPARE(note.title(), QStringLiteral("Big"));
    QCOMPARE(note.note().size(), qsizetype(QByteArray("A line of a long note, with marks & more.\n").size() * 80000));
}

// The valid rows are the first and last characters of each encoded length and the neighbours of
// the surrogate range. The invalid ones lie just beyond those limits or are cut short. "surrogate
// pair" is U+1F4DD written as its two UTF-16 halves, D83D and DCDD, each in three bytes, which
// UTF-8 does not allow.
void TestNotes::reader_utf8EdgeSequencesAnywhere_data()
{
    QTest::addColumn<QByteArray>("sequence");
    QTest::addColumn<bool>("valid");

    QTest::newRow("U+007F") << QByteArray("\x7F") << true;
    QTest::newRow("U+0080") << QByteArray("\xC2\x80") << true;
    QTest::newRow("U+07FF") << QByteArray("\xDF\xBF") << true;
    QTest::newRow("U+0800") << QByteArray("\xE0\xA0\x80") << true;
    QTest::newRow("U+D7FF") << QByteArray("\xED\x9F\xBF") << true;
    QTest::newRow("U+E000") << QByteArray("\xEE\x80\x80") << true;
    QTest::newRow("U+FFFF") << QByteArray("\xEF\xBF\xBF") << true;
    QTest::newRow("U+10000") << QByteArray("\xF0\x90\x80\x80") << true;
    QTest::newRow("U+10FFFF") << QByteArray("\xF4\x8F\xBF\xBF") << true;
    QTest::newRow("mixed run") << QByteArray("a\xC3\xA9\xE6\x97\xA5\xF0\x9F\x93\x9D\xC3\xBC") << true;

    QTest::newRow("lone continuation byte") << QByteArray("\x80") << false;
    QTest::newRow("last continuation byte") << QByteArray("\xBF") << false;
    QTest::newRow("overlong U+0000") << QByteArray("\xC0\x80") << false;
    QTest::newRow("overlong U+007F") << QByteArray("\xC1\xBF") << false;
    QTest::newRow("overlong U+07FF") << QByteArray("\xE0\x9F\xBF") << false;
    QTest::newRow("overlong U+FFFF") << QByteArray("\xF0\x8F\xBF\xBF") << false;
    QTest::newRow("surrogate U+D800") << QByteArray("\xED\xA0\x80") << false;
    QTest::newRow("surrogate U+DFFF") << QByteArray("\xED\xBF\xBF") << false;
    QTest::newRow("surrogate pair") << QByteArray("\xED\xA0\xBD\xED\xB3\x9D") << false;
    QTest::newRow("U+110000") << QByteArray("\xF4\x90\x80\x80") << false;
    QTest::newRow("lead byte F5") << QByteArray("\xF5\x80\x80\x80") << false;
    QTest::newRow("five-byte form") << QByteArray("\xF8\x88\x80\x80\x80") << false;
    QTest::newRow("byte FE") << QByteArray("\xFE") << false;
    QTest::newRow("byte FF") << QByteArray("\xFF") << false;
    QTest::newRow("2-byte form cut short") << QByteArray("\xC3") << false;
    QTest::newRow("3-byte form cut after 1") << QByteArray("\xE2") << false;
    QTest::newRow("3-byte form cut after 2") << QByteArray("\xE2\x82") << false;
    QTest::newRow("4-byte form cut after 3") << QByteArray("\xF0\x9F\x93") << false;
    QTest::newRow("continuation replaced by ASCII") << QByteArray("\xE2\x28\xA1") << false;
    QTest::newRow("one continuation too many") << QByteArray("\xC3\xA9\xA9") << false;
}

// Wherever the sequence lies in the file (across every 16-, 32- and 64-byte block boundary, in
// the text, the title or outside the root), a bad one makes the whole file unreadable.
void TestNotes::reader_utf8EdgeSequencesAnywhere()
{
    QFETCH(QByteArray, sequence);
    QFETCH(bool, valid);
    // Checks the table itself against Qt first, so that a wrong row is not mistaken for a fault of
    // the parser.
    QCOMPARE(QByteArrayView(sequence).isValidUtf8(), valid);

    // The markup before the text has a fixed length, so 72 consecutive offsets bring the sequence
    // to each position within a 64-byte block at least once, and so within the smaller blocks too.
    for (int offset = 0; offset < 72; ++offset) {
        const QByteArray padding(offset, 'a');
        const QByteArray text = padding + sequence + padding;
        const QMNoteFileParser::Content inText = QMNoteFileParser::parse(tomboyNote("T", text));
        QVERIFY2(inText.text.has_value() == valid, qPrintable(QStringLiteral("offset %1").arg(offset)));
        QVERIFY(inText.title.has_value() == valid);
        if (valid) {
            QCOMPARE(*inText.text, text);
        }
        // Places the sequence in a comment after the root, where no title or text is taken from.
        // An invalid byte there still has to lose the text.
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
// later bytes, are read exactly when Qt's own validator accepts them.
void TestNotes::reader_utf8ShortSequencesAsQtJudgesThem()
{
    QList<QByteArray> sequences;
    const auto bytes = [](std::initializer_list<int> values) {
        QByteArray sequence;
        for (const int value : values) {
            sequence.append(char(value));
        }
        return sequence;
    };
    // 128 lead bytes with 252 second bytes give 32256 sequences. Leads from 80 to BF are included,
    // so continuation bytes at the start are covered as well.
    for (int lead = 0x80; lead <= 0xFF; ++lead) {
        for (int second = 0; second <= 0xFF; ++second) {
            // Bytes that are markup, or not allowed in a note at all, whatever their encoding.
            if (second != '<' && second != '&' && second != '\0' && second != '\r') {
                sequences.append(bytes({lead, second}));
            }
        }
    }
    // The values sit on both sides of each limit: 80 to BF for continuation bytes in general, from
    // A0 after E0, up to 9F after ED, from 90 after F0 and up to 8F after F4. As 7F is plain
    // ASCII, a 4-byte entry can also be a valid 3-byte character followed by it.
    const int edges[] = {0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0};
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
        // Pads so that the sequence starts "before" bytes ahead of a multiple of 64. With
        // textStart 100 and before 3 the sum is 64 - 36 - 3 + 64 = 89, which leaves 25, and 100 +
        // 25 = 125 is three short of 128. The added 64 keeps the value from going negative, as it
        // would for a remainder of 63.
        const QByteArray padding((64 - textStart % 64 - before + 64) % 64, 'a');
        for (const QByteArray &sequence : std::as_const(sequences)) {
            const bool valid = QByteArrayView(sequence).isValidUtf8();
            // One loop instead of data rows, because there are about 152000 combinations; the
            // failure message therefore has to name the bytes and the position itself.
            if (QMNoteFileParser::parse(tomboyNote("T", padding + sequence)).text.has_value() != valid) {
                QFAIL(qPrintable(QStringLiteral("sequence %1, %2 before the boundary")
                                     .arg(QString::fromLatin1(sequence.toHex(' '))).arg(before)));
            }
        }
    }
}

// Sizes one below, at and one above 16 KiB, and 1 MiB. The pattern repeats after 251 bytes, which
// does not divide a power of two, so a block that is lost, doubled or swapped changes the content:
// byte 0 is 0, while byte 16384 is 232.
void TestNotes::fileContents_readsWholeFiles_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("one byte") << QByteArray("x");
    for (const qsizetype size : {16383, 16384, 16385, 1 << 20}) {
        QByteArray content(size, Qt::Uninitialized);
        for (qsizetype i = 0; i < size; ++i) {
            content[i] = char(i * 7 % 251);
        }
        QTest::addRow("%lld bytes", qlonglong(size)) << content;
    }
}

// An empty file must give a value that holds no bytes. Only a failed read gives no value at all,
// so callers can tell the two apart.
void TestNotes::fileContents_readsWholeFiles()
{
    QFETCH(QByteArray, content);
    const QString path = m_dir->filePath(QStringLiteral("f.note"));
    QVERIFY(writeFile(path, content));
    const std::optional<QByteArray> read = QMFileContents::read(path);
    QVERIFY(read.has_value());
    QCOMPARE(*read, content);
}

// A folder counts as unreadable even though it exists and its name ends like a note's. The
// permission check comes last because its QSKIP ends the test, and the checks before it have then
// already run.
void TestNotes::fileContents_noneForFolderMissingOrUnreadableFile()
{
    QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("folder.note")));
    QVERIFY(!QMFileContents::read(m_dir->filePath(QStringLiteral("folder.note"))));
    QVERIFY(!QMFileContents::read(m_dir->filePath(QStringLiteral("missing.note"))));
#ifdef Q_OS_LINUX
    // A file whose size the system reports as 0 is read to its end all the same.
    QFile status(QStringLiteral("/proc/self/status"));
    QVERIFY(status.open(QIODevice::ReadOnly));
    const std::optional<QByteArray> unsized = QMFileContents::read(status.fileName());
    QVERIFY(unsized.has_value());
    QVERIFY(unsized->startsWith("Name:"));
    // Only the line counts are compared, since values in this file can change between the two
    // reads.
    QCOMPARE(unsized->count('\n'), status.readAll().count('\n'));
#endif
#ifdef Q_OS_UNIX
    const QString locked = m_dir->filePath(QStringLiteral("locked.note"));
    QVERIFY(writeFile(locked, "x"));
    QVERIFY(QFile::setPermissions(locked, QFileDevice::Permissions()));
    // Probes whether taking the permissions away had an effect; a user such as root can open the
    // file regardless, and the check below would then fail for no fault of the reader.
    if (QFile(locked).open(QIODevice::ReadOnly)) {
        QSKIP("running with rights that ignore file permissions");
    }
    QVERIFY(!QMFileContents::read(locked));
#endif
}

// Opening a pipe for reading normally blocks until a writer appears, and reading /dev/zero never
// reaches an end, so the reader has to turn both away without waiting. The notes are read directly
// rather than through read(), which would first try to write a fixture into them.
void TestNotes::reader_pipesAndDevicesGivePlaceholdersWithoutHanging()
{
#ifdef Q_OS_UNIX
    // A named pipe nobody writes to, and a device that never ends.
    QVERIFY(::mkfifo(QFile::encodeName(m_dir->filePath(QStringLiteral("pipe.note"))).constData(), 0600) == 0);
    QVERIFY(QFile::link(QStringLiteral("/dev/zero"), m_dir->filePath(QStringLiteral("zero.note"))));
    LogCapture log;
    for (const QString &name : {QStringLiteral("pipe.note"), QStringLiteral("zero.note")}) {
        const QMNote note = QMNote::noteFromFilename(name);
        QCOMPARE(note.title(), QStringLiteral("(ERROR)"));
        QCOMPARE(note.note(), QByteArray("(ERROR)"));
    }
    QCOMPARE(log.lines.size(), 2);
#else
    QSKIP("named pipes and /dev/zero are a Unix test");
#endif
}

// The fixture sets the rules for what is listed: hidden folders are searched, the ending is
// matched by case, a bare ".note" is left out, and a folder named like a note is listed although
// it cannot be read. The link to "sub" would make c and d appear twice if it were followed.
void TestNotes::scan_findsNoteFilesAtAnyDepthInEnumerationOrder()
{
    LogCapture log;
    QVERIFY(writeFile(m_dir->filePath(QStringLiteral("a.note")), tomboyNote("A", "a")));
    QVERIFY(writeFile(m_dir->filePath(QStringLiteral("b.txt")), "not a note"));
    QVERIFY(writeFile(m_dir->filePath(QStringLiteral("sub/c.note")), tomboyNote("C", "c")));
    QVERIFY(writeFile(m_dir->filePath(QStringLiteral("sub/deeper/still/d.note")), tomboyNote("D", "d")));
    QVERIFY(writeFile(m_dir->filePath(QStringLiteral(".hidden/e.note")), tomboyNote("E", "e")));
    QVERIFY(writeFile(m_dir->filePath(QStringLiteral("CAPS.NOTE")), tomboyNote("no", "no")));
    QVERIFY(writeFile(m_dir->filePath(QStringLiteral("x.note.bak")), tomboyNote("no", "no")));
    QVERIFY(writeFile(m_dir->filePath(QStringLiteral(".note")), tomboyNote("no", "no")));
    QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("folder.note")));
    QVERIFY(QFile::link(m_dir->filePath(QStringLiteral("sub")), m_dir->filePath(QStringLiteral("link"))));

    // The order the file system lists each folder in, a folder's contents right after its entry.
    QStringList expected;
    // Builds the expected order by walking the folders independently, since the order of the file
    // system is not sorted and may differ between machines. It is a std::function because the
    // lambda calls itself. The iterator covers one folder at a time, and the recursion inserts a
    // subfolder's contents directly after its entry.
    const std::function<void(const QString &)> walk = [&](const QString &prefix) {
        QDirIterator it(m_dir->filePath(prefix), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        while (it.hasNext()) {
            it.next();
            const QString entry = prefix.isEmpty() ? it.fileName() : prefix + QLatin1Char('/') + it.fileName();
            if (entry.endsWith(QStringLiteral(".note")) && it.fileName() != QStringLiteral(".note")) {
                expected.append(entry);
            }
            if (it.fileInfo().isDir() && !it.fileInfo().isSymLink()) {
                walk(entry);
            }
        }
    };
    walk(QString());

    // The spy is attached after init() and just before the scan, so only signals of this load are
    // counted.
    QSignalSpy progress(m_delegate.get(), &QMAppDelegate::curProgressChanged);
    const std::vector<QMNote> items = scan();
    QStringList found;
    for (const QMNote &note : items) {
        found.append(note.relativePath());
    }
    QCOMPARE(found, expected);
    QCOMPARE(found.size(), 5); // a, c, d, e and the folder
    QCOMPARE(m_delegate->maxProgress(), 5.0);
    QCOMPARE(m_delegate->curProgress(), 5.0);
    QCOMPARE(progress.size(), 1 + 5); // the scan's start and one per note
    // The single line is for the folder posing as a note: it stays in the list with placeholders,
    // while the four real notes log nothing.
    QCOMPARE(log.lines.size(), 1);
    QVERIFY(log.lines.first().contains(QStringLiteral("folder.note")));
    QVERIFY(m_delegate->tableViewEnabled());
}

// The first row's empty name resolves to the temporary folder itself. It then holds only the file
// named "file", so it is empty of notes rather than of files.
void TestNotes::scan_missingOrEmptyFolderGivesEmptyList_data()
{
    QTest::addColumn<QString>("folder");
    QTest::newRow("empty folder") << QString();
    QTest::newRow("missing folder") << QStringLiteral("missing");
    QTest::newRow("a file in its place") << QStringLiteral("file");
}

// Replaces the source directory that init() set. The table must be enabled again after the load
// even though there is nothing to show.
void TestNotes::scan_missingOrEmptyFolderGivesEmptyList()
{
    QFETCH(QString, folder);
    QVERIFY(writeFile(m_dir->filePath(QStringLiteral("file")), "x"));
    m_delegate->setSourceDirectory(QUrl::fromLocalFile(m_dir->filePath(folder)));
    QVERIFY(scan().empty());
    QCOMPARE(m_delegate->maxProgress(), 0.0);
    QVERIFY(m_delegate->tableViewEnabled());
}

// The locked folder must not end the scan: the note in "b" is still found. Listing the folder
// first tells whether the lock works at all, as it does not for a user such as root.
void TestNotes::scan_skipsUnlistableSubfolder()
{
#ifdef Q_OS_UNIX
    QVERIFY(writeFile(m_dir->filePath(QStringLiteral("a/locked/hidden.note")), tomboyNote("H", "h")));
    QVERIFY(writeFile(m_dir->filePath(QStringLiteral("b/seen.note")), tomboyNote("S", "s")));
    const QString locked = m_dir->filePath(QStringLiteral("a/locked"));
    QVERIFY(QFile::setPermissions(locked, QFileDevice::Permissions()));
    if (QDir(locked).entryList(QDir::Files).size() == 1) {
        QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QSKIP("running with rights that ignore folder permissions");
    }
    const std::vector<QMNote> items = scan();
    // Restored before the comparisons, because a failing one returns at once and the temporary
    // folder could then not be deleted completely.
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QCOMPARE(items.size(), std::size_t(1));
    QCOMPARE(items.front().title(), QStringLiteral("S"));
#else
    QSKIP("folder permissions are a Unix test");
#endif
}

// The first note is ticked and given a status between the two loads. Afterwards there are two
// notes, not three, and neither carries that state, so a load builds its notes afresh instead of
// adding to the old list or merging with it.
void TestNotes::scan_secondLoadReplacesTheList()
{
    QVERIFY(writeFile(m_dir->filePath(QStringLiteral("a.note")), tomboyNote("A", "a")));
    scan();
    m_delegate->bindingArray().objectAtIndex(0).setChecked(true);
    m_delegate->setStatusForRowIdx(0, QMNoteStatusSuccess);
    QVERIFY(writeFile(m_dir->filePath(QStringLiteral("b.note")), tomboyNote("B", "b")));
    const std::vector<QMNote> items = scan();
    QCOMPARE(items.size(), std::size_t(2));
    for (const QMNote &note : items) {
        QVERIFY(!note.checked());
        QCOMPARE(note.status(), QMNoteStatusNotSelected);
    }
}

QTEST_MAIN(TestNotes)
#include "tst_notes.moc"
