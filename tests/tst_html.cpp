// SPDX-License-Identifier: MIT
// The HTML export, read back by html5lib (the HTML5 parsing algorithm, in strict mode) and
// compared with what the note says, line by line and mark by mark; the pages' rules (one <h1>, no
// empty heading, valid nesting), their escaping, and the links between them in a real export.
#include "QMExportLinkTargets.h"
#include "QMHtmlIndex.h"
#include "QMHtmlWriter.h"
#include "QMNoteFileParser.h"
#include "testsupport.h"

#include <QDir>
#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

namespace {

// What html5lib reads from each page (tests/html/read_pages.py says what each field holds).
QList<QJsonObject> readPages(const QStringList &paths)
{
    QProcess reader;
    // One process reads the whole list of pages, so an export with many pages starts Python once.
    reader.start(QStringLiteral(QUILLMERE_PYTHON3), QStringList{QStringLiteral(QUILLMERE_PAGE_READER)} + paths);
    // A reader that could not be started also ends up here, as waitForFinished() returns false for
    // it. The empty list is the sign of failure, which the callers check for.
    if (!reader.waitForFinished(120000) || reader.exitCode() != 0) {
        qWarning().noquote() << reader.readAllStandardError();
        return {};
    }
    QList<QJsonObject> pages;
    for (const QByteArray &line : reader.readAllStandardOutput().split('\n')) {
        // The output holds one JSON object per line, and the split leaves an empty piece after the
        // last line break. A line that is not JSON still adds an empty object, so the pages keep
        // their positions.
        if (!line.isEmpty()) {
            pages.append(QJsonDocument::fromJson(line).object());
        }
    }
    return pages;
}

QJsonObject readPage(const QByteArray &html)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("page.html"));
    if (!writeFile(path, html)) {
        return {};
    }
    // value(0) gives an empty object when the reader failed, and comparePage() reports that. The
    // folder is deleted on return, by which time the reader has finished.
    return readPages({path}).value(0);
}

// A field the page does not have gives an empty list, because a missing value reads as an empty
// array.
QStringList strings(const QJsonValue &value)
{
    QStringList list;
    for (const QJsonValue &item : value.toArray()) {
        list.append(item.toString());
    }
    return list;
}

// A character as the page must show it: the control characters a page cannot hold as their
// pictures, the rest as they are.
QChar shown(QChar c)
{
    const char16_t u = c.unicode();
    // The control pictures lie at 0x2400 plus the code: a carriage return, 0x0D, is expected as
    // U+240D. Tab and line break are kept, since a page can hold them.
    if (u < 0x20 && u != u'\t' && u != u'\n') {
        return QChar(char16_t(0x2400 + u));
    }
    // DEL has its picture outside the run of the others, so the sum above would not find it.
    if (u == 0x7F) {
        return QChar(char16_t(0x2421));
    }
    // These have no picture and are expected as the replacement character, as with the U+0085 of
    // the "control characters" row.
    if ((u >= 0x80 && u <= 0x9F) || u == 0xFFFE || u == 0xFFFF) {
        return QChar(char16_t(0xFFFD));
    }
    return c;
}

// Lines of "kind:text", the text in stretches of equal marks as "{marks}text".
class LineBuilder
{
public:
    // Starting a line puts the one before it away, so callers do not have to end their lines.
    void start(const QString &kind)
    {
        finish();
        m_line = kind + QLatin1Char(':');
        m_marks.clear();
        m_open = true;
    }
    void add(QChar c, const QString &marks)
    {
        // Sorted, so that two lists of the same marks compare equal in whichever order they were
        // collected.
        QString sorted = marks;
        std::sort(sorted.begin(), sorted.end());
        // A stretch is headed where the marks change to another set that is not empty, and going
        // back to plain text writes nothing: a bold b, a space and an italic i give "{b}b {i}i".
        if (sorted != m_marks && !sorted.isEmpty()) {
            m_line += QLatin1Char('{') + sorted + QLatin1Char('}');
        }
        m_marks = sorted;
        m_line += shown(c);
    }
    // Puts the last line away before giving the list. A second call adds nothing, since no line is
    // open any more.
    QStringList lines()
    {
        finish();
        return m_lines;
    }

private:
    void finish()
    {
        // Before the first start() no line is open, and without this check the list would begin
        // with an empty one.
        if (m_open) {
            m_lines.append(m_line);
        }
        m_open = false;
    }
    QStringList m_lines;
    QString m_line;
    QString m_marks;
    bool m_open = false;
};

