// SPDX-License-Identifier: MIT
// The Markdown export, read back by a real CommonMark parser and compared with what the note says,
// line by line and mark by mark. Built twice: against cmark-gfm, whose strike-through extension
// reads "~~", and against the CommonMark reference cmark 0.30, which has no strike-through, so
// that there a note with one is left to the other build.
#include "QMExportLinkTargets.h"
#include "QMMarkdownWriter.h"
#include "QMNoteFileParser.h"
#include "testsupport.h"

#include <QDir>
#include <QHash>
#include <QRegularExpression>
#include <QtTest>

#ifdef QUILLMERE_CMARK_GFM
#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm.h>
#else
#include <cmark.h>
#endif

#include <yaml.h>

#include <memory>

namespace {

// A line as the reader sees it: its kind ("h1", "p", "li2", "code") and its characters, each
// stretch of equal marks written as "{marks}text". Marks: b bold, i italic, s strike, h highlight,
// u underline, m monospace, l link.
using Reading = QStringList;

// Puts mark letters in one fixed order, so that marks gathered along different nestings compare
// equal: "ib" and "bi" both become "bi". A letter given twice stays twice, so "bb" does not equal
// "b".
QString marksText(const QString &marks)
{
    QString sorted = marks;
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

// Builds lines of characters with marks, merging equal neighbours.
class LineBuilder
{
public:
    // Closes the line before, if one is open, so callers can start line after line without calling
    // finish(). A line that gets no characters is still written, as "p:" or "li1:", which is how
    // empty list items stay visible.
    void start(const QString &kind)
    {
        finish();
        m_kind = kind;
        m_open = true;
    }
    void add(const QString &text, const QString &marks)
    {
        // The letters left out of this set, l and m, still count on white space: a space inside a
        // link or inside monospace does not join a stretch outside it.
        static const QRegularExpression spanMarks(QStringLiteral("[bishu]"));
        for (const QChar c : text) {
            // Works one character at a time, so how a text is cut into add() calls makes no
            // difference to the line. Example: "a" with b, " " without marks, "c" with b. The
            // space joins the b stretch, since both mark sets are empty once the span marks are
            // removed, and c equals it, which gives "{b}a c". A space that opens a line has no
            // stretch to join and keeps its own marks.
            const QString sorted = marksText(marks);
            // Marks on white space show nothing, and are moved out of spans: a space takes the
            // marks of the stretch it follows where only those differ.
            const bool joins
                = !m_stretches.isEmpty()
               && (m_stretches.last().first == sorted
                   || (c.isSpace()
                       && QString(m_stretches.last().first).remove(spanMarks) == QString(sorted).remove(spanMarks)));
            if (!joins) {
                m_stretches.append({sorted, QString()});
            }
            m_stretches.last().second += c;
        }
    }
    void finish()
    {
        // Makes a second call harmless. Walker relies on it: a nested item closes its parent's
        // line, and the parent calls finish() again after its children.
        if (!m_open) {
            return;
        }
        QString line = m_kind + QLatin1Char(':');
        for (const auto &[marks, text] : std::as_const(m_stretches)) {
            line += (marks.isEmpty() ? QString() : QLatin1Char('{') + marks + QLatin1Char('}')) + text;
        }
        m_lines.append(line);
        m_stretches.clear();
        m_open = false;
    }
    Reading lines()
    {
        finish();
        return m_lines;
    }
    // A break at an item's end shows nothing.
    void dropTrailingBreak()
    {
        // Acts on the line that is still open, so it has to be called before the next start(),
        // which writes the stretches away. It takes off one break at most. A stretch that held
        // nothing but the break goes too, or its bare "{marks}" would stay in the line.
        if (!m_stretches.isEmpty() && m_stretches.last().second.endsWith(QChar(0x2028))) {
            m_stretches.last().second.chop(1);
            if (m_stretches.last().second.isEmpty()) {
                m_stretches.removeLast();
            }
        }
    }
    bool isOpen() const { return m_open; }
    const QString &kind() const { return m_kind; }

private:
    QString m_kind;
    bool m_open = false;
    // The open line's stretches in order, each as its sorted marks and its text. Emptied when the
    // line is written.
    QList<std::pair<QString, QString>> m_stretches;
    Reading m_lines;
};

// Freeing the root frees the whole tree below it, so only the root is owned. The child pointers
// that Walker follows are borrowed and hold only as long as the Document lives.
struct CmarkNodeFree
{
    void operator()(cmark_node *node) const { cmark_node_free(node); }
};
using Document = std::unique_ptr<cmark_node, CmarkNodeFree>;

Document parseMarkdown(const QByteArray &markdown)
{
    cmark_parser *parser = cmark_parser_new(CMARK_OPT_UNSAFE);
#ifdef QUILLMERE_CMARK_GFM
    // The lookup by name finds only registered extensions, so the registration comes first.
    // Calling it again for each parse registers nothing twice.
    cmark_gfm_core_extensions_ensure_registered();
    cmark_parser_attach_syntax_extension(parser, cmark_find_syntax_extension("strikethrough"));
#endif
    cmark_parser_feed(parser, markdown.constData(), std::size_t(markdown.size()));
    // The finished tree belongs to the caller and outlives the parser, which is why the parser can
    // be freed at once while the tree goes back in a Document.
    Document document(cmark_parser_finish(parser));
    cmark_parser_free(parser);
    return document;
}

// What a reader of the Markdown sees: the lines, their kinds and marks, the link targets in order,
// and what it found that the export should never make.
struct Rendered
{
    Reading lines;
    // Targets as the parser decoded them, in the order of the text, with repeats kept. Only links
    // are recorded here, as an image ends up in surprises.
    QStringList hrefs;
    // Has to be empty for a note to pass. compareReadings() checks it before it looks at the
    // lines.
    QStringList surprises;
};

// Walks the parsed tree and writes down what it shows. block() handles the block nodes and opens
// the lines, inlines() fills them with marked characters, and html() keeps the marks that come as
// tags. Targets and surprises go into the Rendered as they are met, but the lines gather in
// m_builder and arrive only with finish(), so the order is block() on the root, then finish(). The
// Rendered is held by reference and must outlive the walker.
class Walker
{
public:
    explicit Walker(Rendered &rendered)
        : m_rendered(rendered)
    { }

    // listDepth is the number of lists around the node. Only a list raises it, for its children,
    // so the items of an outermost list get depth 1 and read as "li1".
    void block(cmark_node *node, int listDepth)
    {
        const QString type = QString::fromLatin1(cmark_node_get_type_string(node));
        if (type == QLatin1String("document") || type == QLatin1String("list")) {
            for (cmark_node *child = cmark_node_first_child(node); child; child = cmark_node_next(child)) {
                block(child, type == QLatin1String("list") ? listDepth + 1 : listDepth);
            }
        } else if (type == QLatin1String("item")) {
            // The line is opened before the children are looked at, so an item without a paragraph
            // still gives one. A nested list closes this line when its first item starts, which
            // puts the parent above its children: "- a" with "- b" below it reads "li1:a",
            // "li2:b".
            m_builder.start(QStringLiteral("li%1").arg(listDepth));
            bool first = true;
            for (cmark_node *child = cmark_node_first_child(node); child; child = cmark_node_next(child)) {
                const QString childType = QString::fromLatin1(cmark_node_get_type_string(child));
                // One paragraph, as the first child, is all the text an item may have. A second
                // one, which a blank line inside the item would give, or one after a nested list,
                // is a surprise.
                if (childType == QLatin1String("paragraph") && first) {
                    inlines(child, QString(), true);
                } else if (childType == QLatin1String("list")) {
                    // Passes the depth on unchanged, because the list branch adds one itself.
                    // Adding it here too would make the next level "li3" instead of "li2".
                    block(child, listDepth);
                } else if (childType == QLatin1String("html_block") && first
                           && QString::fromUtf8(cmark_node_get_literal(child)).trimmed() == QLatin1String("<!-- -->")) {
                    // An empty item that a bare "-" would not give.
                } else {
                    surprise(QStringLiteral("%1 in a list item").arg(childType));
                }
                first = false;
            }
            m_builder.finish();
        } else if (type == QLatin1String("heading")) {
            // Level 1 is the title. expectedReading() gives "h2" to lines that are wholly Huge and
            // "h3" to those wholly Large.
            m_builder.start(QStringLiteral("h%1").arg(cmark_node_get_heading_level(node)));
            inlines(node, QString(), false);
            m_builder.finish();
        } else if (type == QLatin1String("paragraph")) {
            // Opens the first line only. Each hard break inside the paragraph opens another "p",
            // so the lines that the export joined into one paragraph come apart again.
            m_builder.start(QStringLiteral("p"));
            inlines(node, QString(), false);
            m_builder.finish();
        } else if (type == QLatin1String("code_block")) {
            QString literal = QString::fromUtf8(cmark_node_get_literal(node));
            // A code block's literal ends in a line feed, which would give one empty line too many
            // when split. "a\nb\n" is cut to "a\nb" and gives two "code" lines; blank lines within
            // the block are kept as "code:".
            literal.chop(literal.endsWith(u'\n') ? 1 : 0);
            for (const QString &line : literal.split(u'\n')) {
                m_builder.start(QStringLiteral("code"));
                m_builder.add(line, QString());
                m_builder.finish();
            }
        } else if (type == QLatin1String("html_block")) {
            // The separator between two lists; shows nothing.
            if (QString::fromUtf8(cmark_node_get_literal(node)).trimmed() != QLatin1String("<!-- -->")) {
                surprise(QStringLiteral("HTML block %1").arg(QString::fromUtf8(cmark_node_get_literal(node))));
            }
        } else {
            // Block quotes and thematic breaks land here. An unescaped ">" or "***" from a note's
            // text therefore fails the test even before its lines are compared.
            surprise(type);
        }
    }

private:
    void surprise(const QString &what) { m_rendered.surprises.append(what); }

    // The marks are passed by value, so a letter added for a child ends with that child and does
    // not reach its siblings. For bold "a" with italic "b" inside, the text nodes get "b" and
    // "bi". Marks made by HTML tags cannot travel this way, since a tag is a sibling of the text
    // it marks and not its parent; they come from m_htmlMarks.
    void inlines(cmark_node *node, QString marks, bool inItem)
    {
        for (cmark_node *child = cmark_node_first_child(node); child; child = cmark_node_next(child)) {
            const QString type = QString::fromLatin1(cmark_node_get_type_string(child));
            if (type == QLatin1String("text")) {
                m_builder.add(QString::fromUtf8(cmark_node_get_literal(child)), marks + m_htmlMarks);
            } else if (type == QLatin1String("code")) {
                // A code span has no child nodes. Its text is its literal, in which backslashes
                // and asterisks stand for themselves, so the m is added here and not by going
                // deeper.
                m_builder.add(QString::fromUtf8(cmark_node_get_literal(child)), marks + m_htmlMarks + u'm');
            } else if (type == QLatin1String("emph")) {
                inlines(child, marks + u'i', inItem);
            } else if (type == QLatin1String("strong")) {
                inlines(child, marks + u'b', inItem);
            } else if (type == QLatin1String("strikethrough")) {
                inlines(child, marks + u's', inItem);
            } else if (type == QLatin1String("link")) {
                m_rendered.hrefs.append(QString::fromUtf8(cmark_node_get_url(child)));
                inlines(child, marks + u'l', inItem);
            } else if (type == QLatin1String("linebreak")) {
                // In an item the break stays in the line as U+2028, just as expectedReading()
                // keeps it there. Elsewhere it begins a new line of the same kind, and the loop
                // goes on with the same marks, so bold that spans the break is bold on both lines.
                if (inItem) {
                    m_builder.add(QString(QChar(0x2028)), QString());
                } else {
                    const QString kind = m_builder.kind();
                    m_builder.start(kind);
                }
            } else if (type == QLatin1String("html_inline")) {
                html(QString::fromUtf8(cmark_node_get_literal(child)));
            } else {
                // A soft break is among the surprises: a bare line feed between two text lines
                // would be shown as a space, so the export has to write hard breaks. Images end
                // here as well.
                surprise(QStringLiteral("inline %1").arg(type));
            }
        }
    }

    // An opening tag adds its letter and a closing tag takes out the latest one of that letter.
    // The letters last from one inlines() call to the next, so a tag left open would mark the
    // lines after it and show up in the comparison.
    void html(const QString &tag)
    {
        // The same letters as for the Markdown delimiters, so a reading does not tell which of the
        // two forms the export chose. That choice is tested by the "contains" column of
        // roundTrip_data().
        static const QHash<QString, QChar> marks{{QStringLiteral("strong"), u'b'},
                                                 {QStringLiteral("em"), u'i'},
                                                 {QStringLiteral("del"), u's'},
                                                 {QStringLiteral("mark"), u'h'},
                                                 {QStringLiteral("u"), u'u'}};
        // Takes bare lower-case tags only. A tag with an attribute, a comment or a self-closing
        // tag does not match and is reported.
        static const QRegularExpression form(QStringLiteral("^<(/?)([a-z]+)>$"));
        const QRegularExpressionMatch match = form.match(tag);
        if (!match.hasMatch() || !marks.contains(match.captured(2))) {
            surprise(QStringLiteral("HTML %1").arg(tag));
            return;
        }
        const QChar mark = marks.value(match.captured(2));
        if (match.captured(1).isEmpty()) {
            m_htmlMarks += mark;
        } else {
            m_htmlMarks.remove(m_htmlMarks.lastIndexOf(mark), 1);
        }
    }

    Rendered &m_rendered;
    LineBuilder m_builder;
    QString m_htmlMarks;

public:
    // Closes the last line and hands all of them over. Without this call Rendered::lines stays
    // empty.
    void finish() { m_rendered.lines = m_builder.lines(); }
};

Rendered render(const QByteArray &markdown)
{
    Rendered rendered;
    const Document document = parseMarkdown(markdown);
    Walker walker(rendered);
    walker.block(document.get(), 0);
    walker.finish();
    // Leading white space is written as no-break spaces, so that it shows.
    for (QString &line : rendered.lines) {
        // No kind holds a colon, so the first one ends the kind, whatever the text holds.
        const qsizetype colon = line.indexOf(u':') + 1;
        qsizetype i = colon;
        if (i < line.size() && line[i] == u'{') {
            i = line.indexOf(u'}', i) + 1;
        }
        // Stops at the first other character, so a no-break space further on is kept. Example: a
        // line of four no-break spaces and "indented" becomes "p:    indented", equal to what the
        // note says.
        while (i < line.size() && line[i] == QChar(0xA0)) {
            line[i++] = u' ';
        }
    }
    return rendered;
}

// What the note says, as a reader of its Markdown should see it after the documented losses:
// sizes and time stamps plain, empty lines gone, whole code lines without marks, a tab at a
// line's start as four spaces.
Reading expectedReading(const QString &title, const QByteArray &text, const QMNoteMarkup *markup,
                        const QStringList &exported = {})
{
    // The text of each link, and whether it is written as one.
    QHash<int, QString> linkTexts;
    // A link can be cut into several runs, for instance by bold inside it, so its text is gathered
    // under its id. A run stores only its end, a byte offset into the UTF-8 text, and begins where
    // the run before it ended. Id 0 means no link.
    if (markup) {
        qsizetype start = 0;
        for (const QMNoteMarkup::Run &run : markup->runs()) {
            if (run.link != 0) {
                linkTexts[run.link] += QString::fromUtf8(text.mid(start, run.end - start));
            }
            start = run.end;
        }
    }
    // Decides which links should come out as links. A URL does; a link to a note does only if its
    // whole text is one of the exported titles, letter case aside; a broken link stays plain text
    // even when a note of that title exists. The titles given here must match those known to the
    // writer's LinkTarget, or the two sides disagree.
    const auto isLink = [&](quint16 id) {
        if (!markup || id == 0) {
            return false;
        }
        switch (markup->link(id).kind) {
        case QMNoteMarkup::LinkKind::Url:
            return true;
        case QMNoteMarkup::LinkKind::Internal:
            return exported.contains(linkTexts.value(id), Qt::CaseInsensitive);
        default:
            return false;
        }
    };
    LineBuilder builder;
    if (!title.trimmed().isEmpty()) {
        builder.start(QStringLiteral("h1"));
        builder.add(title, QString());
    }
    // One UTF-16 unit with its marks. A character outside the basic plane takes two entries with
    // equal marks, which LineBuilder puts together again.
    struct Char
    {
        QChar c;
        quint16 marks;
        bool link;
    };
    // Starts with one line and gets another at each line feed, so an index into it is the line
    // number that lineDepth() takes.
    QList<QList<Char>> lines(1);
    const QString all = QString::fromUtf8(text);
    // Character offsets of the runs' byte offsets.
    qsizetype run = 0;
    // The UTF-8 offset of all[i], counted along because the runs end at byte offsets while the
    // text is walked in UTF-16 units. In "éa" with a run ending at 2, é is at byte 0 and inside
    // the run; é adds 2, so a is at byte 2 and belongs to the next run.
    qsizetype byte = 0;
    for (qsizetype i = 0; i < all.size(); ++i) {
        const QChar c = all[i];
        // A loop and not a single step, so that a run without any characters is passed over as
        // well. Behind the last run there are no marks.
        while (markup && run < markup->runs().size() && byte >= qsizetype(markup->runs()[run].end)) {
            ++run;
        }
        const bool inRun = markup && run < markup->runs().size();
        const quint16 marks = inRun ? markup->runs()[run].marks : 0;
        const bool link = inRun && isLink(markup->runs()[run].link);
        // A surrogate pair is 4 bytes in UTF-8. They are counted at its first half, and the second
        // half is taken in the same round, so the offset never lies inside a character.
        byte += c.isHighSurrogate() ? 4 : QString(c).toUtf8().size();
        if (c.isHighSurrogate()) {
            lines.last().append({c, marks, link});
            lines.last().append({all[++i], marks, link});
            continue;
        }
        if (c == u'\n') {
            lines.append(QList<Char>());
        } else {
            lines.last().append({c, marks, link});
        }
    }
    const auto plainOf = [](const QList<Char> &line) {
        QString plain;
        for (const Char &c : line) {
            plain += c.c;
        }
        return plain;
    };
    // The title is already there as "h1", so a first line that repeats it is left out, white space
    // at the ends aside. A first line that is a list item, or that differs from the title, is
    // kept.
    if (!lines.isEmpty() && (!markup || markup->lineDepth(0) == 0) && plainOf(lines[0]).trimmed() == title.trimmed()) {
        lines[0].clear();
        // The line is marked and not removed, because removing it would shift the later lines
        // against the numbers that lineDepth() expects.
        lines[0].append({QChar(0xFFFF), 0, false}); // dropped below
    }
    // The note depths of the items that the next item could sit under, strictly rising. Its size
    // is the level a reader sees, which can be less than the depth in the note.
    QList<int> depths;
    for (qsizetype n = 0; n < lines.size(); ++n) {
        const QList<Char> &line = lines[n];
        if (!line.isEmpty() && line[0].c == QChar(0xFFFF)) {
            continue;
        }
        const int depth = markup ? markup->lineDepth(n) : 0;
        // A line of white space only shows as an empty one, outside code.
        const bool blank
            = std::all_of(line.cbegin(), line.cend(), [](const Char &c) { return c.c == u' ' || c.c == u'\t'; });
        // White space in code does show, so a line with only monospace spaces keeps them and
        // becomes a code line. An empty line is no code.
        const bool allCode = !line.isEmpty() && std::all_of(line.cbegin(), line.cend(), [](const Char &c) {
            return c.marks & QMNoteMarkup::Monospace;
        });
        // "line" refers to this same element, so the checks below see the emptied line: a plain
        // one is skipped, while a blank list item goes on as an item without text.
        if (blank && !allCode) {
            lines[n].clear();
        }
        // An empty line gives nothing to read but ends the list, so the next item begins again at
        // level 1.
        if (line.isEmpty() && depth == 0) {
            depths.clear();
            continue;
        }
        // Would be true for an empty line as well, but it is asked only at depth 0, where empty
        // lines have already been skipped.
        const auto all = [&](quint16 mark) {
            return std::all_of(line.cbegin(), line.cend(), [mark](const Char &c) { return c.marks & mark; });
        };
        QString kind = QStringLiteral("p");
        bool code = false;
        if (depth > 0) {
            // Takes off the items as deep as this one or deeper; what is left are its parents.
            // Depths 1, 3, 2 give the stacks [1], [1,3], [1,2] and so "li1", "li2", "li2". A note
            // that skips a level still reads without a gap, as a Markdown list cannot skip one.
            while (!depths.isEmpty() && depths.last() >= depth) {
                depths.removeLast();
            }
            depths.append(depth);
            kind = QStringLiteral("li%1").arg(depths.size());
        } else {
            depths.clear();
            // The order matters: a line that is wholly monospace and also Huge is code and not a
            // heading. Marks on a part of the line change nothing here, so one big word leaves it
            // a paragraph. List items get neither headings nor code lines.
            if (all(QMNoteMarkup::Monospace)) {
                kind = QStringLiteral("code");
                code = true;
            } else if (all(QMNoteMarkup::Huge)) {
                kind = QStringLiteral("h2");
            } else if (all(QMNoteMarkup::Large)) {
                kind = QStringLiteral("h3");
            }
        }
        builder.start(kind);
        bool atStart = true;
        for (const Char &c : line) {
            // In a paragraph, U+2028 separates lines like a line feed, and the white-space rule
            // for line starts applies anew. In the other kinds the character stays in the line.
            if (c.c == QChar(0x2028) && kind == QLatin1String("p")) {
                builder.start(kind);
                atStart = true;
                continue;
            }
            QString marks;
            // A fenced block shows its text as it is, so bold or links on a code line are lost and
            // none is expected.
            if (!code) {
                // The sizes are missing here because inside a line they are among the losses. The
                // order of the table does not matter, as add() sorts the letters.
                const std::pair<quint16, QChar> letters[]
                    = {{QMNoteMarkup::Bold, u'b'},      {QMNoteMarkup::Italic, u'i'},
                       {QMNoteMarkup::Strike, u's'},    {QMNoteMarkup::Highlight, u'h'},
                       {QMNoteMarkup::Underline, u'u'}, {QMNoteMarkup::Monospace, u'm'}};
                for (const auto &[mark, letter] : letters) {
                    if (c.marks & mark) {
                        marks += letter;
                    }
                }
                if (c.link) {
                    marks += u'l';
                }
            }
            // Leaves atStart true, so two tabs at the start give eight spaces. A tab after the
            // first visible character, or in monospace, is expected as a tab.
            if (atStart && !code && c.c == u'\t' && !(c.marks & QMNoteMarkup::Monospace)) {
                builder.add(QStringLiteral("    "), marks);
                continue;
            }
            atStart = atStart && (c.c == u' ' || c.c == u'\t');
            builder.add(QString(c.c), marks);
        }
        // Has to come before the next start(). An item "a", break, "- b", break keeps the first
        // break and loses the second.
        builder.dropTrailingBreak();
    }
    return builder.lines();
}

// Finds no target for any title. It goes with the empty default of expectedReading()'s "exported":
// under both, links to notes are plain text.
QMMarkdownWriter::LinkTarget noLinks()
{
    return [](const QString &) { return std::optional<QString>(); };
}

QByteArray markdownOf(const QMNoteFileParser::Content &content, const QMMarkdownWriter::Options &options = {},
                      const QMMarkdownWriter::LinkTarget &links = noLinks(),
                      const QString &path = QStringLiteral("T.md"))
{
    // A missing title or text is written as an empty one. The note borrows the markup as a raw
    // pointer, so the content has to live until write() returns.
    QMMarkdownWriter::Note note{content.title.value_or(QString()), content.text.value_or(QByteArray()),
                                content.markup.get(), content.notebook, path};
    return QMMarkdownWriter::write(note, options, links);
}

// Whether this build's parser can read the note's marks: cmark 0.30 has no strike-through.
bool readableHere(const QMNoteMarkup *markup)
{
#ifdef QUILLMERE_CMARK_GFM
    Q_UNUSED(markup);
    return true;
#else
    // A single struck run rules out the whole note, since the reading is compared as a whole.
    return !markup || std::none_of(markup->runs().cbegin(), markup->runs().cend(), [](const QMNoteMarkup::Run &run) {
        return run.marks & QMNoteMarkup::Strike;
    });
#endif
}

// The Qt Test macros return only from this function when they fail. The row is then marked as
// failed, but the calling test goes on with its next statement.
void compareReadings(const QByteArray &markdown, const Reading &expected)
{
    const Rendered rendered = render(markdown);
    QVERIFY2(rendered.surprises.isEmpty(),
             qPrintable(rendered.surprises.join(u'\n') + QLatin1String("\n--- in:\n") + QString::fromUtf8(markdown)));
    // QCOMPARE names only the first differing entry of two lists, so the Markdown and both
    // readings are printed in full first.
    if (rendered.lines != expected) {
        qWarning().noquote() << "Markdown:\n" << QString::fromUtf8(markdown);
        qWarning().noquote() << "read:\n" << rendered.lines.join(u'\n');
        qWarning().noquote() << "expected:\n" << expected.join(u'\n');
    }
    QCOMPARE(rendered.lines, expected);
}

} // namespace

// Qt Test runs each test slot once for every row of the slot with the same name and "_data";
// reader_keepsNothingOfTheNoteBefore() has no such slot and runs once. A new test has to be
// declared here among the private slots, or it is not run.
class TestMarkdown : public QObject
{
    Q_OBJECT

private slots:
    void reader_keepsTheMarkup_data();
    void reader_keepsTheMarkup();
    void reader_keepsNothingOfTheNoteBefore();
    void roundTrip_data();
    void roundTrip();
    void roundTrip_realNotes_data();
    void roundTrip_realNotes();
    void links_data();
    void links();
    void frontMatter_data();
    void frontMatter();
};

// The markup as the reader keeps it, shown as the reading the note should give.
void TestMarkdown::reader_keepsTheMarkup_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("split runs are merged") << QByteArray("T\n<bold><highlight>for<italic>matti</italic></highlight>"
                                                         "</bold><bold><highlight>ng</highlight></bold>")
                                           << QStringList{"h1:T", "p:{bh}for{bhi}matti{bh}ng"};
    // The space between the two elements has no mark of its own and joins the struck stretch
    // before it, hence one stretch "{s}a b" and not three.
    QTest::newRow("both strike names") << QByteArray("T\n<strikethrough>a</strikethrough> <strikeout>b</strikeout>")
                                       << QStringList{"h1:T", "p:{s}a b"};
    QTest::newRow("unknown element keeps its text")
        << QByteArray("T\n<centered>mid</centered> <task>do</task>") << QStringList{"h1:T", "p:mid do"};
    QTest::newRow("sizes and time stamps keep their text")
        << QByteArray("T\n<size:small>s</size:small> <datetime>today</datetime> x")
        << QStringList{"h1:T", "p:s today x"};
    // Here an inner list sits inside its parent item. The next row wraps each line in lists of its
    // own instead, and the depth shows only in how many are nested. Both have to give the same
    // levels.
    QTest::newRow("Tomboy nesting")
        << QByteArray("T\n<list><list-item dir=\"ltr\">a\n<list><list-item dir=\"ltr\">b\n</list-item></list>"
                      "</list-item><list-item dir=\"ltr\">c</list-item></list>\nafter")
        << QStringList{"h1:T", "li1:a", "li2:b", "li1:c", "p:after"};
    QTest::newRow("tomboy-ng nesting")
        << QByteArray("T\n<list><list-item dir=\"ltr\">a</list-item></list>\n<list><list-item dir=\"ltr\"><list>"
                      "<list-item dir=\"ltr\">b</list-item></list></list-item></list>\n"
                      "<list><list-item dir=\"ltr\">c</list-item></list>\n")
        << QStringList{"h1:T", "li1:a", "li2:b", "li1:c"};
}

