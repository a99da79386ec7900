// SPDX-License-Identifier: MIT
// The plain XML scanner beside expat: each rule of the plain part it reads, and each way out of
// it, well-formed or not. Where the scanner takes a document, expat must give the same events;
// the note parser must give the same note whichever way the bytes come.
#include "QMNoteFileParser.h"
#include "notesupport.h"
#include "xmlcomparison.h"

#include <QTest>

// Feeds a table of XML documents to a scanner and to expat, then to the note parser, and checks
// that they agree. Each row holds a document and two verdicts, whether the scanner takes it and
// whether expat finds it well-formed; small builders above the table make the longer documents.
// The test function runs once per row: it checks both verdicts, compares the two event texts where
// the scanner took the document, then parses the same bytes whole and in pieces. No row is taken
// yet not well-formed, so a document the scanner takes has expat's events to be compared with.
class TestPlainXml : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test finds this by name: the `_data` suffix ties the table to the slot below, so both
    // must be renamed together.
    void scannerAgreesWithExpat_data();
    void scannerAgreesWithExpat();
};

namespace {

// A note as Tomboy writes it, around the given text.
QByteArray note(const QByteArray &text, const QByteArray &declaration = R"(<?xml version="1.0" encoding="utf-8"?>)")
{
    // An empty `declaration` leaves the line feed in front of `<note`, which is allowed as white
    // space before the root. Anything put before the result, such as a byte-order mark, lands
    // directly in front of the declaration. `text` goes in unescaped, so callers can pass markup,
    // references or broken bytes.
    return declaration
         + "\n<note version=\"0.3\" xmlns:link=\"http://beatniksoftware.com/tomboy/link\" "
           "xmlns=\"http://beatniksoftware.com/tomboy\">\n  <title>Title</title>\n  <text "
           "xml:space=\"preserve\"><note-content version=\"0.1\">Title\n\n"
         + text
         + "</note-content></text>\n  <last-change-date>2013-02-11T21:03:07.1234567+01:00</last-change-date>\n"
           "  <tags>\n    <tag>system:notebook:Work</tag>\n  </tags>\n</note>\n";
}

QByteArray nested(int depth)
{
    // The root counts as a level: `nested(2)` is `<a><a>x</a></a>`. The single `x` is the only one
    // in the document, which lets a row swap it for something else with `replace`.
    return QByteArray("<a>").repeated(depth) + "x" + QByteArray("</a>").repeated(depth);
}

// Character data of runs of every length up to two blocks of sixteen bytes, each ended by `stop`.
QByteArray runsEndedBy(const QByteArray &stop)
{
    QByteArray text;
    // Starts at 0, so the first `stop` has no run before it, and ends at 33, one byte past two
    // full blocks. The stop thus falls on each position of a block, and on both sides of the block
    // edges at 16 and 32.
    for (int length = 0; length <= 33; ++length) {
        text += QByteArray(length, 'x') + stop;
    }
    return text;
}

// Characters of one to four bytes across the blocks of a long run, then `end` after it.
QByteArray longRun(const QByteArray &end = {})
{
    // One copy is 24 bytes: 13 letters, tab, line feed, then characters of 2, 3 and 4 bytes. As 24
    // is a block and a half, successive copies sit half a block apart. Counted from the start of
    // the run, the two-byte character of the first copy is bytes 15 and 16, so it straddles a
    // block edge. Nine copies make 216 bytes, and `end` follows a complete character.
    return "<a>" + QByteArray("abcdefghijklm\t\n\xC3\xA9\xE6\x97\xA5\xF0\x9F\x8E\x89").repeated(9) + end + "</a>";
}

QByteArray attributes(int count)
{
    // The number keeps the names distinct, since a repeated name would make the tag ill-formed:
    // `attributes(2)` gives `<a a0="v" a1="v"/>`.
    QByteArray tag = "<a";
    for (int i = 0; i < count; ++i) {
        tag += " a" + QByteArray::number(i) + "=\"v\"";
    }
    return tag + "/>";
}

} // namespace