// What the note says, as its page must show it: every line, mark and link, the first line left out
// where it repeats the title, the empty lines at the end gone, a list's depth one below the
// nearest shallower item however far the note jumps, whole code lines in a block.
QStringList expectedLines(const QString &title, const QByteArray &text, const QMNoteMarkup *markup,
                          const QStringList &exported = {})
{
    // The text of each link by its number, gathered before the lines are made, as the address or
    // the target's title may be nothing but that text.
    QHash<int, QString> linkTexts;
    if (markup) {
        qsizetype start = 0;
        for (const QMNoteMarkup::Run &run : markup->runs()) {
            // A link whose text is partly bold consists of several runs with the same number, so
            // the pieces are joined. The ends are byte positions in the UTF-8 text, and a run
            // starts where the one before it ended.
            if (run.link != 0) {
                linkTexts[run.link] += QString::fromUtf8(text.mid(start, run.end - start));
            }
            start = run.end;
        }
    }
    // Tells whether the page must hold a real link for this number. It follows the kind of the
    // link, so text that merely looks like an address does not count.
    const auto isLink = [&](quint16 id) {
        if (!markup || id == 0) {
            return false;
        }
        const QMNoteMarkup::Link &link = markup->link(id);
        switch (link.kind) {
        case QMNoteMarkup::LinkKind::Url: {
            // An address a page can go to: with a scheme, or one the note-takers give one.
            static const QRegularExpression reachable(QStringLiteral(
                "^([A-Za-z][A-Za-z0-9+.-]{1,31}:|www\\.|/|[A-Za-z0-9._%+-]+@[A-Za-z0-9-]+(\\.[A-Za-z0-9-]+)+$)"));
            return reachable.match(link.uri.isEmpty() ? linkTexts.value(id).trimmed() : link.uri).hasMatch();
        }
        case QMNoteMarkup::LinkKind::Internal:
            // A link to a note counts only if a note of that title is in the export, whatever the
            // case: "other" reaches "Other".
            return exported.contains(linkTexts.value(id), Qt::CaseInsensitive);
        default:
            return false;
        }
    };
    struct Char
    {
        QChar c;
        QString marks;
    };
    // Begins with one line, as a text without a line break still has one.
    QList<QList<Char>> lines(1);
    const QString all = QString::fromUtf8(text);
    qsizetype run = 0;
    qsizetype byte = 0;
    // One letter for each mark, the same ones the page reader has to give back; the link's "l" is
    // added separately below.
    const std::pair<quint16, QChar> letters[]
        = {{QMNoteMarkup::Bold, u'b'},      {QMNoteMarkup::Italic, u'i'},    {QMNoteMarkup::Strike, u's'},
           {QMNoteMarkup::Highlight, u'h'}, {QMNoteMarkup::Underline, u'u'}, {QMNoteMarkup::Monospace, u'm'},
           {QMNoteMarkup::Small, u'S'},     {QMNoteMarkup::Large, u'L'},     {QMNoteMarkup::Huge, u'H'},
           {QMNoteMarkup::Datetime, u'd'}};
    for (qsizetype i = 0; i < all.size(); ++i) {
        const QChar c = all[i];
        // Moves on to the run that covers this byte; the end of a run no longer belongs to it. A
        // loop and not a single step, so that empty runs are passed over as well.
        while (markup && run < markup->runs().size() && byte >= qsizetype(markup->runs()[run].end)) {
            ++run;
        }
        QString marks;
        if (markup && run < markup->runs().size()) {
            for (const auto &[mark, letter] : letters) {
                if (markup->runs()[run].marks & mark) {
                    marks += letter;
                }
            }
            if (isLink(markup->runs()[run].link)) {
                marks += u'l';
            }
        }
        // The characters are counted in UTF-16 and the runs in UTF-8 bytes, so the position is
        // kept apart from `i`. A Hebrew letter moves it by 2, and a surrogate pair adds its 4
        // bytes once.
        byte += c.isHighSurrogate() ? 4 : (c.isLowSurrogate() ? 0 : QString(c).toUtf8().size());
        // The line break has been counted above although it belongs to no line. Left out, the
        // marks after it would shift by one byte per line.
        if (c == u'\n') {
            lines.append(QList<Char>());
        } else {
            lines.last().append({c, marks});
        }
    }
    const auto plainOf = [](const QList<Char> &line) {
        QString plain;
        for (const Char &c : line) {
            plain += c.c;
        }
        return plain;
    };
    // A note read without markup has no lists, so its lines have depth 0; this also keeps `markup`
    // from being used below when it is null.
    const auto depthOf = [&](qsizetype n) { return markup ? markup->lineDepth(n) : 0; };
    qsizetype first = 0;
    // The first line repeats the heading and is dropped, but not when it is a list item, or when
    // it differs as in the row with "new note text". Marks are not looked at, so a first line that
    // is a link to the note's own title goes too.
    if (!lines.isEmpty() && depthOf(0) == 0 && plainOf(lines[0]).trimmed() == title.trimmed()) {
        first = 1;
    }
    qsizetype end = lines.size();
    // Stops at an empty list item, which has a depth and must stay on the page, and at a line of
    // blanks, which is not empty.
    while (end > first && lines[end - 1].isEmpty() && depthOf(end - 1) == 0) {
        --end;
    }
    LineBuilder builder;
    builder.start(QStringLiteral("h1"));
    // White space in the title is joined to single blanks, and a title of nothing else becomes
    // "(untitled)", because a heading must not be empty.
    for (const QChar c : title.simplified().isEmpty() ? QStringLiteral("(untitled)") : title.simplified()) {
        builder.add(c, QString());
    }
    // The depths of the items that are open above the current line; how many there are is the
    // level the page shows.
    QList<int> depths;
    for (qsizetype n = first; n < end; ++n) {
        const QList<Char> &line = lines[n];
        const int depth = depthOf(n);
        // A line becomes part of a code block only if each character is monospaced and it is no
        // list item. With a single plain character it is a paragraph with monospaced words in it.
        // The empty line must be ruled out by itself, as all_of is true for it.
        const bool code = depth == 0 && !line.isEmpty()
                       && std::all_of(line.cbegin(), line.cend(), [](const Char &c) { return c.marks.contains(u'm'); });
        QString kind = code ? QStringLiteral("code") : QStringLiteral("p");
        if (depth > 0) {
            // Items as deep or deeper are closed before this one is added. Depths of 1, 3 and 2 in
            // a row thus give the levels 1, 2 and 2: the jump to 3 counts as one step, and 2 is
            // again a child of 1.
            while (!depths.isEmpty() && depths.last() >= depth) {
                depths.removeLast();
            }
            depths.append(depth);
            kind = QStringLiteral("li%1/%2").arg(depths.size()).arg(markup->isRightToLeft(n) ? "rtl" : "ltr");
        } else {
            // A line outside a list ends the lists above it, so the next item starts again at
            // level 1.
            depths.clear();
            if (line.isEmpty()) {
                kind = QStringLiteral("empty");
            }
        }
        builder.start(kind);
        for (const Char &c : line) {
            // A line separator outside a list starts another line of the same kind, so "a",
            // U+2028, "b" is expected as two paragraph lines. In a list item it stays a character
            // of the item.
            if (c.c == QChar(0x2028) && depth == 0) {
                builder.start(kind);
                continue;
            }
            // The kind already says that the whole line is monospaced, so the "m" is dropped while
            // other marks remain: "ls" followed by a bold "-l" gives "code:ls {b}-l".
            builder.add(c.c, code ? QString(c.marks).remove(u'm') : c.marks);
        }
    }
    return builder.lines();
}