// The expected lines are written by hand, so this tests expectedReading() along with the parser.
// The round trips below take its answer as the measure.
void TestMarkdown::reader_keepsTheMarkup()
{
    QFETCH(QByteArray, content);
    QFETCH(QStringList, expected);
    const QMNoteFileParser::Content parsed
        = QMNoteFileParser::parse(noteFile("T", content), QMNoteFileParser::Markup::Kept);
    // Needed before the comparison, because expectedReading() accepts a null markup and would then
    // read the note as plain text.
    QVERIFY(parsed.markup);
    QCOMPARE(expectedReading(*parsed.title, *parsed.text, parsed.markup.get()), expected);
    // The text the plain-text export writes is the same with the markup as without it.
    QCOMPARE(*parsed.text, *QMNoteFileParser::parse(noteFile("T", content)).text);
}

// The parser gathers each note's markup in room kept from the note before: a note with every
// part of the markup leaves nothing of it to the plain note read next, and the same note read
// again gives the same markup.
void TestMarkdown::reader_keepsNothingOfTheNoteBefore()
{
    const QByteArray full = noteFile("T",
                                     "T\n<bold>b</bold> <link:bugzilla uri=\"http://b.org/1\">#1</link:bugzilla>\n"
                                     "<list><list-item dir=\"rtl\">item</list-item></list>",
                                     "  <create-date>2020-01-01T10:00:00.0000000+01:00</create-date>\n"
                                     "  <last-change-date>2020-01-02T10:00:00.0000000+01:00</last-change-date>\n"
                                     "  <tags><tag>system:notebook:Book</tag><tag>work</tag></tags>\n");
    const QMNoteFileParser::Content first = QMNoteFileParser::parse(full, QMNoteFileParser::Markup::Kept);
    QVERIFY(first.markup);
    // Link ids count from 1, as 0 in a run means no link. The one link is therefore link(1).
    QCOMPARE(first.markup->linkCount(), 1);
    QCOMPARE(first.markup->link(1).uri, QStringLiteral("http://b.org/1"));
    QCOMPARE(first.markup->lineDepth(2), 1);
    QVERIFY(first.markup->isRightToLeft(2));
    QCOMPARE(first.markup->tags(), QStringList({QStringLiteral("system:notebook:Book"), QStringLiteral("work")}));
    QCOMPARE(first.markup->createDate(), QByteArrayView("2020-01-01T10:00:00.0000000+01:00"));
    QCOMPARE(first.markup->lastChangeDate(), QByteArrayView("2020-01-02T10:00:00.0000000+01:00"));

    const QMNoteFileParser::Content plain
        = QMNoteFileParser::parse(noteFile("P", "P\nplain\nlines"), QMNoteFileParser::Markup::Kept);
    QVERIFY(plain.markup);
    QVERIFY(plain.markup->runs().isEmpty());
    QCOMPARE(plain.markup->linkCount(), 0);
    QCOMPARE(plain.markup->lineDepth(2), 0);
    QVERIFY(!plain.markup->isRightToLeft(2));
    QVERIFY(plain.markup->tags().isEmpty());
    QVERIFY(plain.markup->createDate().isEmpty());
    QVERIFY(plain.markup->lastChangeDate().isEmpty());

    // Read a third time, after the plain note. "first" is still held, so this also shows that its
    // markup was not changed by the later reads.
    QVERIFY(*QMNoteFileParser::parse(full, QMNoteFileParser::Markup::Kept).markup == *first.markup);
}