void TestPlainXml::scannerAgreesWithExpat_data()
{
    // Each row must stream its values in the order of these columns and with exactly these types,
    // which is why literals are wrapped in `QByteArray`.
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<bool>("taken"); // by the scanner
    QTest::addColumn<bool>("wellFormed"); // by expat

    // The plain part, taken.
    QTest::newRow("empty root") << QByteArray("<a/>") << true << true;
    QTest::newRow("note as Tomboy writes it")
        << note("Some <bold>text</bold>\n<list><list-item dir=\"ltr\">one</list-item></list>") << true << true;
    // The replacement puts a second tag inside the existing `tags` element and a creation date
    // after it, so one document covers both on top of the nested marks.
    QTest::newRow("note with marks, nested lists, links, template tag and dates")
        << note("<bold>b <italic>bi</italic></bold><size:large>L</size:large><strikeout>s</strikeout>\n"
                "<list><list-item dir=\"ltr\">one\n<list><list-item dir=\"ltr\">deep</list-item></list></list-item>"
                "<list-item dir=\"ltr\"></list-item></list>\n"
                "<link:internal>Other</link:internal> <link:url>http://a.example/</link:url><link:url>x</link:url> "
                "<link:bugzilla uri=\"http://bugs.example/1\">#1</link:bugzilla> <link:broken>Gone</link:broken>")
               .replace("</tags>",
                        "<tag>system:template</tag></tags><create-date>2012-01-01T08:00:00.0000000+01:00</create-date>")
        << true << true;
    QTest::newRow("byte-order mark") << "\xEF\xBB\xBF" + note("x") << true << true;
    QTest::newRow("byte-order mark, no declaration") << QByteArray("\xEF\xBB\xBF<a>x</a>") << true << true;
    QTest::newRow("no declaration") << note("x", "") << true << true;
    QTest::newRow("declaration in single quotes, spaced, standalone")
        << note("x", "<?xml version = '1.0'  encoding='UTF-8' standalone=\"no\" ?>") << true << true;
    QTest::newRow("declaration, version only") << QByteArray("<?xml version=\"1.0\"?><a/>") << true << true;
    QTest::newRow("declaration, standalone without encoding")
        << QByteArray("<?xml version=\"1.0\" standalone='yes'?><a/>") << true << true;
    QTest::newRow("white space around the root") << QByteArray(" \t\r\n<a>x</a>\r\n \t") << true << true;
    QTest::newRow("attributes in both quotes, any order kept")
        << QByteArray("<a z='1' b=\"'\" c='\"' d = \"x>y]]>\" e=\"Grüße 日本 🎉\"/>") << true << true;
    QTest::newRow("empty attribute value") << QByteArray("<a b=''/>") << true << true;
    // No prefix is declared here, and `:x` and `x:` are not valid qualified names. The row holds
    // only while both readers treat the colon as an ordinary name character and do no namespace
    // processing.
    QTest::newRow("names of letters, digits, '_', ':', '-', '.'")
        << QByteArray("<_a:b.c-1><link:internal>x</link:internal><:x/><x:/></_a:b.c-1>") << true << true;
    QTest::newRow("end tag with white space") << QByteArray("<a>x</a \r\n\t>") << true << true;
    QTest::newRow("predefined entities") << note("&lt;&gt;&amp;&apos;&quot;") << true << true;
    // `&#0000068;` has seven digits, the longest the table expects the scanner to take; the same
    // form with eight digits is further down, left to expat. The values reach up to U+10FFFF, the
    // last code point.
    QTest::newRow("character references")
        << QByteArray("<a>&#65;&#x42;&#x0043;&#0000068;&#x1F600;&#x10FFFF;&#xfffd;</a>") << true << true;
    // A carriage return written as a reference stays one, whereas a literal one is turned into a
    // line feed as in the next row.
    QTest::newRow("references to tab, CR and LF") << QByteArray("<a>&#9;&#13;&#xA;&#xd;</a>") << true << true;
    // XML reads CR LF as one line feed and a lone CR as another, so the text becomes `one`, `two`
    // and `three`, each followed by a line feed, and two line feeds after `<b/>`: one for the lone
    // CR, one for the pair.
    QTest::newRow("CR LF, lone CR, CR at the end of a run")
        << QByteArray("<a>one\r\ntwo\rthree\r<b/>\r\r\n</a>") << true << true;
    // The last character is U+10FFFF, the highest valid one; the row for `F4 90 80 80` below is
    // the next value up and must be refused.
    QTest::newRow("UTF-8 of two, three and four bytes")
        << note("é ŋ € 日本語 \xEF\xBF\xBD 🎉 \xF4\x8F\xBF\xBF") << true << true;
    QTest::newRow("C1 controls and DEL") << QByteArray("<a>\x7F\xC2\x80\xC2\x85\xC2\x9F</a>") << true << true;
    // These are U+FDD0 and U+1FFFE, which XML allows although Unicode calls them noncharacters.
    QTest::newRow("noncharacters other than U+FFFE and U+FFFF")
        << QByteArray("<a>\xEF\xB7\x90\xF0\x9F\xBF\xBE</a>") << true << true;
    QTest::newRow("']' and ']]' without '>'") << QByteArray("<a>]] ]>] ]]</a>") << true << true;
    // `<!---->` is an empty comment. In `<!--->-->` the first `>` is content, because the opening
    // dashes cannot also serve as the closing ones.
    QTest::newRow("comments inside the root")
        << QByteArray("<a>x<!-- one\r\ntwo - three -->y<!----><!--->--></a>") << true << true;
    QTest::newRow("256 levels") << nested(256) << true << true;
    QTest::newRow("32 attributes") << attributes(32) << true << true;
    // The innermost `<e/>` sits inside 256 open elements and is still taken, while 257 elements
    // with separate end tags are not: an empty element does not use up a level.
    QTest::newRow("empty element inside 256 levels") << nested(256).replace("x", "<e/>") << true << true;
    QTest::newRow("long runs with multi-byte characters") << longRun() << true << true;
    QTest::newRow("runs of every length ended by markup, references, ']' and CR")
        << "<a>" + runsEndedBy("<b/>") + runsEndedBy("&amp;") + runsEndedBy("]") + runsEndedBy("\r\n") + "</a>" << true
        << true;
    // The outer name has to be matched again in full after an inner element with a long name of
    // its own has been opened and closed.
    QTest::newRow("long names and values, nested")
        << "<" + QByteArray(2000, 'n') + " v='" + QByteArray(2000, 'v') + "'><" + QByteArray(1500, 'm') + " w='x'>x</"
               + QByteArray(1500, 'm') + "></" + QByteArray(2000, 'n') + ">"
        << true << true;

    // Well-formed, but left to expat.
    QTest::newRow("comment before the root") << QByteArray("<!-- c --><a/>") << false << true;
    QTest::newRow("comment after the root") << QByteArray("<a/><!-- c -->") << false << true;
    QTest::newRow("processing instruction") << QByteArray("<a><?pi data?></a>") << false << true;
    QTest::newRow("stylesheet instruction after the declaration")
        << QByteArray("<?xml version=\"1.0\"?><?xml-stylesheet href=\"s\"?><a/>") << false << true;
    QTest::newRow("DOCTYPE") << QByteArray("<!DOCTYPE a><a/>") << false << true;
    QTest::newRow("internal entity") << QByteArray("<!DOCTYPE a [<!ENTITY e \"x\">]><a>&e;</a>") << false << true;
    // The `<bold>` here is character data, not markup. The test function expects markup runs from
    // any well-formed document containing that string, and excepts documents with a CDATA section
    // for this reason.
    QTest::newRow("CDATA section") << note("<![CDATA[<bold>]]>") << false << true;
    QTest::newRow("ISO-8859-1") << QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>caf\xE9</a>") << false
                                << true;
    // The explicit length is needed because the literal holds NUL bytes: two for the mark and four
    // characters of two bytes make 10. Without it the array would end at the first NUL.
    QTest::newRow("UTF-16") << QByteArray("\xFF\xFE<\0a\0/\0>\0", 10) << false << true;
    QTest::newRow("UTF-16 without a byte-order mark") << QByteArray("<\0a\0/\0>\0", 8) << false << true;
    QTest::newRow("non-ASCII name") << QByteArray("<é/>") << false << true;
    QTest::newRow("reference in an attribute") << QByteArray("<a b=\"&amp;\"/>") << false << true;
    // Expat turns a tab or line end in an attribute value into a space, so the value differs from
    // the bytes in the document.
    QTest::newRow("tab in an attribute") << QByteArray("<a b=\"x\ty\"/>") << false << true;
    QTest::newRow("line end in an attribute") << QByteArray("<a b=\"x\r\ny\"/>") << false << true;
    QTest::newRow("reference of eight digits") << QByteArray("<a>&#00000065;</a>") << false << true;
    QTest::newRow("257 levels") << nested(257) << false << true;
    QTest::newRow("33 attributes") << attributes(33) << false << true;

    // Not well-formed: expat says so.
    QTest::newRow("empty document") << QByteArray() << false << false;
    QTest::newRow("byte-order mark only") << QByteArray("\xEF\xBB\xBF") << false << false;
    QTest::newRow("text only") << QByteArray("text") << false << false;
    QTest::newRow("root never closed") << QByteArray("<a><b></b>") << false << false;
    QTest::newRow("other end tag") << QByteArray("<a><b></a></b>") << false << false;
    QTest::newRow("end tag with an attribute") << QByteArray("<a></a b=\"1\">") << false << false;
    QTest::newRow("two roots") << QByteArray("<a/><b/>") << false << false;
    QTest::newRow("text after the root") << QByteArray("<a/>x") << false << false;
    // The two values differ, 0.3 and 1, so the name alone must decide that the attribute is
    // repeated.
    QTest::newRow("same attribute twice")
        << note("x").replace("version=\"0.3\"", "version=\"0.3\" version=\"1\"") << false << false;
    QTest::newRow("attribute without a value") << QByteArray("<a b/>") << false << false;
    QTest::newRow("attribute without quotes") << QByteArray("<a b=1/>") << false << false;
    QTest::newRow("attributes without space") << QByteArray("<a b='1'c='2'/>") << false << false;
    QTest::newRow("'<' in an attribute") << QByteArray("<a b='<'/>") << false << false;
    QTest::newRow("']]>' in text") << QByteArray("<a>x]]>y</a>") << false << false;
    QTest::newRow("NUL") << QByteArray("<a>\0</a>", 8) << false << false;
    QTest::newRow("control character") << QByteArray("<a>\x01</a>") << false << false;
    QTest::newRow("control character in an attribute") << QByteArray("<a b='\x1F'/>") << false << false;
    QTest::newRow("lone continuation byte") << QByteArray("<a>\x80</a>") << false << false;
    // `C0 BC` would decode to `<` if overlong forms were let through, and so would the three bytes
    // of the next row.
    QTest::newRow("overlong form") << QByteArray("<a>\xC0\xBC</a>") << false << false;
    QTest::newRow("overlong three bytes") << QByteArray("<a>\xE0\x80\xBC</a>") << false << false;
    QTest::newRow("surrogate") << QByteArray("<a>\xED\xA0\x80</a>") << false << false;
    QTest::newRow("past U+10FFFF") << QByteArray("<a>\xF4\x90\x80\x80</a>") << false << false;
    QTest::newRow("sequence cut short") << QByteArray("<a>\xE6\x97</a>") << false << false;
    // The lead byte announces two more, but the input ends there, so a reader must check the
    // remaining length before looking at them.
    QTest::newRow("sequence cut short at the end") << QByteArray("<a/>\xE6") << false << false;
    QTest::newRow("U+FFFE") << QByteArray("<a>\xEF\xBF\xBE</a>") << false << false;
    QTest::newRow("U+FFFF in an attribute") << QByteArray("<a b='\xEF\xBF\xBF'/>") << false << false;
    QTest::newRow("invalid UTF-8 in a comment") << QByteArray("<a><!-- \xFF --></a>") << false << false;
    QTest::newRow("undefined entity") << QByteArray("<a>&nbsp;</a>") << false << false;
    QTest::newRow("lone '&'") << QByteArray("<a>a & b</a>") << false << false;
    QTest::newRow("reference without ';'") << QByteArray("<a>&#65</a>") << false << false;
    QTest::newRow("reference to NUL") << QByteArray("<a>&#0;</a>") << false << false;
    QTest::newRow("reference to a surrogate") << QByteArray("<a>&#xD800;</a>") << false << false;
    QTest::newRow("reference past U+10FFFF") << QByteArray("<a>&#x110000;</a>") << false << false;
    QTest::newRow("reference to U+FFFE") << QByteArray("<a>&#xFFFE;</a>") << false << false;
    // Only a small `x` introduces a hexadecimal reference, though its digits may be in either
    // case.
    QTest::newRow("reference with 'X'") << QByteArray("<a>&#X41;</a>") << false << false;
    QTest::newRow("empty reference") << QByteArray("<a>&#;</a>") << false << false;
    QTest::newRow("'--' in a comment") << QByteArray("<a><!-- a -- b --></a>") << false << false;
    QTest::newRow("comment ending in '--->'") << QByteArray("<a><!-- a ---></a>") << false << false;
    QTest::newRow("comment never closed") << QByteArray("<a><!-- a </a>") << false << false;
    QTest::newRow("declaration after white space") << QByteArray(" <?xml version=\"1.0\"?><a/>") << false << false;
    QTest::newRow("declaration without version") << QByteArray("<?xml encoding=\"UTF-8\"?><a/>") << false << false;
    QTest::newRow("declaration, encoding after standalone")
        << QByteArray("<?xml version=\"1.0\" standalone=\"yes\" encoding=\"UTF-8\"?><a/>") << false << false;
    QTest::newRow("declaration, standalone of maybe")
        << QByteArray("<?xml version=\"1.0\" standalone=\"maybe\"?><a/>") << false << false;
    QTest::newRow("declaration never closed") << QByteArray("<?xml version=\"1.0\" <a/>") << false << false;
    QTest::newRow("name starting with a digit") << QByteArray("<1a/>") << false << false;
    QTest::newRow("tag never closed") << QByteArray("<a") << false << false;
    QTest::newRow("control character after runs of every length")
        << "<a>" + runsEndedBy("\x01") + "</a>" << false << false;
    QTest::newRow("lone continuation byte after a long run") << longRun("\x80") << false << false;
    QTest::newRow("sequence cut short by markup after a long run") << longRun("\xE6\x97<b/>") << false << false;
    QTest::newRow("U+FFFE after a long run") << longRun("\xEF\xBF\xBE") << false << false;
    QTest::newRow("']]>' after a long run") << longRun("]]>") << false << false;
    // The 40 bytes are two full blocks and half of a third, with no markup to end the run, so the
    // end of the input must stop it.
    QTest::newRow("document ending in a long run") << QByteArray("<a>") + QByteArray(40, 'x') << false << false;
}