// Finds no target for whatever title it is asked, so that links to other notes must come out as
// plain text.
QMMarkdownWriter::LinkTarget noLinks()
{
    return [](const QString &) { return std::optional<QString>(); };
}

// Builds the page from a parsed note. A note without a title or text counts as one with empty
// ones. The markup is lent to the writer for the call and may be null.
QByteArray pageOf(const QMNoteFileParser::Content &content, const QMMarkdownWriter::LinkTarget &links = noLinks(),
                  const QString &path = QStringLiteral("T.html"))
{
    return QMHtmlWriter::write({content.title.value_or(QString()), content.text.value_or(QByteArray()),
                                content.markup.get(), content.notebook, path},
                               links);
}

// A failing check here ends this function and not the test that called it: the caller goes on,
// though QtTest has already marked the test as failed.
void comparePage(const QByteArray &html, const QStringList &expected)
{
    const QJsonObject page = readPage(html);
    QVERIFY2(!page.isEmpty(), "the page could not be read");
    const QStringList problems = strings(page[QLatin1String("problems")]);
    // Faults in the HTML are reported before the lines are compared, since lines read from a page
    // with broken nesting would mislead.
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n') + QLatin1String("\n--- in:\n") + html));
    const QStringList lines = strings(page[QLatin1String("lines")]);
    // QCOMPARE shows just the first place where two lists differ, so page, lines read and lines
    // expected are printed in full beforehand.
    if (lines != expected) {
        qWarning().noquote() << "HTML:\n" << QString::fromUtf8(html);
        qWarning().noquote() << "read:\n" << lines.join(u'\n');
        qWarning().noquote() << "expected:\n" << expected.join(u'\n');
    }
    QCOMPARE(lines, expected);
}

// Every .html file below `folder`, as paths relative to it.
QStringList pagesBelow(const QString &folder)
{
    QStringList pages;
    QDirIterator it(folder, {QStringLiteral("*.html")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        pages.append(QDir(folder).relativeFilePath(it.next()));
    }
    // The iterator gives the files in no fixed order; the comparison with the index's links needs
    // a fixed one.
    pages.sort();
    return pages;
}

// Runs the program and gives its exit code, or -1 if it crashed, hung or did not start, so that
// none of these passes for a status the program chose.
int runProgram(const QStringList &arguments)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Without either display variable the program cannot reach the user's screen, so the export
    // has to manage without a window.
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(QUILLMERE_PROGRAM), arguments);
    if (!process.waitForFinished(60000)) {
        return -1;
    }
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

} // namespace

// The round trips compare two accounts of the same parsed note: the page as html5lib reads it, and
// the lines expectedLines() works out without asking the writer. A mistake of the writer therefore
// shows. One of the parser can pass unseen, as both sides start from its result.
class TestHtml : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip_data();
    void roundTrip();
    void roundTrip_realNotes_data();
    void roundTrip_realNotes();
    void escaping_data();
    void escaping();
    void links_data();
    void links();
    void export_everyPageAndLink_data();
    void export_everyPageAndLink();
    void index_data();
    void index();
    void index_manyNotes();
};