// Each row: a note's content; what a CommonMark parser reads from its Markdown must be what the
// note says (expectedReading), and, where given, the Markdown must hold `contains`.
void TestMarkdown::roundTrip_data()
{
    // The content is the XML inside the note, so "&gt;" stands for ">" in its text, and each "\\"
    // in these C++ strings is one backslash. An empty "contains" means that only the reading is
    // checked.
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QByteArray>("contains");

    // Escaping: one row per rule.
    QTest::newRow("heading mark") << QByteArray("T\n# not a heading") << QByteArray("\\# not");
    QTest::newRow("quote") << QByteArray("T\n&gt; not a quote") << QByteArray();
    QTest::newRow("dash item") << QByteArray("T\n- not an item") << QByteArray();
    QTest::newRow("plus item") << QByteArray("T\n+ not an item") << QByteArray();
    QTest::newRow("star item") << QByteArray("T\n* not an item") << QByteArray();
    QTest::newRow("numbered item") << QByteArray("T\n1. not an item\n2020) neither") << QByteArray("1\\.");
    // Unescaped, "===" would turn the line above it into a heading, and two "p" lines would be
    // read as one "h1". The dashes in the next row would make it an "h2".
    QTest::newRow("setext equals") << QByteArray("T\nTitle\n===") << QByteArray();
    QTest::newRow("setext dashes") << QByteArray("T\nTitle\n---") << QByteArray();
    QTest::newRow("thematic breaks") << QByteArray("T\n***\n\n___\n\n- - -") << QByteArray();
    QTest::newRow("emphasis characters") << QByteArray("T\n2*3*4 a_b_c __x__ **y**") << QByteArray();
    QTest::newRow("backticks") << QByteArray("T\n`code` and ``more``") << QByteArray();
    QTest::newRow("brackets and image") << QByteArray("T\n[a](b) ![c](d) [e]: /f") << QByteArray();
    QTest::newRow("angle brackets") << QByteArray("T\n&lt;b&gt;bold&lt;/b&gt; &lt;http://x.org&gt;") << QByteArray();
    // The note's text is "&copy;" itself, six characters. A parser must give back those and not
    // the sign they stand for.
    QTest::newRow("entity") << QByteArray("T\n&amp;copy; &amp;#169;") << QByteArray();
    // Tells most in the GFM build, where "~~two~~" left unescaped would be read as struck. The
    // text carries no strike mark, so the other build runs the row too.
    QTest::newRow("pipe and tilde") << QByteArray("T\na | b ~one~ ~~two~~") << QByteArray();
    QTest::newRow("backslash") << QByteArray("T\na \\* b \\\\ c") << QByteArray();
    // A backslash at a line's end is how the export writes a hard break, so one from the text has
    // to be escaped, or it would vanish into the break.
    QTest::newRow("backslash at line end") << QByteArray("T\nends in \\\nnext line") << QByteArray();
    // Four spaces at the start of a block would make it an indented code block. The export writes
    // no-break spaces, which render() turns back.
    QTest::newRow("leading spaces and tab") << QByteArray("T\n    indented\n\tcommand") << QByteArray("&nbsp;");
    // CommonMark strips spaces at the end of a paragraph, so the last one is written as a
    // character reference. The two after "after" are followed by the break's backslash and need
    // none.
    QTest::newRow("trailing spaces") << QByteArray("T\nspace after  \nnext \n\n<list><list-item>item \n"
                                                   "</list-item></list>")
                                     << QByteArray("after  \\\nnext&#32;\n");
    QTest::newRow("white space only") << QByteArray("T\na\n  \n\t\nb\n<list><list-item> </list-item></list>")
                                      << QByteArray("a\n\nb\n\n-\n");
    QTest::newRow("code fence characters") << QByteArray("T\n```\n~~~") << QByteArray();
    QTest::newRow("html block start") << QByteArray("T\n&lt;div&gt;\n&lt;!-- c --&gt;") << QByteArray();
    // CommonMark takes a lone carriage return for a line ending, while the note has it inside one
    // line.
    QTest::newRow("carriage return") << QByteArray("T\na&#13;b") << QByteArray();

    // Marks.
    QTest::newRow("split runs") << QByteArray("T\n<bold><highlight>for<italic>matti</italic></highlight></bold>"
                                              "<bold><highlight>ng</highlight></bold>")
                                << QByteArray();
    // Between a letter and a quotation mark "**" cannot open bold, so a**"b"**c would show its
    // asterisks. The tag is the form that works there.
    QTest::newRow("punctuation inside, letters outside")
        << QByteArray("T\na<bold>\"b\"</bold>c") << QByteArray("<strong>");
    QTest::newRow("white space inside") << QByteArray("T\nx<bold> bold </bold>y and <italic> it</italic>")
                                        << QByteArray();
    QTest::newRow("both strike names")
        << QByteArray("T\n<strikethrough>old</strikethrough> <strikeout>older</strikeout>") << QByteArray("~~old");
    QTest::newRow("highlight and underline")
        << QByteArray("T\n<highlight>hi</highlight> <underline>un</underline>") << QByteArray("<mark>hi</mark>");
    QTest::newRow("bold in monospace") << QByteArray("T\nrun <monospace>ls <bold>-l</bold></monospace> now")
                                       << QByteArray();
    // A code span's fence must be a run of backticks that its text does not hold. "a`b``c" has
    // runs of one and two, so neither will do. A text that begins with a backtick needs a space of
    // padding, which the parser takes off.
    QTest::newRow("backticks in monospace")
        << QByteArray("T\n<monospace>a`b``c</monospace> and <monospace>`x</monospace>") << QByteArray();
    QTest::newRow("marks crossing list items")
        << QByteArray("T\n<list><list-item dir=\"ltr\">a <bold>b\n</bold></list-item><list-item dir=\"ltr\"><bold>c"
                      "</bold> d</list-item></list>")
        << QByteArray();
    QTest::newRow("nested same delimiters") << QByteArray("T\n<bold><italic>both</italic> bold</bold> <italic>it<bold>"
                                                          "b</bold></italic>")
                                            << QByteArray();
    QTest::newRow("marks next to escapes") << QByteArray("T\n*<bold>x</bold>* _<italic>y</italic>_") << QByteArray();
    QTest::newRow("headings") << QByteArray("T\n<size:huge><bold>Index</bold></size:huge>\n<bold><size:large>Sub"
                                            "</size:large></bold>\ntext <size:huge>big</size:huge> # x")
                              << QByteArray("## **Index**");
    // A heading's closing run of hashes is dropped by the parser, so an unescaped "C# #" would be
    // read as "C#".
    QTest::newRow("heading with hashes") << QByteArray("T\n<size:huge>C# #</size:huge>") << QByteArray();
    // The text holds three backticks, so the fence needs four. The asterisks stay as they are,
    // since nothing is escaped inside a block.
    QTest::newRow("code block") << QByteArray("T\n<monospace>$ ls ```\n  *x*\n</monospace>after")
                                << QByteArray("````\n$ ls ```\n  *x*\n````");
    QTest::newRow("paragraph lines") << QByteArray("T\none\ntwo\n\n\n\nthree") << QByteArray("one\\\ntwo\n\nthree");
    // The note's title is "T" in these rows, so this first line does not repeat it and is expected
    // as a paragraph below the heading.
    QTest::newRow("first line differs from the title") << QByteArray("new note text\nmore") << QByteArray();
    QTest::newRow("empty first line") << QByteArray("\nbody") << QByteArray();

    // Lists.
    QTest::newRow("Tomboy nesting")
        << QByteArray("T\n<list><list-item dir=\"ltr\">a\n<list><list-item dir=\"ltr\">b\n</list-item></list>"
                      "</list-item><list-item dir=\"ltr\">c</list-item></list>\nafter")
        << QByteArray("- a\n  - b\n- c\n\nafter");
    QTest::newRow("tomboy-ng nesting")
        << QByteArray("T\n<list><list-item dir=\"ltr\">a</list-item></list>\n<list><list-item dir=\"ltr\"><list>"
                      "<list-item dir=\"ltr\">b</list-item></list></list-item></list>\n"
                      "<list><list-item dir=\"ltr\">c</list-item></list>\n")
        << QByteArray("- a\n  - b\n- c\n");
    // "deep" is nested three deep with no item above it, and "one" follows at the outermost level.
    // Both are expected as "li1".
    QTest::newRow("depth jumps")
        << QByteArray("T\n<list><list-item><list><list-item><list><list-item>deep\n</list-item></list></list-item>"
                      "</list></list-item><list-item>one</list-item></list>")
        << QByteArray();
    QTest::newRow("empty items") << QByteArray("T\n<list><list-item dir=\"ltr\">\n</list-item><list-item dir=\"ltr\">x"
                                               "</list-item></list>\n<list><list-item dir=\"ltr\"></list-item></list>")
                                 << QByteArray();
    // Without a blank line between them, "plain" would count as a continuation of the item's
    // paragraph and not as one of its own.
    QTest::newRow("plain line right after a list")
        << QByteArray("T\n<list><list-item dir=\"ltr\">a</list-item></list>\nplain") << QByteArray();
    QTest::newRow("two lists apart") << QByteArray("T\n<list><list-item>a\n</list-item></list>\n<list><list-item>b"
                                                   "</list-item></list>")
                                     << QByteArray();
    // The text after the break begins with "- ", which would open a nested list if it were not
    // escaped. The final break shows nothing and is dropped from the expectation.
    QTest::newRow("line break in an item")
        << QByteArray("T\n<list><list-item dir=\"ltr\">a&#x2028;- b&#x2028;</list-item></list>") << QByteArray();
    QTest::newRow("item text that looks like markup")
        << QByteArray("T\n<list><list-item dir=\"ltr\"># x\n</list-item><list-item dir=\"ltr\">1. y</list-item>"
                      "</list>")
        << QByteArray();
}

