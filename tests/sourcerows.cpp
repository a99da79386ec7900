// SPDX-License-Identifier: MIT
#include "sourcerows.h"

#include "notesupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

// Builds the test data for reading note files: whole files as bytes with the title and text
// expected of them, things at a note's name that are no ordinary note file, and source folders
// without notes. The row functions only declare columns and rows, so they have to run while a
// test's data is being made. The non-note rows carry just a kind string, which placeNonNote later
// turns into something on disk, so the two must agree on its spelling. UTF-16 files get their
// byte-order mark from the encoder, and rows that want none cut it off with mid(2).
QByteArray utf16(const QString &text, bool bigEndian)
{
    QByteArray bytes = bigEndian ? QByteArray("\xFE\xFF") : QByteArray("\xFF\xFE");
    // Each QChar is one UTF-16 unit, so a surrogate pair comes out as two units and a lone
    // surrogate is written as it stands. Ω (U+03A9) has high 03 and low A9: bytes 03 A9
    // big-endian, A9 03 little-endian.
    for (QChar c : text) {
        const char high = char(c.unicode() >> 8);
        const char low = char(c.unicode() & 0xFF);
        bytes.append(bigEndian ? high : low);
        bytes.append(bigEndian ? low : high);
    }
    return bytes;
}

void addReaderRows()
{
    // Rows stream their values in the order of these columns. A bare literal arrives as a QString,
    // which suits the title alone; content and text must be QByteArrays. Expected texts are UTF-8
    // whatever the file's own encoding.
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QByteArray>("text");

    // One marker in the types of both columns. Either field can carry it alone: a note without a
    // usable title may still give its text, and the other way round.
    const QString error = QStringLiteral("(ERROR)");
    const QByteArray errorText = "(ERROR)";
    QTest::newRow("plain note") << tomboyNote("Groceries", "Groceries\n\nMilk") << "Groceries"
                                << QByteArray("Groceries\n\nMilk");
    QTest::newRow("text before title") << QByteArray("<note><text>body</text><title>T</title></note>") << "T"
                                       << QByteArray("body");
    // The marks vanish and their text stays: the line end after the link comes out before e, the
    // one inside the first list item before f.
    QTest::newRow("nested marks keep their character data in order")
        << tomboyNote("T", "a <bold>b <italic>c</italic></bold> <link:internal>d</link:internal>\n"
                           "<list><list-item dir=\"ltr\">e\n</list-item><list-item dir=\"ltr\">f</list-item></list>")
        << "T" << QByteArray("a b c d\ne\nf");
    QTest::newRow("white space between marks is kept")
        << QByteArray("<note><title>T</title><text><bold>a</bold> <italic>b</italic>\n<bold>c</bold></text></note>")
        << "T" << QByteArray("a b\nc");
    QTest::newRow("empty title is a title")
        << QByteArray("<note><title></title><text>x</text></note>") << "" << QByteArray("x");
    QTest::newRow("entities and CDATA")
        << QByteArray("<note><title>A &amp; B &#x263A;</title><text>&lt;x&gt; <![CDATA[<raw> & ]]>&quot;</text></note>")
        << "A & B ☺" << QByteArray("<x> <raw> & \"");
    QTest::newRow("character references beyond the BMP")
        << QByteArray("<note><title>&#128221;&#x1F4DD;&#x0041;</title><text>&#x10FFFF;</text></note>") << "📝📝A"
        << QByteArray("\xF4\x8F\xBF\xBF");
    // Decoders also put U+FFFD in place of bad bytes, so one that is written out must not count as
    // a decoding error. The empty text element gives an empty text, not the error marker.
    QTest::newRow("reference to U+FFFD is a character")
        << QByteArray("<note><title>&#xFFFD;</title><text/></note>") << "\uFFFD" << QByteArray();
    // Entities nest: greeting holds who, whose character 246 is ö, so the title becomes "Hello "
    // plus "Wörld" plus the literal "!".
    QTest::newRow("internal entity expanded")
        << QByteArray("<!DOCTYPE note [<!ENTITY who \"W&#246;rld\"><!ENTITY greeting \"Hello &who;\">]>"
                      "<note><title>&greeting;!</title><text>&who;</text></note>")
        << "Hello Wörld!" << QByteArray("Wörld");
    QTest::newRow("comment and processing instruction inside the DOCTYPE are no nodes")
        << QByteArray("<!DOCTYPE note [<!-- c --><?pi x?>]><note><title>T</title><text>x</text></note>") << "T"
        << QByteArray("x");
    QTest::newRow("comments and processing instructions after the root or inside text")
        << QByteArray("<note><title>T</title><text>a<!-- c -->b<?pi x?>c</text></note><!-- end --><?pi?>") << "T"
        << QByteArray("abc");
    // The host ends in the reserved .invalid, so the DTD cannot be had; the note has to read
    // without it.
    QTest::newRow("external DTD named but not needed")
        << QByteArray("<!DOCTYPE note SYSTEM \"http://example.invalid/note.dtd\"><note><title>T</title><text>x</text>"
                      "</note>")
        << "T" << QByteArray("x");
    // The text adds up to a, line end, tab, nothing from the empty CDATA section and a space from
    // the second.
    QTest::newRow("white-space-only text and CDATA kept")
        << QByteArray("<note><title> </title><text><b>a</b>\n\t<![CDATA[]]><![CDATA[ ]]></text></note>") << " "
        << QByteArray("a\n\t ");
    QTest::newRow("US-ASCII declared")
        << QByteArray("<?xml version=\"1.0\" encoding=\"US-ASCII\"?><note><title>T &#xE9;</title><text>x</text></note>")
        << "T é" << QByteArray("x");
    QTest::newRow("references in CDATA stay as written")
        << QByteArray("<note><title>T</title><text><![CDATA[&#0;&amp;]]></text></note>") << "T"
        << QByteArray("&#0;&amp;");
    QTest::newRow("non-ASCII UTF-8") << tomboyNote("Überblick 日本語", "café\tnaïve 📝") << "Überblick 日本語"
                                     << QByteArray("café\tnaïve 📝");
    QTest::newRow("UTF-8 with byte-order mark") << "\xEF\xBB\xBF" + tomboyNote("Été", "ü") << "Été" << QByteArray("ü");
    QTest::newRow("UTF-16 little-endian")
        << utf16(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?><note><title>Ωmega</title>"
                                "<text>日本</text></note>"),
                 false)
        << "Ωmega" << QByteArray("日本");
    QTest::newRow("UTF-16 big-endian") << utf16(QStringLiteral("<note><title>Ωmega</title><text>x</text></note>"), true)
                                       << "Ωmega" << QByteArray("x");
    // Without the mark the file starts 3C 00, and the declaration that names UTF-16 is itself in
    // UTF-16, so the byte order has to come from those first bytes.
    QTest::newRow("UTF-16 little-endian without byte-order mark")
        << utf16(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?><note><title>Ωmega</title>"
                                "<text>x</text></note>"),
                 false)
               .mid(2)
        << "Ωmega" << QByteArray("x");
    // The first bytes, 00 3C, are the only sign of the encoding here.
    QTest::newRow("UTF-16 big-endian without byte-order mark or declaration")
        << utf16(QStringLiteral("<note><title>Ωmega</title><text>x</text></note>"), true).mid(2) << "Ωmega"
        << QByteArray("x");
    QTest::newRow("ISO-8859-1 declared")
        << QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><note><title>Caf\xE9</title>"
                      "<text>\xFC\xDF</text></note>")
        << "Café" << QByteArray("üß");
    QTest::newRow("DOCTYPE and white space around the root")
        << QByteArray("<?xml version=\"1.0\"?>\n<!DOCTYPE note>\n\n  <note><title>T</title><text>x</text></note>\n\n")
        << "T" << QByteArray("x");
    // CR LF becomes one line end and so does a lone CR, as XML requires of a parser.
    QTest::newRow("line ends are those of an XML parser")
        << QByteArray("<note><title>T</title><text>a\r\nb\rc</text></note>") << "T" << QByteArray("a\nb\nc");

    // A second title ahead of the text replaces the first and costs the note its text, whereas a
    // second text in the next row changes nothing.
    QTest::newRow("title, title, text: second title, no text")
        << QByteArray("<note><title>one</title><title>two</title><text>x</text></note>") << "two" << errorText;
    QTest::newRow("title, text, text: first text")
        << QByteArray("<note><title>T</title><text>first</text><text>second</text></note>") << "T"
        << QByteArray("first");
    QTest::newRow("mis-cased names") << QByteArray("<note><Title>T</Title><TEXT>x</TEXT></note>") << error << errorText;
    QTest::newRow("prefixed title") << QByteArray("<note xmlns:t=\"urn:t\"><t:title>T</t:title><text>x</text></note>")
                                    << error << QByteArray("x");
    // Only a title directly below the root counts. The text beside it is still found, so just one
    // field gets the marker.
    QTest::newRow("title nested too deep")
        << QByteArray("<note><meta><title>T</title></meta><text>x</text></note>") << error << QByteArray("x");
    // Both fields are lost although the file is well-formed. The rows above accept comments inside
    // the DOCTYPE, in the text and after the root, so only the place matters.
    QTest::newRow("comment before the root")
        << QByteArray("<!-- saved by hand --><note><title>T</title><text>x</text></note>") << error << errorText;
    QTest::newRow("processing instruction before the root")
        << QByteArray("<?style x?><note><title>T</title><text>x</text></note>") << error << errorText;
    QTest::newRow("missing text") << QByteArray("<note><title>T</title></note>") << "T" << errorText;
    QTest::newRow("empty root") << QByteArray("<note/>") << error << errorText;

    // From here on one fault anywhere costs both fields, even when title and text stood complete
    // before it, as with two top-level elements.
    QTest::newRow("malformed XML") << QByteArray("<note><title>T</tit><text>x</text></note>") << error << errorText;
    QTest::newRow("not XML") << QByteArray("\x12\xf8 nonsense ø\n") << error << errorText;
    QTest::newRow("empty file") << QByteArray() << error << errorText;
    QTest::newRow("two top-level elements")
        << QByteArray("<note><title>T</title><text>x</text></note><note/>") << error << errorText;
    QTest::newRow("invalid UTF-8 byte") << QByteArray("<note><title>T\xFF</title><text>x</text></note>") << error
                                        << errorText;
    // C0 AF spells U+002F, the slash, in two bytes, where UTF-8 allows only the one-byte form.
    QTest::newRow("overlong UTF-8 sequence")
        << QByteArray("<note><title>T</title><text>\xC0\xAF</text></note>") << error << errorText;
    // The length must be given: without it the constructor stops at the zero byte and the row
    // would test a file cut off after a. The 45 includes the zero byte and has to follow any
    // change to the literal.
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
    // The number is 2^32 + 65, so 32-bit arithmetic would wrap it to 65 and read the letter A.
    QTest::newRow("reference whose number exceeds 32 bits")
        << QByteArray("<note><title>T</title><text>&#4294967361;</text></note>") << error << errorText;
    QTest::newRow("unpaired surrogate in UTF-16")
        << utf16(QStringLiteral("<note><title>T") + QChar(0xD800) + QStringLiteral("</title><text>x</text></note>"),
                 false)
        << error << errorText;
}