// Each row: a note's content; what html5lib reads from its page must be what the note says
// (expectedLines), and, where given, the page must hold `contains`.
void TestHtml::roundTrip_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QByteArray>("contains");

    // Both spellings of struck-out text have to become the same element, which is why the second
    // one is looked for in the page.
    QTest::newRow("every mark") << QByteArray("T\n<bold>b</bold> <italic>i</italic> <strikethrough>s</strikethrough> "
                                              "<strikeout>o</strikeout> <highlight>h</highlight> "
                                              "<underline>u</underline> <monospace>m</monospace>")
                                << QByteArray("<del>o</del>");
    QTest::newRow("sizes and time stamps")
        << QByteArray("T\n<size:small>s</size:small> <size:large>l</size:large> <size:huge>H</size:huge> "
                      "<datetime>Mon</datetime>")
        << QByteArray("<span class=\"huge\">H</span>");
    // The note ends and restarts bold and highlight in the middle of a word. The page must open
    // them once around the whole word, which the lines read back cannot show; hence the search for
    // the exact HTML.
    QTest::newRow("split and nested runs")
        << QByteArray("T\n<bold><highlight>for<italic>matti</italic></highlight></bold><bold><highlight>ng</highlight>"
                      "</bold> <italic>a<bold>b</bold>c</italic>")
        << QByteArray("<mark><strong>for<em>matti</em>ng</strong></mark>");
    // The bold runs from one item into the next. The page has to close it with the first item and
    // open it again in the second, or the nesting would be invalid.
    QTest::newRow("marks crossing list items")
        << QByteArray("T\n<list><list-item dir=\"ltr\">a <bold>b\n</bold></list-item><list-item dir=\"ltr\"><bold>c"
                      "</bold> d</list-item></list>")
        << QByteArray();
    QTest::newRow("spacing kept") << QByteArray("T\n    indented\n\tcommand  two  spaces \n \nafter")
                                  << QByteArray("white-space:pre-wrap");
    // A single line break stays within the paragraph, the three empty lines in the middle are
    // kept, and those at the end are dropped.
    QTest::newRow("empty lines as they are")
        << QByteArray("T\n\none\ntwo\n\n\n\nthree\n\n\n") << QByteArray("<p>one<br>two</p>");
    // An HTML parser drops a line break that directly follows the <pre> tag, so the one looked for
    // here is the writer's own and not part of the code. The word "in" after the block is
    // monospaced within a plain line and must not become a block.
    QTest::newRow("code block") << QByteArray("T\n<monospace>$ ls &lt;x&gt;\n\n  *x*\n</monospace>after <monospace>"
                                              "in</monospace>\n<monospace>\nstarts with an empty line</monospace>")
                                << QByteArray("<pre>\n$ ls &lt;x&gt;</pre>");
    QTest::newRow("marks in code") << QByteArray("T\n<monospace>ls <bold>-l</bold></monospace>") << QByteArray();
    QTest::newRow("line separator") << QByteArray("T\na&#x2028;b\n<list><list-item dir=\"ltr\">c&#x2028;d&#x2028;"
                                                  "</list-item></list>")
                                    << QByteArray();
    // The note's title is "T" in these rows, so this first line is text of its own and has to
    // appear below the heading.
    QTest::newRow("first line differs from the title") << QByteArray("new note text\nmore") << QByteArray();
    QTest::newRow("empty first line") << QByteArray("\nbody") << QByteArray();
    QTest::newRow("first line a link to another note")
        << QByteArray("<link:internal>T</link:internal>\nbody") << QByteArray();

    // Lists.
    QTest::newRow("Tomboy nesting")
        << QByteArray("T\n<list><list-item dir=\"ltr\">a\n<list><list-item dir=\"ltr\">b\n</list-item></list>"
                      "</list-item><list-item dir=\"ltr\">c</list-item></list>\nafter")
        << QByteArray("<li dir=\"ltr\">a<ul><li dir=\"ltr\">b</li></ul></li><li dir=\"ltr\">c</li>");
    // Here each item is a list of its own and the line breaks lie outside the lists, unlike the
    // row above. The levels 1, 2 and 1 must come out all the same.
    QTest::newRow("tomboy-ng nesting")
        << QByteArray("T\n<list><list-item dir=\"ltr\">a</list-item></list>\n<list><list-item dir=\"ltr\"><list>"
                      "<list-item dir=\"ltr\">b</list-item></list></list-item></list>\n"
                      "<list><list-item dir=\"ltr\">c</list-item></list>\n")
        << QByteArray();
    // "deep" lies three lists down with no item of text above it, so it is expected at level 1,
    // and so is "one" after it.
    QTest::newRow("depth jumps")
        << QByteArray("T\n<list><list-item><list><list-item><list><list-item>deep\n</list-item></list></list-item>"
                      "</list></list-item><list-item>one</list-item></list>")
        << QByteArray();
    // The direction belongs to the single item: the inner one reads left to right inside one that
    // reads right to left.
    QTest::newRow("right to left") << QByteArray("T\n<list><list-item dir=\"rtl\">\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d\n"
                                                 "<list><list-item dir=\"ltr\">inner\n</list-item></list></list-item>"
                                                 "<list-item dir=\"rtl\">\xd7\x91</list-item></list>")
                                   << QByteArray("<li dir=\"rtl\">");
    // The last line of this note is an empty item, which the rule for empty lines at the end must
    // spare.
    QTest::newRow("empty items") << QByteArray("T\n<list><list-item dir=\"ltr\">\n</list-item><list-item dir=\"ltr\">x"
                                               "</list-item></list>\n<list><list-item dir=\"ltr\"></list-item></list>")
                                 << QByteArray();
    // The line break between the lists is an empty line of the note, so it has to keep them apart
    // and not be swallowed by joining them.
    QTest::newRow("two lists apart") << QByteArray("T\n<list><list-item>a\n</list-item></list>\n<list><list-item>b"
                                                   "</list-item></list>")
                                     << QByteArray("</ul>\n<br>\n<ul>");
}

void TestHtml::roundTrip()
{
    QFETCH(QByteArray, content);
    QFETCH(QByteArray, contains);
    const QMNoteFileParser::Content parsed
        = QMNoteFileParser::parse(noteFile("T", content), QMNoteFileParser::Markup::Kept);
    // Without the markup the test would compare plain text alone, and the pointer could not be
    // used below.
    QVERIFY(parsed.markup);
    const QByteArray html = pageOf(parsed);
    comparePage(html, expectedLines(*parsed.title, *parsed.text, parsed.markup.get()));
    // The lines read back hide which elements the writer used and how it nested them; where that
    // matters, the row gives the exact HTML.
    if (!contains.isEmpty()) {
        QVERIFY2(html.contains(contains), html.constData());
    }
}