void TestMarkdown::roundTrip()
{
    QFETCH(QByteArray, content);
    QFETCH(QByteArray, contains);
    const QMNoteFileParser::Content parsed
        = QMNoteFileParser::parse(noteFile("T", content), QMNoteFileParser::Markup::Kept);
    QVERIFY(parsed.markup);
    const QByteArray markdown = markdownOf(parsed);
    // Comes before the skip, so the build without strike-through still checks the text that was
    // written, such as "~~old".
    if (!contains.isEmpty()) {
        QVERIFY2(markdown.contains(contains), markdown.constData());
    }
    if (!readableHere(parsed.markup.get())) {
        QSKIP("a strike-through, which only GFM's parser reads");
    }
    compareReadings(markdown, expectedReading(*parsed.title, *parsed.text, parsed.markup.get()));
}

void TestMarkdown::roundTrip_realNotes_data()
{
    // Skipping in the data slot skips the test as a whole, so a checkout without the real notes
    // does not fail.
    if (!addRealNoteRows()) {
        QSKIP(qPrintable(QStringLiteral("no real notes at %1").arg(sharedFixtures())));
    }
}

void TestMarkdown::roundTrip_realNotes()
{
    QFETCH(QString, path);
    const std::optional<QMNoteFileParser::Content> read = readRealNote(path);
    if (!read) {
        QSKIP("not a readable note");
    }
    // Refers into "read", which has to stay in scope until the comparison is done.
    const QMNoteFileParser::Content &parsed = *read;
    if (!readableHere(parsed.markup.get())) {
        QSKIP("a strike-through, which only GFM's parser reads");
    }
    const QByteArray markdown = markdownOf(parsed);
    compareReadings(markdown, expectedReading(*parsed.title, *parsed.text, parsed.markup.get()));
}