void addNonNoteRows()
{
    // The reasons start with a space because they are compared as the tail of a log line; an empty
    // one means that nothing is added there.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("folder") << "folder"
                            << " (the file is a folder)";
    QTest::newRow("named pipe") << "fifo"
                                << " (the file is a named pipe)";
    QTest::newRow("link to /dev/zero") << "/dev/zero"
                                       << " (the file is a device)";
    // A regular file whose size the system gives as 0, and whose reading would never end; the
    // parser refuses its first bytes.
    QTest::newRow("link to /proc/self/pagemap") << "/proc/self/pagemap"
                                                << "";
    QTest::newRow("sparse 64 GiB file") << "sparse:68719476736"
                                        << " (the file is larger than 256 MiB (68719476736 bytes))";
    // 256 MiB is 268435456 bytes. This size is the smallest one refused, and the row with exactly
    // that number the largest one read, so together they pin the comparison.
    QTest::newRow("one byte past the ceiling") << "sparse:268435457"
                                               << " (the file is larger than 256 MiB (268435457 bytes))";
    // This is 2^63 - 1, the most a signed 64-bit size holds. Many file systems refuse it, and then
    // placeNonNote asks for a skip.
    QTest::newRow("largest size there is") << "sparse:9223372036854775807"
                                           << " (the file is larger than 256 MiB (9223372036854775807 bytes))";
    // Read, as all files up to the ceiling are; its zero bytes are no XML.
    QTest::newRow("exactly the ceiling") << "sparse:268435456"
                                         << "";
    // No branch of placeNonNote handles this kind, so it creates nothing and still returns the
    // name. Any new kind needs its own branch, or it behaves like this one.
    QTest::newRow("missing file") << "missing"
                                  << " (the file cannot be opened: No such file or directory)";
    QTest::newRow("dangling link") << "/nonexistent/target"
                                   << " (the file cannot be opened: No such file or directory)";
    QTest::newRow("missing folder") << "in-missing-folder"
                                    << " (its folder cannot be opened: No such file or directory)";
}