void TestHtml::roundTrip_realNotes_data()
{
    // A skip in the function that makes the rows leaves out the whole test, so a machine without
    // the real notes does not fail it.
    if (!addRealNoteRows()) {
        QSKIP(qPrintable(QStringLiteral("no real notes at %1").arg(sharedFixtures())));
    }
}

void TestHtml::roundTrip_realNotes()
{
    QFETCH(QString, path);
    const std::optional<QMNoteFileParser::Content> read = readRealNote(path);
    // Skips this row alone; the folder also holds files that are no readable notes.
    if (!read) {
        QSKIP("not a readable note");
    }
    const QMNoteFileParser::Content &parsed = *read;
    // No link target is given to the page and no exported title to the expectation, so links
    // between notes count as plain text on both sides.
    comparePage(pageOf(parsed), expectedLines(*parsed.title, *parsed.text, parsed.markup.get()));
}

// Each row: a title, a line of text, the note's other elements; the page must read back as the
// note (title, text, meta, footer) and pass the parser's strict mode.
void TestHtml::escaping_data()
{
    QTest::addColumn<QByteArray>("title");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QByteArray>("extra");
    QTest::addColumn<QString>("href"); // of the page's one link, where it has one

    // Three sorts of tag: one of the user's, full of characters HTML treats specially, the one
    // that names the notebook, and one of the system's that must not appear on the page.
    const QByteArray tags = "<tags><tag>sys &amp; \"q\" 'a' &lt;b&gt;</tag><tag>system:notebook:Book \"1\" &amp; "
                            "&lt;2&gt;</tag><tag>system:template</tag></tags>";
    QTest::newRow("angle brackets") << QByteArray("a &lt;b&gt; c")
                                    << QByteArray("&lt;script&gt;x&lt;/script&gt; "
                                                  "&lt;!-- c --&gt; &lt;/p&gt;")
                                    << QByteArray() << QString();
    // Escaped once for the note's XML, so the text itself reads "&amp; &copy; &#169; &". The page
    // has to show those letters and not the signs they would stand for in HTML.
    QTest::newRow("ampersands") << QByteArray("R&amp;D") << QByteArray("&amp;amp; &amp;copy; &amp;#169; &amp;")
                                << QByteArray() << QString();
    QTest::newRow("quotes in attributes")
        << QByteArray("say \"hi\" 'there'") << QByteArray("<link:url>http://x.org/?a=\"1\"&amp;b='2'</link:url>")
        << tags << QStringLiteral("http://x.org/?a=\"1\"&b='2'");
    // The "d" is written as \x64 because a hex escape takes in each hex digit that follows:
    // "\x85d" would be read as one number.
    QTest::newRow("control characters") << QByteArray("t&#13;x\xc2\x85") << QByteArray("a&#13;b\tc\xc2\x85\x64\x7f")
                                        << QByteArray() << QString();
    // A path from the root becomes a file address, with its blank encoded, while the text shown
    // keeps the blank.
    QTest::newRow("link address with spaces and controls")
        << QByteArray("T") << QByteArray("<link:url>/home/me/my notes.txt</link:url>") << QByteArray()
        << QStringLiteral("file:///home/me/my%20notes.txt");
    QTest::newRow("address without a way to it")
        << QByteArray("T") << QByteArray("<link:url>~/.local/share/tomboy/</link:url>") << QByteArray() << QString();
    QTest::newRow("e-mail") << QByteArray("T") << QByteArray("write to <link:url>me@example.org</link:url>")
                            << QByteArray() << QStringLiteral("mailto:me@example.org");
    // The address comes from the attribute and not from the text "#1", which would lead nowhere.
    QTest::newRow("bugzilla uri")
        << QByteArray("T") << QByteArray("<link:bugzilla uri=\"http://b.org/?id=1&amp;x=&quot;\">#1</link:bugzilla>")
        << QByteArray() << QStringLiteral("http://b.org/?id=1&x=\"");
    QTest::newRow("empty title") << QByteArray("") << QByteArray("\nbody") << QByteArray() << QString();
    QTest::newRow("title of white space")
        << QByteArray("  \t ") << QByteArray("  \t \nbody") << QByteArray() << QString();
}