// Each row: the titles of the export's other notes, a line of links, and the targets a parser
// reads from it. Every target names a file of the export.
void TestMarkdown::links_data()
{
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("hrefs");
    QTest::addColumn<QByteArray>("obsidian"); // what the Obsidian flavour holds

    // The order counts: links() adds "T" first and then these, so the title at index i here has
    // the file name at index i + 1.
    const QStringList titles{"Spaces in it", "Open (paren", "C# #2", "100% done", "Café ünïcode", "Why?", "Plan a/b"};
    QTest::newRow("spaces") << titles << QByteArray("T\n<link:internal>Spaces in it</link:internal>")
                            << QStringList{"Spaces%20in%20it.md"} << QByteArray("[[Spaces in it]]");
    // An unbalanced parenthesis would end or break a link target, so it is percent-encoded.
    QTest::newRow("parenthesis") << titles << QByteArray("T\n<link:internal>Open (paren</link:internal>")
                                 << QStringList{"Open%20%28paren.md"} << QByteArray("[[Open (paren]]");
    // In an Obsidian wiki link "#" leads to a heading inside a note, so for this title that
    // flavour falls back to an ordinary Markdown link.
    QTest::newRow("hash") << titles << QByteArray("T\n<link:internal>C# #2</link:internal>")
                          << QStringList{"C%23%20%232.md"} << QByteArray("(C%23%20%232.md)");
    QTest::newRow("percent") << titles << QByteArray("T\n<link:internal>100% done</link:internal>")
                             << QStringList{"100%25%20done.md"} << QByteArray("[[100% done]]");
    QTest::newRow("non-ASCII") << titles << QByteArray("T\n<link:internal>Café ünïcode</link:internal>")
                               << QStringList{"Caf%C3%A9%20%C3%BCn%C3%AFcode.md"} << QByteArray();
    QTest::newRow("question mark") << titles << QByteArray("T\n<link:internal>Why?</link:internal>")
                                   << QStringList{"Why%3F.md"} << QByteArray();
    // The file name cannot hold the slash and has "_" instead. The wiki link then names the file
    // first and the shown text after "|". The next row needs the same form because of the letter
    // case.
    QTest::newRow("slash in the title") << titles << QByteArray("T\n<link:internal>Plan a/b</link:internal>")
                                        << QStringList{"Plan%20a_b.md"} << QByteArray("[[Plan a_b|Plan a/b]]");
    QTest::newRow("other case") << titles << QByteArray("T\n<link:internal>spaces IN it</link:internal>")
                                << QStringList{"Spaces%20in%20it.md"} << QByteArray("[[Spaces in it|spaces IN it]]");
    QTest::newRow("missing target") << titles << QByteArray("T\n<link:internal>Gone</link:internal>") << QStringList()
                                    << QByteArray("Gone");
    // "Why?" is one of the titles, but a link the note marks as broken still gets no target.
    QTest::newRow("broken") << titles << QByteArray("T\n<link:broken>Why?</link:broken>") << QStringList()
                            << QByteArray();
    // Two URL elements side by side, with a note link inside the first, make up one address. A
    // single target is expected, and none for the inner link.
    QTest::newRow("note link inside a URL, split URL")
        << titles
        << QByteArray("T\n<link:url>https://bugs.example.org/<link:internal>Why?</link:internal></link:url>"
                      "<link:url>/+bug/512204</link:url>")
        << QStringList{"https://bugs.example.org/Why?/+bug/512204"} << QByteArray();
    QTest::newRow("URL with its text") << titles << QByteArray("T\n<link:url>http://a.org/x_(y)</link:url>")
                                       << QStringList{"http://a.org/x_(y)"} << QByteArray();
    QTest::newRow("e-mail") << titles << QByteArray("T\n<link:url>someone@example.com</link:url>")
                            << QStringList{"mailto:someone@example.com"} << QByteArray();
    // "&amp;" is XML for "&" in the attribute. The target has to come back with a plain "&" and
    // not with the rest read as an entity.
    QTest::newRow("bug link") << titles
                              << QByteArray("T\n<link:bugzilla uri=\"http://bugzilla.gnome.org/show_bug.cgi?"
                                            "id=1&amp;x=2\">#1</link:bugzilla>")
                              << QStringList{"http://bugzilla.gnome.org/show_bug.cgi?id=1&x=2"} << QByteArray();
}

