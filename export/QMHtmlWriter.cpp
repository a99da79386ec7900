// SPDX-License-Identifier: MIT
#include "QMHtmlWriter.h"

#include "QMLinkAddress.h"
#include "QMNoteDate.h"

#include <QCollator>
#include <QCoreApplication>
#include <QStringDecoder>
#include <QThread>

#include <algorithm>
#include <array>
#include <future>
#include <numeric>
#include <vector>

namespace {

constexpr const char *footerNotebook = QT_TRANSLATE_NOOP("Quillmere", "Notebook: %1");
constexpr const char *footerTags = QT_TRANSLATE_NOOP("Quillmere", "Tags: %1");
constexpr const char *footerCreated = QT_TRANSLATE_NOOP("Quillmere", "Created: %1");
constexpr const char *footerChanged = QT_TRANSLATE_NOOP("Quillmere", "Changed: %1");
constexpr const char *indexTitle = QT_TRANSLATE_NOOP("Quillmere", "Notes");
constexpr const char *indexNoNotebook = QT_TRANSLATE_NOOP("Quillmere", "Not in a notebook");

QString tr(const char *text)
{
    return QCoreApplication::translate("Quillmere", text);
}

// Kept small: the notes read as they do in the note-taker, one line of the note a line of the page.
constexpr QLatin1StringView
    styleSheet("body{font-family:sans-serif;line-height:1.4;max-width:50em;margin:1em auto;padding:0 1em}"
               "p,ul,pre{margin:0}p,li,pre{white-space:pre-wrap}"
               "ul{padding-left:1.5em}"
               "h1{font-size:1.6em;margin:0 0 .5em}"
               ".small{font-size:.85em}.large{font-size:1.25em}.huge{font-size:1.6em}"
               "mark{background:#ff0}"
               "footer{margin-top:2em;border-top:1px solid #ccc;font-size:.85em;color:#555}");

// A stretch of one line with the same marks and link, in the note's text as UTF-16.
struct Segment
{
    QStringView text;
    quint16 marks;
    quint16 link;
};

// The stretch from `first`'s text to `last`'s, which follow each other in the text.
QStringView spanning(const Segment &first, const Segment &last)
{
    return QStringView(first.text.data(), last.text.data() + last.text.size());
}

struct Line
{
    std::vector<Segment> segments;
    int depth = 0;
    bool rightToLeft = false;