// A failed check returns at once, so the later ones can rely on the earlier: past the first two,
// both verdicts are known to match the row.
void TestPlainXml::scannerAgreesWithExpat()
{
    QFETCH(QByteArray, document);
    QFETCH(bool, taken);
    QFETCH(bool, wellFormed);

    std::string byExpat;
    std::string byScanner;
    QCOMPARE(XmlComparison::readWithExpat(document, byExpat), wellFormed);
    // When the scanner declines, `byScanner` is left uncompared, so it may hold whatever was
    // written before the scanner stopped.
    QCOMPARE(XmlComparison::readWithScanner(document, byScanner), taken);
    if (taken) {
        QCOMPARE(QByteArray::fromStdString(byScanner), QByteArray::fromStdString(byExpat));
    }

    // The parser starts over with expat where the scanner stops, whatever it gathered by then.
    const QMNoteFileParser::Content inMemory = QMNoteFileParser::parse(document, QMNoteFileParser::Markup::Kept);
    QCOMPARE(inMemory.wellFormed, wellFormed);
    // The markup is compared too, wherever there is some.
    QCOMPARE(inMemory.markup && !inMemory.markup->runs().isEmpty(),
             wellFormed && document.contains("<bold>") && !document.contains("<![CDATA["));
    // Half the size is rounded down, and both calls pass 0 for the empty document, so
    // `parseInPieces` has to cope with 0.
    QVERIFY(XmlComparison::same(XmlComparison::parseInPieces(document, document.size()), inMemory));
    QVERIFY(XmlComparison::same(XmlComparison::parseInPieces(document, document.size() / 2), inMemory));
}

// Runs with a `QCoreApplication`, so the test needs no display.
QTEST_GUILESS_MAIN(TestPlainXml)
#include "tst_plainxml.moc"