void TestMarkdown::links()
{
    QFETCH(QStringList, titles);
    QFETCH(QByteArray, content);
    QFETCH(QStringList, hrefs);
    QFETCH(QByteArray, obsidian);
    // "T" is added first and so has index 0, whose file name is the path of the note that is
    // written. The lambda below holds "targets" by reference, so it must not be used beyond this
    // function.
    QMExportLinkTargets targets(QStringLiteral("/dest"), QStringLiteral(".md"));
    targets.add(QStringLiteral("T"));
    for (const QString &title : titles) {
        targets.add(title);
    }
    const QMMarkdownWriter::LinkTarget linkTarget = [&](const QString &t) { return targets.target(t); };
    const QMNoteFileParser::Content parsed
        = QMNoteFileParser::parse(noteFile("T", content), QMNoteFileParser::Markup::Kept);
    const QByteArray markdown = markdownOf(parsed, {}, linkTarget, targets.fileName(0));
    compareReadings(markdown, expectedReading(*parsed.title, *parsed.text, parsed.markup.get(), titles));
    const Rendered rendered = render(markdown);
    QCOMPARE(rendered.hrefs, hrefs);
    QStringList files;
    // Runs to titles.size() inclusive, because "T" was added besides the titles: seven titles give
    // eight names.
    for (qsizetype i = 0; i <= titles.size(); ++i) {
        files.append(targets.fileName(i));
    }
    for (const QString &href : rendered.hrefs) {
        // A colon marks an address with a scheme, such as "http:" or "mailto:". The others must be
        // the name of an exported file once their percent signs are decoded.
        if (!href.contains(u':')) {
            QVERIFY2(files.contains(QUrl::fromPercentEncoding(href.toUtf8())), qPrintable(href));
        }
    }
    if (!obsidian.isEmpty()) {
        const QByteArray flavoured
            = markdownOf(parsed, {QMMarkdownWriter::Flavour::Obsidian, false}, linkTarget, targets.fileName(0));
        QVERIFY2(flavoured.contains(obsidian), flavoured.constData());
    }
}