    QStringView plain() const { return segments.empty() ? QStringView() : spanning(segments.front(), segments.back()); }
    // A line all in monospace outside a list is part of a block of code.
    bool isCode() const
    {
        return depth == 0 && !segments.empty() && std::all_of(segments.cbegin(), segments.cend(), [](const Segment &s) {
                   return s.marks & QMNoteMarkup::Monospace;
               });
    }
};

// The note's lines, each cut into its runs: views into `decoded`, which gets the text as UTF-16.
std::vector<Line> splitLines(const QByteArray &text, const QMNoteMarkup *markup, QString &decoded)
{
    std::vector<Line> lines(1);
    // Each piece is decoded as QString::fromUtf8() would, into one string: no UTF-8 byte gives more
    // than one UTF-16 unit, and two for four.
    decoded = QString(text.size(), Qt::Uninitialized);
    QChar *decodedEnd = decoded.data();
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The first line end from where the last search started, or the text's end; runs are many
    // to a line, so each line is searched once.
    qsizetype nextNewline = -1;
    const auto take = [&](qsizetype from, qsizetype to, quint16 marks, quint16 link) {
        for (qsizetype at = from; at < to;) {
            if (nextNewline < at) {
                nextNewline = text.indexOf('\n', at);
                if (nextNewline < 0) {
                    nextNewline = text.size();
                }
            }
            const qsizetype newline = nextNewline < to ? nextNewline : -1; // else the next run's
            const qsizetype stop = newline < 0 ? to : newline;
            if (stop > at) {
                const QChar *pieceStart = decodedEnd;
                decodedEnd = QMMarkdownWriter::appendDecoded(decoder, decodedEnd,
                                                             QByteArrayView(text.constData() + at, stop - at));
                lines.back().segments.push_back({QStringView(pieceStart, decodedEnd), marks, link});
            }
            if (newline >= 0) {
                lines.emplace_back();
            }
            at = newline >= 0 ? newline + 1 : stop;
        }
    };
    qsizetype start = 0;
    if (markup) {
        for (const QMNoteMarkup::Run &run : markup->runs()) {
            const qsizetype end = std::min<qsizetype>(run.end, text.size());
            take(start, end, run.marks, run.link);
            start = std::max(start, end);
        }
    }
    take(start, text.size(), 0, 0);
    for (std::size_t i = 0; markup && i < lines.size(); ++i) {
        lines[i].depth = markup->lineDepth(qsizetype(i));
        lines[i].rightToLeft = markup->isRightToLeft(qsizetype(i));
    }
    while (lines.size() > 1 && lines.back().segments.empty() && lines.back().depth == 0) {
        lines.pop_back();
    }
    return lines;
}

// The elements of the marks, outermost first, and the classes of the sizes.
struct MarkElement
{
    quint16 mark;
    const char *open;
    const char *close;
};
constexpr MarkElement markElements[] = {
    {QMNoteMarkup::Huge, "<span class=\"huge\">", "</span>"},
    {QMNoteMarkup::Large, "<span class=\"large\">", "</span>"},
    {QMNoteMarkup::Small, "<span class=\"small\">", "</span>"},
    {QMNoteMarkup::Highlight, "<mark>", "</mark>"},
    {QMNoteMarkup::Underline, "<u>", "</u>"},
    {QMNoteMarkup::Strike, "<del>", "</del>"},
    {QMNoteMarkup::Bold, "<strong>", "</strong>"},
    {QMNoteMarkup::Italic, "<em>", "</em>"},
    {QMNoteMarkup::Monospace, "<code>", "</code>"},
    {QMNoteMarkup::Datetime, "<span class=\"datetime\">", "</span>"},
};

// Where a link of the note goes; white space and control characters percent-encoded, as an
// address cannot hold them. Nothing for an address without a scheme that none is known for (such
// as "~/notes"): relative to the page it would lead nowhere.
QString hrefOf(const QString &address)
{
    const QString target = QMLinkAddress::withScheme(address);
    if (!QMLinkAddress::hasScheme(target)) {
        return {};
    }
    QString href;
    href.reserve(target.size());
    for (const QChar c : std::as_const(target)) {
        if (c.unicode() <= 0x20 || (c.unicode() >= 0x7F && c.unicode() <= 0x9F)) {
            href += QString::fromLatin1(QString(c).toUtf8().toPercentEncoding());
        } else {
            href += c;
        }
    }
    return href;
}

// What stands for `c` in a page; null for a character that stands for itself, as most do.
constexpr QLatin1StringView entityFor(char16_t c)
{
    switch (c) {
    case u'&':
        return QLatin1StringView("&amp;");
    case u'<':
        return QLatin1StringView("&lt;");
    case u'>':
        return QLatin1StringView("&gt;");
    case u'"':
        return QLatin1StringView("&quot;");
    case u'\'':
        return QLatin1StringView("&#39;");
    default:
        return {};
    }
}

// The characters a page cannot hold but as something else: the control characters but tab and
// line end, U+FFFE and U+FFFF.
constexpr bool isRefused(char16_t c)
{
    return (c < 0x20 && c != u'\t' && c != u'\n') || (c >= 0x7F && c <= 0x9F) || c == 0xFFFE || c == 0xFFFF;
}

// The ASCII characters that appendEscaped() does not write as they are.
constexpr std::array<bool, 0x80> isAsciiEscaped = [] {
    std::array<bool, 0x80> table{};
    for (char16_t c = 0; c < 0x80; ++c) {
        table[c] = !entityFor(c).isNull() || isRefused(c);
    }
    return table;
}();

// `text` escaped, after `out`; the stretches that need nothing are appended whole.
void appendEscaped(QString &out, QStringView text)
{
    qsizetype plain = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < 0x80 ? !isAsciiEscaped[c] : !isRefused(c)) {
            continue;
        }
        const QLatin1StringView entity = entityFor(c);
        out += text.sliced(plain, i - plain);
        plain = i + 1;
        if (!entity.isNull()) {
            out += entity;
        } else if (c < 0x20) {
            out += QChar(char16_t(0x2400 + c)); // its Control Picture
        } else if (c == 0x7F) {
            out += QChar(char16_t(0x2421));
        } else {
            out += QChar::ReplacementCharacter;
        }
    }
    out += text.sliced(plain);
}

class PageWriter
{
public:
    PageWriter(const QMMarkdownWriter::Note &note, const QMMarkdownWriter::LinkTarget &linkTarget)
        : m_note(note)
        , m_linkTarget(linkTarget)
        , m_folder(note.path.left(std::max<qsizetype>(note.path.lastIndexOf(u'/'), 0)))
    { }