void TestHtml::escaping()
{
    QFETCH(QByteArray, title);
    QFETCH(QByteArray, content);
    QFETCH(QByteArray, extra);
    QFETCH(QString, href);
    // The title is also put in as the first line of the text, as a note has it, so the page must
    // show it once, as its heading.
    const QMNoteFileParser::Content parsed = QMNoteFileParser::parse(
        noteFile(title, title + '\n' + content,
                 extra
                     + "<create-date>2010-01-02T03:04:05.1234567+01:00</create-date>"
                       "<last-change-date>2011-03-04T10:00:00.0000000-05:00</last-change-date>"),
        QMNoteFileParser::Markup::Kept);
    QVERIFY(parsed.markup);
    const QByteArray html = pageOf(parsed);
    comparePage(html, expectedLines(*parsed.title, *parsed.text, parsed.markup.get()));
    const QJsonObject page = readPage(html);
    QString shownTitle;
    // The characters go through shown() here as well, so the <title> has to replace control
    // characters in the same way as the heading.
    for (const QChar c : parsed.title->simplified()) {
        shownTitle += shown(c);
    }
    QCOMPARE(page[QLatin1String("title")].toString(), shownTitle.isEmpty() ? QStringLiteral("(untitled)") : shownTitle);
    // The whole list is compared, so a page that should have no link fails if it has one.
    QCOMPARE(strings(page[QLatin1String("hrefs")]), href.isEmpty() ? QStringList() : QStringList{href});
    const QJsonObject meta = page[QLatin1String("meta")].toObject();
    // The seven digits of the fraction are cut off and the note's own offset is kept:
    // 03:04:05.1234567+01:00 becomes 03:04:05+01:00, not a time converted to another zone.
    QCOMPARE(meta[QLatin1String("dcterms.created")].toString(), QStringLiteral("2010-01-02T03:04:05+01:00"));
    QCOMPARE(meta[QLatin1String("dcterms.modified")].toString(), QStringLiteral("2011-03-04T10:00:00-05:00"));
    const QString footer = page[QLatin1String("footer")].toString();
    QVERIFY2(footer.contains(QLatin1String("2011-03-04 10:00:00-05:00")), qPrintable(footer));
    // Only the row with quotes brings tags of its own, so the keywords and the notebook are
    // checked there.
    if (!extra.isEmpty()) {
        // Only the note's own tags: the notebook has a name of its own, the system's none.
        QCOMPARE(meta[QLatin1String("keywords")].toString(), QStringLiteral("sys & \"q\" 'a' <b>"));
        QCOMPARE(meta[QLatin1String("notebook")].toString(), QStringLiteral("Book \"1\" & <2>"));
        QVERIFY2(footer.contains(QLatin1String("Book \"1\" & <2>")), qPrintable(footer));
    }
}

// Each row: the titles of the export's other notes, a line of links, and the links the page holds.
void TestHtml::links_data()
{
    QTest::addColumn<QStringList>("others");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("hrefs");

    const QStringList awkward{QStringLiteral("a b (c) #d %e ?f"), QStringLiteral("Ünïcode"),
                              QStringLiteral("Stuff & \"More\"")};
    // The link is a path in a URL, so "#", "?" and "%" must be encoded or they would cut the
    // address short or change it. Letters beyond ASCII are encoded by their UTF-8 bytes: "Ü" gives
    // %C3%9C.
    QTest::newRow("awkward titles")
        << awkward
        << QByteArray("<link:internal>a b (c) #d %e ?f</link:internal> <link:internal>\xc3\x9cn\xc3\xaf"
                      "code"
                      "</link:internal> <link:internal>Stuff &amp; \"More\"</link:internal>")
        << QStringList{QStringLiteral("a%20b%20%28c%29%20%23d%20%25e%20%3Ff.html"),
                       QStringLiteral("%C3%9Cn%C3%AFcode.html"), QStringLiteral("Stuff%20%26%20%22More%22.html")};
    // The link has to carry the file's spelling, "Other", and not the note's, as file names may
    // mind the case.
    QTest::newRow("case") << QStringList{QStringLiteral("Other")} << QByteArray("<link:internal>other</link:internal>")
                          << QStringList{QStringLiteral("Other.html")};
    QTest::newRow("missing target and broken link")
        << QStringList() << QByteArray("<link:internal>Gone</link:internal> <link:broken>Other</link:broken>")
        << QStringList();
    // HTML allows no link inside a link, so the inner one gives way and its text stays part of the
    // outer address.
    QTest::newRow("a link to a note inside a URL")
        << QStringList{QStringLiteral("Other")}
        << QByteArray("<link:url>http://x.org/<link:internal>Other</link:internal>/y</link:url>")
        << QStringList{QStringLiteral("http://x.org/Other/y")};
    // The name is kept for the index page, so the note's file gets a number, and the link has to
    // follow it there. The names clash although their case differs.
    QTest::newRow("a note named as the index")
        << QStringList{QStringLiteral("Index")} << QByteArray("<link:internal>index</link:internal>")
        << QStringList{QStringLiteral("Index%201.html")};
}

void TestHtml::links()
{
    QFETCH(QStringList, others);
    QFETCH(QByteArray, content);
    QFETCH(QStringList, hrefs);
    QMExportLinkTargets targets(QStringLiteral("/out"), QStringLiteral(".html"));
    // Kept before the first title is added, since a title that came earlier could take the name.
    targets.reserveName(QStringLiteral("index"));
    // Added ahead of the others, so that position 0 is the note under test and fileName(0) the
    // page the links start from.
    targets.add(QStringLiteral("T"));
    for (const QString &other : others) {
        targets.add(other);
    }
    const QMNoteFileParser::Content parsed
        = QMNoteFileParser::parse(noteFile("T", "T\n" + content), QMNoteFileParser::Markup::Kept);
    const QByteArray html = pageOf(
        parsed, [&targets](const QString &title) { return targets.target(title); }, targets.fileName(0));
    // `others` goes to the expectation too, so the text must be marked as a link in just the
    // places where a target exists.
    comparePage(html, expectedLines(*parsed.title, *parsed.text, parsed.markup.get(), others));
    QCOMPARE(strings(readPage(html)[QLatin1String("hrefs")]), hrefs);
}

// The real notes and a few of this test's own exported by the command line, with and without
// notebook folders: every page and the index read back without a fault, every link between pages
// reaches a page of the export, and the index lists every page but itself.
void TestHtml::export_everyPageAndLink_data()
{
    QTest::addColumn<bool>("notebookFolders");
    QTest::newRow("one folder") << false;
    QTest::newRow("notebook folders") << true;
}