namespace {

// The front matter's mapping as a YAML parser reads it: each key's scalar, and whether it was
// quoted; a sequence as its scalars joined by "|".
QHash<QString, std::pair<QString, bool>> readFrontMatter(const QByteArray &markdown, QString *error)
{
    QHash<QString, std::pair<QString, bool>> values;
    if (!markdown.startsWith("---\n")) {
        *error = QStringLiteral("no front matter");
        return values;
    }
    // Searching from 3 lets the line feed of the opening "---" also begin the closing line, so
    // empty front matter is found. The length end - 3 keeps the last line feed: in "---\na:
    // 1\n---\n" end is 8, and five characters from 4 on give "a: 1\n".
    const qsizetype end = markdown.indexOf("\n---\n", 3);
    const QByteArray yamlText = markdown.mid(4, end - 3);
    yaml_parser_t parser;
    yaml_parser_initialize(&parser);
    // libyaml reads from this buffer without copying it, so yamlText has to live until the parser
    // is deleted.
    yaml_parser_set_input_string(&parser, reinterpret_cast<const unsigned char *>(yamlText.constData()),
                                 std::size_t(yamlText.size()));
    // Empty while a key is awaited; the first scalar then becomes the key and the next its value.
    // During a sequence it keeps its name, so that the items find their entry.
    QString key;
    bool inSequence = false;
    // A break inside the switch leaves only the switch, hence the flag. The break on a parse error
    // stands outside it and ends the loop; what was read so far is returned along with the error.
    for (bool done = false; !done;) {
        yaml_event_t event;
        if (!yaml_parser_parse(&parser, &event)) {
            *error = QString::fromUtf8(parser.problem);
            break;
        }
        switch (event.type) {
        case YAML_SCALAR_EVENT: {
            const QString value = QString::fromUtf8(reinterpret_cast<const char *>(event.data.scalar.value),
                                                    qsizetype(event.data.scalar.length));
            // Only double quotes count; a plain or single-quoted scalar gives false.
            const bool quoted = event.data.scalar.style == YAML_DOUBLE_QUOTED_SCALAR_STYLE;
            if (inSequence) {
                auto &entry = values[key];
                entry.first += (entry.first.isEmpty() ? QString() : QStringLiteral("|")) + value;
                // After the sequence this tells about its last item only.
                entry.second = quoted;
            } else if (key.isEmpty()) {
                key = value;
            } else {
                values.insert(key, {value, quoted});
                key.clear();
            }
            break;
        }
        case YAML_SEQUENCE_START_EVENT:
            inSequence = true;
            // Entered before any item comes, so a sequence without items is still seen as a key
            // with an empty value.
            values.insert(key, {QString(), true});
            break;
        case YAML_SEQUENCE_END_EVENT:
            inSequence = false;
            key.clear();
            break;
        case YAML_STREAM_END_EVENT:
            done = true;
            break;
        default:
            break;
        }
        // The scalar's bytes belong to the event. They were copied into a QString above, so the
        // event can go.
        yaml_event_delete(&event);
    }
    yaml_parser_delete(&parser);
    return values;
}

} // namespace