    // One line's content; `codeBlock` leaves out the monospace mark, which the block gives.
    void writeInline(const std::vector<Segment> &segments, bool codeBlock)
    {
        for (std::size_t i = 0; i < segments.size();) {
            std::size_t j = i;
            while (j < segments.size() && segments[j].link == segments[i].link) {
                ++j;
            }
            writeLink(segments, i, j, codeBlock);
            i = j;
        }
    }

    QString out;

private:
    // Segments [from, to) share one link, or none.
    void writeLink(const std::vector<Segment> &segments, std::size_t from, std::size_t to, bool codeBlock)
    {
        QString href;
        if (segments[from].link != 0) {
            href = hrefFor(segments[from].link, spanning(segments[from], segments[to - 1]).toString());
        }
        if (!href.isEmpty()) {
            out += QStringLiteral("<a href=\"");
            appendEscaped(out, href);
            out += QStringLiteral("\">");
        }
        std::vector<const MarkElement *> open;
        for (std::size_t i = from; i < to; ++i) {
            const quint16 marks = segments[i].marks & (codeBlock ? ~quint16(QMNoteMarkup::Monospace) : 0xFFFF);
            // The elements close down to the first mark this segment lacks, then open what it adds.
            std::size_t keep = 0;
            while (keep < open.size() && (marks & open[keep]->mark)) {
                ++keep;
            }
            while (open.size() > keep) {
                out += QLatin1StringView(open.back()->close);
                open.pop_back();
            }
            for (const MarkElement &element : markElements) {
                if ((marks & element.mark) && std::find(open.cbegin(), open.cend(), &element) == open.cend()) {
                    out += QLatin1StringView(element.open);
                    open.push_back(&element);
                }
            }
            writeText(segments[i].text);
        }
        while (!open.empty()) {
            out += QLatin1StringView(open.back()->close);
            open.pop_back();
        }
        if (!href.isEmpty()) {
            out += QStringLiteral("</a>");
        }
    }

    // A U+2028 inside a line is a break within it.
    void writeText(QStringView text)
    {
        qsizetype start = 0;
        for (qsizetype at = text.indexOf(QChar(0x2028)); at >= 0; at = text.indexOf(QChar(0x2028), start)) {
            appendEscaped(out, text.sliced(start, at - start));
            out += QStringLiteral("<br>");
            start = at + 1;
        }
        appendEscaped(out, text.sliced(start));
    }

    // Nothing for a link that goes nowhere: a broken one, or one to a note outside this export.
    QString hrefFor(quint16 linkId, const QString &text) const
    {
        if (linkId == 0 || !m_note.markup || linkId > m_note.markup->linkCount()) {
            return {};
        }
        const QMNoteMarkup::Link link = m_note.markup->link(linkId);
        switch (link.kind) {
        case QMNoteMarkup::LinkKind::Internal:
            if (const std::optional<QString> target = m_linkTarget(text)) {
                return QMMarkdownWriter::relativeLink(m_folder, *target);
            }
            return {};
        case QMNoteMarkup::LinkKind::Url: {
            const QString address = link.uri.isEmpty() ? text.trimmed() : link.uri;
            return address.isEmpty() ? QString() : hrefOf(address);
        }
        case QMNoteMarkup::LinkKind::Broken:
            break;
        }
        return {};
    }

    const QMMarkdownWriter::Note &m_note;
    const QMMarkdownWriter::LinkTarget &m_linkTarget;
    QString m_folder;
};

// The title as the page's heading and name: never empty, on one line.
QString shownTitle(const QString &title)
{
    QString shown = title.simplified();
    return shown.isEmpty() ? QStringLiteral("(untitled)") : shown;
}

QString head(const QString &title)
{
    return QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n"
                          "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>")
         + QMHtmlWriter::escaped(title) + QStringLiteral("</title>\n");
}

QString meta(const char *name, const QString &content)
{
    return QStringLiteral("<meta name=\"") + QLatin1StringView(name) + QStringLiteral("\" content=\"")
         + QMHtmlWriter::escaped(content) + QStringLiteral("\">\n");
}

QString styleElement()
{
    return QStringLiteral("<style>") + styleSheet + QStringLiteral("</style>\n</head>\n<body>\n");
}

} // namespace