void TestHtml::export_everyPageAndLink()
{
    QFETCH(bool, notebookFolders);
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("source"));
    const QString destination = dir.filePath(QStringLiteral("out"));
    QVERIFY(QDir().mkpath(source));
    const QStringList realNotes = QDir(sharedFixtures()).entryList({QStringLiteral("*.note")}, QDir::Files);
    // Without real notes the run would have no unreadable one and could not end with the status
    // expected below.
    if (realNotes.isEmpty()) {
        QSKIP(qPrintable(QStringLiteral("no real notes at %1").arg(sharedFixtures())));
    }
    for (const QString &name : realNotes) {
        QVERIFY(QFile::copy(QDir(sharedFixtures()).filePath(name), source + QLatin1Char('/') + name));
    }
    // A note that bears the index page's name and links to itself in another case; it also links
    // to a title that two notes share.
    QVERIFY(writeFile(source + QStringLiteral("/1.note"),
                      tomboyNote("index", "index\nsee <link:internal>A | b.</link:internal> and "
                                          "<link:internal>INDEX</link:internal>")));
    QVERIFY(writeFile(source + QStringLiteral("/2.note"),
                      tomboyNote("A | b.", "A | b.\nback to <link:internal>Index</link:internal>",
                                 "2011-03-04T10:00:00.0000000+01:00", "Dots. | pipes.")));
    // Same title and notebook as the note before, so two notes want one file name and one of them
    // must get a number.
    QVERIFY(
        writeFile(source + QStringLiteral("/3.note"),
                  tomboyNote("A | b.", "A | b.\nthe second", "2011-03-04T10:00:00.0000000+01:00", "Dots. | pipes.")));
    QStringList arguments{QStringLiteral("--export"),
                          QStringLiteral("--format"),
                          QStringLiteral("html"),
                          QStringLiteral("--source"),
                          source,
                          QStringLiteral("--destination"),
                          destination};
    if (notebookFolders) {
        arguments.append(QStringLiteral("--notebook-folders"));
    }
    // Unreadable notes among the real ones fail, so the status says some did.
    QCOMPARE(runProgram(arguments), 1);

    const QStringList pages = pagesBelow(destination);
    QVERIFY(pages.contains(QStringLiteral("index.html")));
    QVERIFY(pages.contains(QStringLiteral("index 1.html")));
    // The dot at the end of the notebook's name becomes "_" in the folder's name, whereas the bars
    // stay. The second "A | b." gets its number within that folder.
    QVERIFY(pages.contains(notebookFolders ? QStringLiteral("Dots. | pipes_/A | b. 1.html")
                                           : QStringLiteral("A | b. 1.html")));
    QStringList paths;
    for (const QString &page : pages) {
        paths.append(destination + QLatin1Char('/') + page);
    }
    const QList<QJsonObject> read = readPages(paths);
    // Must hold before the loop, which takes read[i] as the content of pages[i].
    QCOMPARE(read.size(), pages.size());
    QStringList listed;
    for (qsizetype i = 0; i < pages.size(); ++i) {
        const QStringList problems = strings(read[i][QLatin1String("problems")]);
        QVERIFY2(problems.isEmpty(), qPrintable(pages[i] + QLatin1String(": ") + problems.join(u'\n')));
        const QString folder = QFileInfo(paths[i]).path();
        for (const QString &href : strings(read[i][QLatin1String("hrefs")])) {
            // An address with a scheme leads out of the export and is not followed; one without is
            // a path from this page to another.
            if (QUrl(href).scheme().isEmpty()) {
                // Taken from the folder of the page that holds the link, so a page in a notebook's
                // folder may go up by "..". The path is cleaned so that the next check sees where
                // it really ends.
                const QString target
                    = QDir::cleanPath(folder + QLatin1Char('/') + QUrl::fromPercentEncoding(href.toUtf8()));
                // The slash belongs to the check: without it a neighbour such as "out2" would
                // count as lying inside "out".
                QVERIFY2(target.startsWith(destination + QLatin1Char('/')) && QFileInfo(target).isFile(),
                         qPrintable(pages[i] + QLatin1String(" links to ") + href));
                if (pages[i] == QLatin1String("index.html")) {
                    listed.append(QDir(destination).relativeFilePath(target));
                }
            }
        }
    }
    listed.sort();
    QStringList notes = pages;
    notes.removeOne(QStringLiteral("index.html"));
    // Compared as sorted lists and not as sets, so a page that the index leaves out fails as
    // surely as one it lists twice.
    QCOMPARE(listed, notes);
}