// There are three outcomes: a name when the thing is in place, an empty name with `skip` set where
// the system cannot have it, and an empty name with `skip` untouched when making it failed. `skip`
// is written only in the second case, so the caller should pass an empty string.
QByteArray placeNonNote(const QString &folder, const QString &kind, QString *skip)
{
#ifdef Q_OS_UNIX
    bool made = true;
    // The system calls below take the path as bytes in the file system's encoding, not as a
    // QString.
    const QByteArray path = QFile::encodeName(QDir(folder).filePath(QStringLiteral("x.note")));
    if (kind == QStringLiteral("folder")) {
        made = QDir(folder).mkdir(QStringLiteral("x.note"));
    } else if (kind == QStringLiteral("fifo")) {
        made = ::mkfifo(path.constData(), 0600) == 0;
    } else if (kind.startsWith(QLatin1Char('/'))) {
        // A link to an absent target would succeed and quietly test a dangling link instead. Only
        // the kinds below /nonexistent want that, so they pass this check.
        if (!QFileInfo::exists(kind) && !kind.startsWith(QStringLiteral("/nonexistent"))) {
            *skip = QStringLiteral("this system has no such file");
            return {};
        }
        made = ::symlink(QFile::encodeName(kind).constData(), path.constData()) == 0;
    } else if (kind.startsWith(QStringLiteral("sparse:"))) {
        made = writeFile(QDir(folder).filePath(QStringLiteral("x.note")), QByteArray());
        // Extending an empty file with truncate leaves a hole, so even 64 GiB takes next to no
        // disk space. mid(7) drops "sparse:", so "sparse:268435457" gives 268435457.
        if (made && ::truncate(path.constData(), off_t(kind.mid(7).toLongLong())) != 0) {
            *skip = QStringLiteral("the file system here takes no file of that size");
            return {};
        }
    } else if (kind == QStringLiteral("in-missing-folder")) {
        // The folder is deliberately not made, and writeFile is not used because it would make it.
        return "missing/x.note";
    }
    return made ? QByteArray("x.note") : QByteArray();

#else
    Q_UNUSED(folder);
    Q_UNUSED(kind);
    *skip = QStringLiteral("named pipes, devices and sparse files are a Unix test");
    return {};
#endif
}

void addEmptySourceRows()
{
    // Nothing is created here: "missing" has to stay absent from the test's folder, and "file" has
    // to be a file there before the row is used.
    QTest::addColumn<QString>("folder");
    QTest::newRow("empty folder") << QString();
    QTest::newRow("missing folder") << QStringLiteral("missing");
    QTest::newRow("a file in its place") << QStringLiteral("file");
}