QString QMHtmlWriter::escaped(QStringView text)
{
    QString out;
    appendEscaped(out, text);
    return out;
}

QByteArray QMHtmlWriter::write(const QMMarkdownWriter::Note &note, const QMMarkdownWriter::LinkTarget &linkTarget)
{
    const QString title = shownTitle(note.title);
    QString page = head(title);
    QStringList footer;
    if (!note.notebook.isEmpty()) {
        page += meta("notebook", note.notebook);
        footer += escaped(tr(footerNotebook).arg(note.notebook));
    }
    if (note.markup) {
        QStringList tags;
        for (const QString &tag : note.markup->tags()) {
            if (!tag.startsWith(QLatin1String("system:"))) {
                tags += tag;
            }
        }
        if (!tags.isEmpty()) {
            page += meta("keywords", tags.join(QStringLiteral(", ")));
            footer += escaped(tr(footerTags).arg(tags.join(QStringLiteral(", "))));
        }
        const auto date = [&](const char *name, const char *label, QByteArrayView written) {
            const QString moment = QString::fromLatin1(QMNoteDate::rfc3339(written));
            if (!moment.isEmpty()) {
                page += meta(name, moment);
                footer += escaped(tr(label)).arg(QStringLiteral("<time datetime=\"") + moment + QStringLiteral("\">")
                                                 + QString(moment).replace(u'T', u' ') + QStringLiteral("</time>"));
            }
        };
        date("dcterms.created", footerCreated, note.markup->createDate());
        date("dcterms.modified", footerChanged, note.markup->lastChangeDate());
    }
    page += styleElement() + QStringLiteral("<h1>") + escaped(title) + QStringLiteral("</h1>\n");

    QString decoded;
    std::vector<Line> lines = splitLines(note.text, note.markup, decoded);
    // The first line repeats the title, unless the note-taker let them drift apart.
    if (!lines.empty() && lines.front().depth == 0 && lines.front().plain().trimmed() == note.title.trimmed()) {
        lines.erase(lines.begin());
    }
    PageWriter writer(note, linkTarget);
    QString &out = writer.out;
    // The page is the text with its tags around it: one allocation for most notes.
    out.reserve(page.size() + note.text.size() + note.text.size() / 2 + 512);
    out += page;
    // Inside the blocks the page holds no line end but those of the note: the blocks keep their
    // white space as it is.
    std::vector<int> depths; // of the list's open items, as the note gives them
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const Line &line = lines[i];
        const bool hasNext = i + 1 < lines.size();
        if (line.depth > 0) {
            // Each item one level below the nearest shallower one before it, however far the
            // note's depth jumps.
            const std::size_t openLevels = depths.size();
            while (!depths.empty() && depths.back() >= line.depth) {
                depths.pop_back();
            }
            depths.push_back(line.depth);
            if (openLevels < depths.size()) {
                out += QStringLiteral("<ul>");
            } else {
                for (std::size_t level = openLevels; level > depths.size(); --level) {
                    out += QStringLiteral("</li></ul>");
                }
                out += QStringLiteral("</li>");
            }
            out += line.rightToLeft ? QStringLiteral("<li dir=\"rtl\">") : QStringLiteral("<li dir=\"ltr\">");
            writer.writeInline(line.segments, false);
            if (!hasNext || lines[i + 1].depth == 0) {
                for (std::size_t level = depths.size(); level > 0; --level) {
                    out += QStringLiteral("</li></ul>");
                }
                out += QLatin1Char('\n');
                depths.clear();
            }
            continue;
        }
        if (line.segments.empty()) {
            out += QStringLiteral("<br>\n");
            continue;
        }
        const bool code = line.isCode();
        const bool first
            = i == 0 || lines[i - 1].depth > 0 || lines[i - 1].segments.empty() || lines[i - 1].isCode() != code;
        const bool last
            = !hasNext || lines[i + 1].depth > 0 || lines[i + 1].segments.empty() || lines[i + 1].isCode() != code;
        if (first) {
            // The parser drops a line end right after "<pre>", so that the block's first line
            // is kept as it is.
            out += code ? QStringLiteral("<pre>\n") : QStringLiteral("<p>");
        }
        writer.writeInline(line.segments, code);
        if (last) {
            out += code ? QStringLiteral("</pre>\n") : QStringLiteral("</p>\n");
        } else {
            out += code ? QStringLiteral("\n") : QStringLiteral("<br>");
        }
    }
    page = std::move(out);
    if (!footer.isEmpty()) {
        page += QStringLiteral("<footer><p>") + footer.join(QStringLiteral(" · ")) + QStringLiteral("</p></footer>\n");
    }
    page += QStringLiteral("</body>\n</html>\n");
    return page.toUtf8();
}