// The index page sorted while the files are written: the notes that got a file, in the order of
// their notebooks and titles (natural, ignoring case) and else in the run's, whichever notes are
// left out, also when a note's title or notebook changed after the order was found.
void TestHtml::index_data()
{
    QTest::addColumn<QStringList>("notes"); // "notebook|title", in the run's order
    QTest::addColumn<QList<int>>("listed"); // the positions that got a file, as the results come
    QTest::addColumn<QStringList>("changed"); // "position|notebook|title" as the note is listed
    QTest::addColumn<QList<int>>("expected"); // the positions in the page's order

    const QStringList notes{QStringLiteral("|note 10"), QStringLiteral("Work|b"), QStringLiteral("|Note 2"),
                            QStringLiteral("Home|a"),   QStringLiteral("|same"),  QStringLiteral("work|c"),
                            QStringLiteral("|Same"),    QStringLiteral("Work|a")};
    // Notes without a notebook come first: "Note 2" (2) before "note 10" (0), as numbers sort by
    // value, then "same" (4) and "Same" (6), which are equal but for case and keep the run's
    // order. Home (3) follows, then Work with a (7), b (1) and c (5), "work" being the same
    // notebook.
    QTest::newRow("all listed") << notes << QList<int>{0, 1, 2, 3, 4, 5, 6, 7} << QStringList()
                                << QList<int>{2, 0, 4, 6, 3, 7, 1, 5};
    QTest::newRow("some left out") << notes << QList<int>{1, 2, 4, 7} << QStringList() << QList<int>{2, 4, 7, 1};
    // Note 0 is now "0" in Home and must stand before that notebook's "a" (3), not in its old
    // place among the notes without a notebook.
    QTest::newRow("a title changed since")
        << notes << QList<int>{0, 1, 2, 3, 4, 5, 6, 7} << QStringList{QStringLiteral("0|Home|0")}
        << QList<int>{2, 4, 6, 0, 3, 7, 1, 5};
    // Note 3 has lost its notebook and is called "zz", so it moves behind the two notes titled
    // "same".
    QTest::newRow("a notebook changed since, others left out")
        << notes << QList<int>{3, 4, 6} << QStringList{QStringLiteral("3||zz")} << QList<int>{4, 6, 3};
}

void TestHtml::index()
{
    QFETCH(QStringList, notes);
    QFETCH(QList<int>, listed);
    QFETCH(QStringList, changed);
    QFETCH(QList<int>, expected);
    // The order of a language that sorts numbers by their value, whatever the test runs in.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // Restores the locale however the test ends, since a failing check leaves the function early
    // and later tests would otherwise sort by this one.
    const auto restore = qScopeGuard([&before] { QLocale::setDefault(before); });
    QList<QMHtmlWriter::IndexEntry> entries;
    for (const QString &note : notes) {
        // The row writes the notebook before the title and the entry takes the title first. "|note
        // 10" gives an empty notebook.
        entries.append({note.section(u'|', 1), note.section(u'|', 0, 0), {}});
    }
    QMHtmlIndex index(entries);
    // The index knows the order of the whole run by now, but counts as empty until a note has been
    // listed with its file.
    QVERIFY(index.isEmpty());
    for (const int position : listed) {
        QMHtmlWriter::IndexEntry entry = entries.at(position);
        for (const QString &change : changed) {
            if (change.section(u'|', 0, 0).toInt() == position) {
                // Everything after the second bar is the title, so "3||zz" means position 3 with
                // an empty notebook and the title "zz".
                entry = {change.section(u'|', 2), change.section(u'|', 1, 1), {}};
            }
        }
        // The file name carries the position, so the order of the notes can be read back from the
        // links of the finished page.
        index.list(position, entry.title, entry.notebook, QStringLiteral("p%1.html").arg(position));
    }
    QVERIFY(!index.isEmpty());
    const QString page = QString::fromUtf8(index.page());
    QList<int> order;
    const QRegularExpression link(QStringLiteral("<a href=\"p(\\d+)\\.html\">"));
    for (QRegularExpressionMatchIterator it = link.globalMatch(page); it.hasNext();) {
        order.append(it.next().captured(1).toInt());
    }
    QCOMPARE(order, expected);
}

// An index long enough to be made in stretches on several threads reads as one made in one: each
// notebook headed once, its list opened and closed once, every note in its place.
void TestHtml::index_manyNotes()
{
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const auto restore = qScopeGuard([&before] { QLocale::setDefault(before); });
    const QStringList notebooks{QString(), QStringLiteral("A"), QStringLiteral("B")};
    constexpr int count = 30000;
    QList<QMHtmlWriter::IndexEntry> entries;
    for (int i = 0; i < count; ++i) {
        // The notebooks take turns, 10000 notes to each, so the entries arrive thoroughly out of
        // the page's order.
        entries.append({QStringLiteral("note %1").arg(i), notebooks[i % 3], {}});
    }
    QMHtmlIndex index(entries);
    for (int i = 0; i < count; ++i) {
        index.list(i, entries[i].title, entries[i].notebook, QStringLiteral("p%1.html").arg(i));
    }
    const QString page = QString::fromUtf8(index.page());
    // Three of each, the notes without a notebook having a heading and a list too. A place where
    // two stretches were badly joined would show as a fourth heading or as a list opened or closed
    // once more.
    QCOMPARE(page.count(QLatin1String("<h2>")), 3);
    QCOMPARE(page.count(QLatin1String("<ul>")), 3);
    QCOMPARE(page.count(QLatin1String("</ul>")), 3);
    QList<int> expected;
    for (int notebook = 0; notebook < 3; ++notebook) {
        // Within a notebook the numbers in the titles sort by value, so "note 9" stands before
        // "note 12" and the order is that of i: 0, 3, 6 and so on, then 1, 4, 7, then 2, 5, 8.
        for (int i = notebook; i < count; i += 3) {
            expected.append(i);
        }
    }
    QList<int> order;
    const QRegularExpression link(QStringLiteral("<a href=\"p(\\d+)\\.html\">"));
    for (QRegularExpressionMatchIterator it = link.globalMatch(page); it.hasNext();) {
        order.append(it.next().captured(1).toInt());
    }
    // Compares all 30000 positions, so a note lost, doubled or moved where stretches meet is
    // found.
    QCOMPARE(order, expected);
}

QTEST_MAIN(TestHtml)
#include "tst_html.moc"