// Each row: the note's title, its dates and tags as the file writes them; what a YAML parser
// reads back. Dates keep the note's own offset; a missing or unreadable one leaves its key out.
void TestMarkdown::frontMatter_data()
{
    QTest::addColumn<QByteArray>("title");
    QTest::addColumn<QByteArray>("extra");
    QTest::addColumn<QString>("expectedTitle");
    QTest::addColumn<QString>("created");
    QTest::addColumn<QString>("updated");
    QTest::addColumn<QString>("tags");
    QTest::addColumn<QString>("notebook");

    // The change date stands before the creation date, so the result cannot rest on their order.
    // The fractions of a second are cut off: 48:41.0216110 is expected as 48:41, with -04:00 kept.
    const QByteArray dates = "<last-change-date>2011-09-05T16:48:41.0216110-04:00</last-change-date>"
                             "<create-date>2021-03-04T12:34:56.123456Z</create-date>";
    // Written without quotes, "yes" is a boolean to YAML 1.1 readers, and the title in the next
    // row a date. The test therefore asks for a quoted title as well as the right text.
    QTest::newRow("yes") << QByteArray("yes") << dates << "yes"
                         << "2021-03-04T12:34:56Z"
                         << "2011-09-05T16:48:41-04:00" << QString() << QString();
    QTest::newRow("a date") << QByteArray("2020-01-01") << dates << "2020-01-01"
                            << "2021-03-04T12:34:56Z"
                            << "2011-09-05T16:48:41-04:00" << QString() << QString();
    QTest::newRow("colon") << QByteArray("A: b") << QByteArray() << "A: b" << QString() << QString() << QString()
                           << QString();
    // Unquoted, the rest of the line would be a comment and the title would be empty.
    QTest::newRow("hash") << QByteArray("#x") << QByteArray() << "#x" << QString() << QString() << QString()
                          << QString();
    QTest::newRow("quotes and backslash")
        << QByteArray("Stuff &amp; \"More\" \\ Stuff") << QByteArray() << "Stuff & \"More\" \\ Stuff" << QString()
        << QString() << QString() << QString();
    // A tab, a delete character and U+0085 have to come back unchanged. YAML 1.1 counts the last
    // as a line break, so written raw it would not survive.
    QTest::newRow("control characters") << QByteArray("a&#9;b&#x7f;c&#x85;") << QByteArray()
                                        << QStringLiteral("a\tb\u007fc\u0085") << QString() << QString() << QString()
                                        << QString();
    // "+1000" is expected with its colon, as "+10:00". "yesterday" is no date, so "created" must
    // be absent.
    QTest::newRow("offset without colon, unreadable creation")
        << QByteArray("T")
        << QByteArray("<last-change-date>2020-06-01T12:34:56.123+1000</last-change-date>"
                      "<create-date>yesterday</create-date>")
        << "T" << QString() << "2020-06-01T12:34:56+10:00" << QString() << QString();
    // The notebook comes from the tag with the prefix "system:notebook:", and the template tag
    // appears nowhere. The two others are joined by readFrontMatter() in the order of the file.
    QTest::newRow("tags and notebook")
        << QByteArray("T")
        << QByteArray("<tags><tag>system:template</tag><tag>system:notebook:Tomboy etc.</tag><tag>school</tag>"
                      "<tag>a \"b\"</tag></tags>")
        << "T" << QString() << QString() << "school|a \"b\""
        << "Tomboy etc.";
}

void TestMarkdown::frontMatter()
{
    QFETCH(QByteArray, title);
    QFETCH(QByteArray, extra);
    QFETCH(QString, expectedTitle);
    QFETCH(QString, created);
    QFETCH(QString, updated);
    QFETCH(QString, tags);
    QFETCH(QString, notebook);
    // The title opens the content too, so the writer finds it as the first line. The last check
    // below then sees the heading right after the front matter.
    const QMNoteFileParser::Content parsed
        = QMNoteFileParser::parse(noteFile(title, title + "\nbody", extra), QMNoteFileParser::Markup::Kept);
    QVERIFY(parsed.markup);
    const QByteArray markdown = markdownOf(parsed, {QMMarkdownWriter::Flavour::CommonMark, true});
    QString error;
    const auto values = readFrontMatter(markdown, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error + QLatin1Char('\n') + QString::fromUtf8(markdown)));
    // The second part asks that the title was written in double quotes. A missing key gives an
    // empty text and false, and fails here too.
    QCOMPARE(values.value(QStringLiteral("title")), std::pair(expectedTitle, true));
    QCOMPARE(values.value(QStringLiteral("created")).first, created);
    // value() gives an empty text for a missing key as well as for an empty one, so contains() is
    // asked to make sure that the key was left out.
    QCOMPARE(values.contains(QStringLiteral("created")), !created.isEmpty());
    QCOMPARE(values.value(QStringLiteral("updated")).first, updated);
    QCOMPARE(values.contains(QStringLiteral("updated")), !updated.isEmpty());
    QCOMPARE(values.value(QStringLiteral("tags")).first, tags);
    QCOMPARE(values.value(QStringLiteral("notebook")).first, notebook);
    // The body follows as before.
    QVERIFY2(markdown.contains("---\n\n# "), markdown.constData());
}

// The class with Q_OBJECT is declared in this source file and not in a header, so moc's output has
// to be included below it.
QTEST_MAIN(TestMarkdown)
#include "tst_markdown.moc"