std::vector<qsizetype> QMHtmlWriter::indexOrder(const QList<IndexEntry> &entries)
{
    QCollator collator;
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::vector<qsizetype> order(std::size_t(entries.size()));
    std::iota(order.begin(), order.end(), 0);
    // The notes in none first, then the notebooks and the titles in the user's order.
    std::stable_sort(order.begin(), order.end(), [&collator, &entries](qsizetype left, qsizetype right) {
        const IndexEntry &a = entries.at(left);
        const IndexEntry &b = entries.at(right);
        if (a.notebook.isEmpty() != b.notebook.isEmpty()) {
            return a.notebook.isEmpty();
        }
        if (const int compared = collator.compare(a.notebook, b.notebook)) {
            return compared < 0;
        }
        if (a.notebook != b.notebook) {
            // Notebooks of names the same but for case are headed apart, so kept apart.
            return a.notebook < b.notebook;
        }
        return collator.compare(a.title, b.title) < 0;
    });
    return order;
}

namespace {

// The index's lines of entries [from, to), as UTF-8.
QByteArray indexLines(const QList<QMHtmlWriter::IndexEntry> &entries, qsizetype from, qsizetype to)
{
    QByteArray lines;
    QString line;
    for (qsizetype i = from; i < to; ++i) {
        const QMHtmlWriter::IndexEntry &entry = entries.at(i);
        line.clear();
        if (i == 0 || entry.notebook != entries.at(i - 1).notebook) {
            line += QStringLiteral("<h2>")
                  + QMHtmlWriter::escaped(entry.notebook.isEmpty() ? tr(indexNoNotebook) : entry.notebook)
                  + QStringLiteral("</h2>\n<ul>\n");
        }
        line += QStringLiteral("<li><a href=\"")
              + QMHtmlWriter::escaped(QMMarkdownWriter::relativeLink(QString(), entry.path)) + QStringLiteral("\">")
              + QMHtmlWriter::escaped(shownTitle(entry.title)) + QStringLiteral("</a></li>\n");
        if (i + 1 == entries.size() || entries.at(i + 1).notebook != entry.notebook) {
            line += QStringLiteral("</ul>\n");
        }
        lines += line.toUtf8();
    }
    return lines;
}

// Lines enough for a thread of their own.
constexpr qsizetype indexLinesAThread = 8192;

} // namespace

QByteArray QMHtmlWriter::writeIndex(const QList<IndexEntry> &entries)
{
    // Made as UTF-8 a line at a time: the page of a hundred thousand notes as one string, then
    // converted, would take several times its size at once. Its lines are made in stretches on
    // threads of their own: a hundred thousand take a fifth of a second on one.
    const QByteArray top = (head(tr(indexTitle)) + styleElement() + QStringLiteral("<h1>") + escaped(tr(indexTitle))
                            + QStringLiteral("</h1>\n"))
                               .toUtf8();
    const QByteArray bottom = "</body>\n</html>\n";
    const qsizetype threads
        = std::clamp<qsizetype>(entries.size() / indexLinesAThread, 1, std::max(QThread::idealThreadCount(), 1));
    const qsizetype stretch = (entries.size() + threads - 1) / threads;
    std::vector<std::future<QByteArray>> later;
    for (qsizetype from = stretch; from < entries.size(); from += stretch) {
        later.push_back(std::async(std::launch::async, [&entries, from, stretch] {
            return indexLines(entries, from, std::min(from + stretch, entries.size()));
        }));
    }
    std::vector<QByteArray> stretches{indexLines(entries, 0, std::min(stretch, entries.size()))};
    for (std::future<QByteArray> &lines : later) {
        stretches.push_back(lines.get());
    }
    // Joined into room taken once, each stretch let go as soon as it is in: the page grown by
    // appending would be held twice, in the stretches and in the page, and more while it moves.
    qsizetype size = top.size() + bottom.size();
    for (const QByteArray &lines : stretches) {
        size += lines.size();
    }
    QByteArray page;
    page.reserve(size);
    page += top;
    for (QByteArray &lines : stretches) {
        page += lines;
        lines = QByteArray();
    }
    page += bottom;
    return page;
}
