// SPDX-License-Identifier: MIT
#include "QMMarkdownWriter.h"

#include "QMLinkAddress.h"
#include "QMNoteDate.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringList>

#include <algorithm>
#include <array>
#include <span>
#include <string_view>
#include <vector>

namespace {

using Mark = QMNoteMarkup::Mark;
using Flavour = QMMarkdownWriter::Flavour;

constexpr char16_t lineSeparator = 0x2028;

// The marks written as spans, outermost first; sizes and time stamps keep only their text.
constexpr quint16 spanMarks[] = {QMNoteMarkup::Highlight, QMNoteMarkup::Underline, QMNoteMarkup::Strike,
                                 QMNoteMarkup::Bold, QMNoteMarkup::Italic};
constexpr quint16 spanMarkSet = QMNoteMarkup::Highlight | QMNoteMarkup::Underline | QMNoteMarkup::Strike
                              | QMNoteMarkup::Bold | QMNoteMarkup::Italic;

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

// What a line of the text is written as.
enum class LineKind { Empty, Paragraph, Item, Code, Heading2, Heading3 };

struct Line
{
    std::vector<Segment> segments;
    int depth = 0;
    QStringView plain() const { return segments.empty() ? QStringView() : spanning(segments.front(), segments.back()); }
    bool allMarked(quint16 mark) const
    {
        return !segments.empty()
            && std::all_of(segments.cbegin(), segments.cend(), [mark](const Segment &s) { return s.marks & mark; });
    }
    LineKind kind() const
    {
        if (segments.empty()) {
            return depth > 0 ? LineKind::Item : LineKind::Empty;
        }
        if (depth > 0) {
            return LineKind::Item;
        }
        if (allMarked(QMNoteMarkup::Monospace)) {
            return LineKind::Code;
        }
        if (allMarked(QMNoteMarkup::Huge)) {
            return LineKind::Heading2;
        }
        if (allMarked(QMNoteMarkup::Large)) {
            return LineKind::Heading3;
        }
        return LineKind::Paragraph;
    }
};

// The note's lines; their segments are views into `decoded`, which gets the text as UTF-16.
std::vector<Line> linesOf(const QByteArray &text, const QMNoteMarkup *markup, QString &decoded)
{
    std::vector<Line> lines(1);
    // Each piece is decoded as QString::fromUtf8() would, into one string: no UTF-8 byte gives more
    // than one UTF-16 unit, and two for four.
    decoded = QString(text.size(), Qt::Uninitialized);
    QChar *decodedEnd = decoded.data();
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    qsizetype start = 0;
    qsizetype runIndex = 0;
    const qsizetype runCount = markup ? markup->runs().size() : 0;
    // The first line end from where the last search started, or the text's end; runs are many
    // to a line, so each line is searched once.
    qsizetype nextNewline = -1;
    const auto add = [&](qsizetype from, qsizetype to, quint16 marks, quint16 link) {
        // Split at the line ends.
        while (from < to) {
            if (nextNewline < from) {
                nextNewline = text.indexOf('\n', from);
                if (nextNewline < 0) {
                    nextNewline = text.size();
                }
            }
            const qsizetype newline = nextNewline < to ? nextNewline : -1;
            const qsizetype end = newline < 0 ? to : newline;
            if (end > from) {
                std::vector<Segment> &segments = lines.back().segments;
                const QChar *pieceStart = decodedEnd;
                decodedEnd = QMMarkdownWriter::appendDecoded(decoder, decodedEnd,
                                                             QByteArrayView(text.constData() + from, end - from));
                const QStringView piece(pieceStart, decodedEnd);
                if (!segments.empty() && segments.back().marks == marks && segments.back().link == link) {
                    segments.back().text = QStringView(segments.back().text.data(), decodedEnd);
                } else {
                    segments.push_back({piece, marks, link});
                }
            }
            if (end == newline) {
                lines.emplace_back();
                from = end + 1;
            } else {
                from = end;
            }
        }
    };
    for (; runIndex < runCount; ++runIndex) {
        const QMNoteMarkup::Run &run = markup->runs()[runIndex];
        const qsizetype end = std::min<qsizetype>(run.end, text.size());
        add(start, end, run.marks, run.link);
        start = std::max(start, end);
    }
    add(start, text.size(), 0, 0);
    for (qsizetype i = 0; markup && i < qsizetype(lines.size()); ++i) {
        lines[std::size_t(i)].depth = markup->lineDepth(i);
    }
    // A line of white space only shows nothing either, outside code.
    for (Line &line : lines) {
        const bool blank = std::all_of(line.segments.cbegin(), line.segments.cend(), [](const Segment &segment) {
            return std::all_of(segment.text.cbegin(), segment.text.cend(),
                               [](QChar c) { return c == u' ' || c == u'\t'; });
        });
        if (blank && !line.allMarked(QMNoteMarkup::Monospace)) {
            line.segments.clear();
        }
    }
    // Trailing empty lines show nothing.
    while (lines.size() > 1 && lines.back().kind() == LineKind::Empty) {
        lines.pop_back();
    }
    return lines;
}

bool isAsciiPunctuation(char16_t c)
{
    return (c >= 0x21 && c <= 0x2F) || (c >= 0x3A && c <= 0x40) || (c >= 0x5B && c <= 0x60) || (c >= 0x7B && c <= 0x7E);
}

bool isWhitespace(QChar c)
{
    return c == u'\t' || c == u'\n' || c == u'\f' || c == u'\r' || c.category() == QChar::Separator_Space;
}

bool isPunctuation(QChar c)
{
    return isAsciiPunctuation(c.unicode()) || c.isPunct();
}

// Marks of white space at the edge of a span belong outside it: "** bold **" is no emphasis. Only
// a segment's edges can be such an edge: inside it the marks are the same on both sides.
void moveWhitespaceOut(std::vector<Segment> &segments)
{
    const auto spanned = [](const Segment &s) { return (s.marks & spanMarkSet) != 0; };
    if (std::none_of(segments.cbegin(), segments.cend(), spanned)) {
        return;
    }
    std::vector<Segment> pieces;
    pieces.reserve(segments.size() * 3);
    for (Segment &segment : segments) {
        const QStringView text = segment.text;
        qsizetype start = 0;
        while (start < text.size() && isWhitespace(text[start])) {
            ++start;
        }
        qsizetype end = text.size();
        while (end > start && isWhitespace(text[end - 1])) {
            --end;
        }
        if (start == 0 && end == text.size()) {
            pieces.push_back(segment);
            continue;
        }
        if (start > 0) {
            pieces.push_back({text.first(start), segment.marks, segment.link});
        }
        if (end > start) {
            pieces.push_back({text.sliced(start, end - start), segment.marks, segment.link});
        }
        if (end < text.size() && end >= start) {
            pieces.push_back({text.sliced(std::max(end, start)), segment.marks, segment.link});
        }
    }
    const auto isSpace = [](const Segment &s) { return !s.text.isEmpty() && isWhitespace(s.text[0]); };
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (!isSpace(pieces[i]) || !(pieces[i].marks & spanMarkSet)) {
            continue;
        }
        quint16 before = 0;
        quint16 after = 0;
        for (std::size_t k = i; k-- > 0;) {
            if (!isSpace(pieces[k]) || pieces[k].link != pieces[i].link) {
                before = pieces[k].link == pieces[i].link ? pieces[k].marks : 0;
                break;
            }
        }
        for (std::size_t k = i + 1; k < pieces.size(); ++k) {
            if (!isSpace(pieces[k]) || pieces[k].link != pieces[i].link) {
                after = pieces[k].link == pieces[i].link ? pieces[k].marks : 0;
                break;
            }
        }
        const quint16 kept = before & after & spanMarkSet;
        pieces[i].marks = quint16((pieces[i].marks & ~spanMarkSet) | (pieces[i].marks & kept));
    }
    segments.clear();
    for (Segment &piece : pieces) {
        if (!segments.empty() && segments.back().marks == piece.marks && segments.back().link == piece.link) {
            segments.back().text = spanning(segments.back(), piece);
        } else {
            segments.push_back(piece);
        }
    }
}

// One piece of a line's output: text, or a mark's opening or closing, written in its Markdown
// form unless the span it belongs to had to take its HTML form.
struct Piece
{
    enum Kind { Text, Open, Close } kind;
    QString text; // for Text
    quint16 mark = 0;
    int span = -1;
};

QString markdownDelimiter(quint16 mark, Flavour flavour)
{
    switch (mark) {
    case QMNoteMarkup::Bold:
        return QStringLiteral("**");
    case QMNoteMarkup::Italic:
        return QStringLiteral("*");
    case QMNoteMarkup::Strike:
        return QStringLiteral("~~");
    case QMNoteMarkup::Highlight:
        return flavour == Flavour::Obsidian ? QStringLiteral("==") : QString();
    default:
        return QString();
    }
}

QString htmlTag(quint16 mark, bool open)
{
    const char *name = "u";
    switch (mark) {
    case QMNoteMarkup::Bold:
        name = "strong";
        break;
    case QMNoteMarkup::Italic:
        name = "em";
        break;
    case QMNoteMarkup::Strike:
        name = "del";
        break;
    case QMNoteMarkup::Highlight:
        name = "mark";
        break;
    default:
        break;
    }
    return (open ? QStringLiteral("<") : QStringLiteral("</")) + QLatin1String(name) + QLatin1Char('>');
}

// The longest run of backticks in `text`, which a code fence must outgrow.
int longestBacktickRun(QStringView text)
{
    int longest = 0;
    for (qsizetype i = 0; i < text.size();) {
        qsizetype j = i;
        while (j < text.size() && text[j] == u'`') {
            ++j;
        }
        longest = std::max(longest, int(j - i));
        i = j == i ? i + 1 : j;
    }
    return longest;
}

// A code span that shows `text` as it is.
QString codeSpan(QStringView text)
{
    const QString fence(longestBacktickRun(text) + 1, u'`');
    const bool allSpaces = std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c == u' '; });
    // A parser takes one space off each end of a span that has one at both, and a backtick at an
    // end would join the fence.
    const bool pad
        = text.startsWith(u'`') || text.endsWith(u'`') || (!allSpaces && text.startsWith(u' ') && text.endsWith(u' '));
    const QString space = pad ? QStringLiteral(" ") : QString();
    return fence + space + text + space + fence;
}

// The characters escaped() looks at; every other one is written as it is.
constexpr std::array<bool, 128> mayNeedEscape = [] {
    std::array<bool, 128> table{};
    for (const char c : std::string_view("\\`*_[]<>&|~!#=%$\r")) {
        table[std::size_t(c)] = true;
    }
    return table;
}();

class LineWriter
{
public:
    LineWriter(const QMMarkdownWriter::Note &note, const QMMarkdownWriter::Options &options,
               const QMMarkdownWriter::LinkTarget &linkTarget)
        : m_note(note)
        , m_options(options)
        , m_linkTarget(linkTarget)
        , m_folder(note.path.left(std::max<qsizetype>(note.path.lastIndexOf(u'/'), 0)))
    { }

    // The inline content of one line; `heading` escapes every "#", which could close it.
    QString inlineText(const std::vector<Segment> &line, bool heading) const
    {
        m_heading = heading;
        // Only what has a form of its own stays.
        constexpr quint16 written = spanMarkSet | QMNoteMarkup::Monospace;
        if (std::all_of(line.cbegin(), line.cend(),
                        [](const Segment &s) { return (s.marks & written) == 0 && s.link == 0; })) {
            // Plain text, as most of a note is.
            return line.empty() ? QString() : escaped(spanning(line.front(), line.back()));
        }
        std::vector<Segment> segments = line;
        for (Segment &segment : segments) {
            segment.marks &= written;
        }
        moveWhitespaceOut(segments);
        std::vector<Piece> pieces;
        int spans = 0;
        for (std::size_t i = 0; i < segments.size();) {
            std::size_t j = i;
            while (j < segments.size() && segments[j].link == segments[i].link) {
                ++j;
            }
            writeLinkGroup(std::span<const Segment>(segments).subspan(i, j - i), pieces, spans);
            i = j;
        }
        return render(pieces, spans);
    }

private:
    // Consecutive segments of one link (or of none).
    void writeLinkGroup(std::span<const Segment> group, std::vector<Piece> &pieces, int &spans) const
    {
        const quint16 linkId = group.front().link;
        const QString text = linkId != 0 ? spanning(group.front(), group.back()).toString() : QString();
        const bool marked = std::any_of(group.begin(), group.end(), [](const Segment &s) { return s.marks != 0; });
        QString before;
        QString after;
        if (linkId != 0 && m_note.markup && linkId <= m_note.markup->linkCount()) {
            const QMNoteMarkup::Link link = m_note.markup->link(linkId);
            if (link.kind == QMNoteMarkup::LinkKind::Internal) {
                if (const std::optional<QString> target = m_linkTarget(text)) {
                    if (m_options.flavour == Flavour::Obsidian && !marked) {
                        if (const std::optional<QString> wiki = wikiLink(*target, text)) {
                            pieces.push_back({Piece::Text, *wiki});
                            return;
                        }
                    }
                    before = QStringLiteral("[");
                    after = QStringLiteral("](") + QMMarkdownWriter::relativeLink(m_folder, *target) + QLatin1Char(')');
                }
            } else if (link.kind == QMNoteMarkup::LinkKind::Url) {
                const QString address = link.uri.isEmpty() ? text.trimmed() : link.uri;
                if (!marked && address == text && isAutolink(address)) {
                    pieces.push_back({Piece::Text, QLatin1Char('<') + address + QLatin1Char('>')});
                    return;
                }
                if (!address.isEmpty()) {
                    before = QStringLiteral("[");
                    after = QStringLiteral("](") + destination(address) + QLatin1Char(')');
                }
            }
        }
        if (!before.isEmpty()) {
            pieces.push_back({Piece::Text, before});
        }
        std::vector<int> open; // span numbers, outermost first
        std::vector<quint16> openMarks;
        const auto closeFrom = [&](std::size_t level) {
            while (open.size() > level) {
                pieces.push_back({Piece::Close, {}, openMarks.back(), open.back()});
                open.pop_back();
                openMarks.pop_back();
            }
        };
        for (const Segment &segment : group) {
            // Spans close down to the first mark this segment lacks, then open what it adds.
            std::size_t keep = 0;
            while (keep < openMarks.size() && (segment.marks & openMarks[keep])) {
                ++keep;
            }
            closeFrom(keep);
            for (const quint16 mark : spanMarks) {
                if ((segment.marks & mark)
                    && std::find(openMarks.cbegin(), openMarks.cend(), mark) == openMarks.cend()) {
                    open.push_back(spans);
                    openMarks.push_back(mark);
                    pieces.push_back({Piece::Open, {}, mark, spans++});
                }
            }
            pieces.push_back({Piece::Text, segment.marks & QMNoteMarkup::Monospace ? codeSpan(segment.text)
                                                                                   : escaped(segment.text)});
        }
        closeFrom(0);
        if (!after.isEmpty()) {
            pieces.push_back({Piece::Text, after});
        }
    }

    // "[[target]]" or "[[target|text]]", where the tools that read such links can take them.
    static std::optional<QString> wikiLink(const QString &target, const QString &text)
    {
        QString name = target;
        if (name.endsWith(QLatin1String(".md"))) {
            name.chop(3);
        }
        const auto refused = [](const QString &s) {
            return std::any_of(s.cbegin(), s.cend(), [](QChar c) {
                return c == u'[' || c == u']' || c == u'|' || c == u'#' || c == u'^' || c == u'\n';
            });
        };
        if (refused(name) || refused(text)) {
            return std::nullopt;
        }
        const qsizetype slash = name.lastIndexOf(u'/');
        const QString shown = slash < 0 ? name : name.mid(slash + 1);
        return QStringLiteral("[[") + name + (text == shown && slash < 0 ? QString() : QLatin1Char('|') + text)
             + QStringLiteral("]]");
    }

    // Whether `<address>` is read as a link to the address with the address as its text.
    static bool isAutolink(const QString &address)
    {
        thread_local const QRegularExpression uri(
            QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]{1,31}:[^\\s<>&\\\\\\x00-\\x1f\\x7f]*$"));
        return uri.match(address).hasMatch() || QMLinkAddress::isEmail(address);
    }

    // A link's destination: an address without a scheme gets the one the note-takers open it with.
    static QString destination(const QString &address)
    {
        const QString target = QMLinkAddress::withScheme(address);
        QString written;
        for (const QChar c : std::as_const(target)) {
            if (c.unicode() <= 0x20 || c.unicode() == 0x7F) {
                written += QStringLiteral("%%1").arg(c.unicode(), 2, 16, QLatin1Char('0')).toUpper();
            } else if (c == u'\\' || c == u'&' || c == u'(' || c == u')' || c == u'<' || c == u'>') {
                written += QLatin1Char('\\') + c;
            } else {
                written += c;
            }
        }
        return written;
    }

    QString escaped(QStringView text) const
    {
        const bool obsidian = m_options.flavour == Flavour::Obsidian;
        QString out;
        // The stretches between the characters that need an escape are appended whole.
        qsizetype plain = 0;
        const auto escape = [&](qsizetype i, QStringView replacement) {
            if (out.isNull()) {
                out.reserve(text.size() + 16);
            }
            out += text.sliced(plain, i - plain);
            out += replacement;
            plain = i;
        };
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char16_t c = text[i].unicode();
            if (c >= 128 || !mayNeedEscape[c]) {
                continue;
            }
            switch (c) {
            case u'\\':
            case u'`':
            case u'*':
            case u'_':
            case u'[':
            case u']':
            case u'<':
            case u'>':
            case u'&':
            case u'|':
            case u'~':
                escape(i, u"\\");
                break;
            case u'!':
                if (i + 1 < text.size() && text[i + 1] == u'[') {
                    escape(i, u"\\");
                }
                break;
            case u'#':
                if (obsidian || m_heading) {
                    escape(i, u"\\");
                }
                break;
            case u'=':
            case u'%':
            case u'$':
                if (obsidian) {
                    escape(i, u"\\");
                }
                break;
            case u'\r':
                escape(i, u"&#13;");
                plain = i + 1;
                break;
            default:
                break;
            }
        }
        if (out.isNull()) {
            return text.toString();
        }
        out += text.sliced(plain);
        return out;
    }

    // The pieces as text; a span whose delimiters would not be read as such takes its HTML form.
    QString render(const std::vector<Piece> &pieces, int spans) const
    {
        std::vector<bool> html(std::size_t(spans), false);
        for (const Piece &piece : pieces) {
            if (piece.kind == Piece::Open && markdownDelimiter(piece.mark, m_options.flavour).isEmpty()) {
                html[std::size_t(piece.span)] = true;
            }
        }
        const auto textOf = [&](const Piece &piece) {
            if (piece.kind == Piece::Text) {
                return piece.text;
            }
            return html[std::size_t(piece.span)] ? htmlTag(piece.mark, piece.kind == Piece::Open)
                                                 : markdownDelimiter(piece.mark, m_options.flavour);
        };
        const bool delimited = std::any_of(pieces.cbegin(), pieces.cend(), [&](const Piece &piece) {
            return piece.kind == Piece::Open && !html[std::size_t(piece.span)];
        });
        // Read only: a piece's text is shared with the piece, not copied.
        std::vector<QString> texts;
        texts.reserve(pieces.size());
        for (bool changed = delimited; changed;) {
            changed = false;
            texts.clear();
            for (const Piece &piece : pieces) {
                texts.push_back(textOf(piece));
            }
            for (std::size_t i = 0; i < pieces.size(); ++i) {
                const Piece &piece = pieces[i];
                if (piece.kind == Piece::Text || html[std::size_t(piece.span)]) {
                    continue;
                }
                QChar before;
                QChar after;
                for (std::size_t k = i; k-- > 0 && before.isNull();) {
                    if (!texts[k].isEmpty()) {
                        before = std::as_const(texts[k]).back();
                    }
                }
                for (std::size_t k = i + 1; k < pieces.size() && after.isNull(); ++k) {
                    if (!texts[k].isEmpty()) {
                        after = std::as_const(texts[k]).front();
                    }
                }
                const QChar delimiter = std::as_const(texts[i]).front();
                if (!delimiterReads(piece.kind == Piece::Open, before, after, delimiter)) {
                    html[std::size_t(piece.span)] = true;
                    changed = true;
                }
            }
        }
        QString out;
        qsizetype size = 0;
        for (const Piece &piece : pieces) {
            size += piece.text.size() + 8; // room for a delimiter or a tag
        }
        out.reserve(size);
        for (const Piece &piece : pieces) {
            out += textOf(piece);
        }
        return out;
    }

    // Whether a parser reads a delimiter run between `before` and `after` (null at the line's
    // edge) as the opening or closing of emphasis, and as nothing else.
    static bool delimiterReads(bool opening, QChar before, QChar after, QChar delimiter)
    {
        if (before == delimiter || after == delimiter) {
            return false;
        }
        const bool beforeSpace = before.isNull() || isWhitespace(before);
        const bool afterSpace = after.isNull() || isWhitespace(after);
        const bool beforePunct = !before.isNull() && isPunctuation(before);
        const bool afterPunct = !after.isNull() && isPunctuation(after);
        if (opening) {
            return !afterSpace && (!afterPunct || beforeSpace || beforePunct);
        }
        return !beforeSpace && (!beforePunct || afterSpace || afterPunct);
    }

    const QMMarkdownWriter::Note &m_note;
    const QMMarkdownWriter::Options &m_options;
    const QMMarkdownWriter::LinkTarget &m_linkTarget;
    QString m_folder;
    mutable bool m_heading = false;
};

// What a parser would take for markup at the start of a line is escaped there.
QString escapeLineStart(const QString &content)
{
    if (content.isEmpty()) {
        return content;
    }
    const QChar first = content[0];
    if (first == u'#' || first == u'-' || first == u'+' || first == u'=') {
        return QLatin1Char('\\') + content;
    }
    // A number of up to nine digits and "." or ")" would start an ordered list.
    qsizetype digits = 0;
    while (digits < content.size() && digits < 10 && content[digits] >= u'0' && content[digits] <= u'9') {
        ++digits;
    }
    if (digits > 0 && digits <= 9 && digits < content.size() && (content[digits] == u'.' || content[digits] == u')')) {
        return content.first(digits) + QLatin1Char('\\') + content.sliced(digits);
    }
    return content;
}

// White space at a line's edges, which a parser takes off, kept as characters: at the start as
// no-break spaces (visible, and no code block), at the end of a block as references to it (before
// a hard break it stays as it is).
QString keepEdgeWhitespace(QString content, bool blockEnd = true)
{
    const auto isBlank = [](QChar c) { return c == u' ' || c == u'\t'; };
    if (content.isEmpty() || (!isBlank(content.front()) && !(blockEnd && isBlank(content.back())))) {
        return escapeLineStart(content);
    }
    qsizetype end = content.size();
    QString trailing;
    while (blockEnd && end > 0 && (content[end - 1] == u' ' || content[end - 1] == u'\t')) {
        --end;
        trailing.prepend(content[end] == u' ' ? QStringLiteral("&#32;") : QStringLiteral("&#9;"));
    }
    content.truncate(end);
    qsizetype start = 0;
    QString leading;
    while (start < content.size() && (content[start] == u' ' || content[start] == u'\t')) {
        leading += content[start] == u' ' ? QStringLiteral("&nbsp;") : QStringLiteral("&nbsp;&nbsp;&nbsp;&nbsp;");
        ++start;
    }
    return leading + escapeLineStart(content.mid(start)) + trailing;
}

// A line's segments split at each U+2028, which is a break inside the line; nothing for a line
// without one, as most are.
std::vector<std::vector<Segment>> splitAtLineSeparators(const std::vector<Segment> &segments)
{
    if (std::none_of(segments.cbegin(), segments.cend(),
                     [](const Segment &segment) { return segment.text.contains(QChar(lineSeparator)); })) {
        return {};
    }
    std::vector<std::vector<Segment>> parts(1);
    for (const Segment &segment : segments) {
        const QList<QStringView> pieces = segment.text.split(QChar(lineSeparator));
        for (qsizetype i = 0; i < pieces.size(); ++i) {
            if (i > 0) {
                parts.emplace_back();
            }
            if (!pieces[i].isEmpty()) {
                parts.back().push_back({pieces[i], segment.marks, segment.link});
            }
        }
    }
    // A break at the end would be a literal backslash.
    while (parts.size() > 1 && parts.back().empty()) {
        parts.pop_back();
    }
    return parts;
}

QByteArray yamlString(const QString &text)
{
    QString out = QStringLiteral("\"");
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u'"' || u == u'\\') {
            out += QLatin1Char('\\') + c;
        } else if (u < 0x20 || (u >= 0x7F && u <= 0x9F) || u == 0x2028 || u == 0x2029 || u == 0xFEFF || u >= 0xFFFE) {
            out += QStringLiteral("\\u%1").arg(int(u), 4, 16, QLatin1Char('0'));
        } else {
            out += c;
        }
    }
    return (out + QLatin1Char('"')).toUtf8();
}

QByteArray frontMatter(const QMMarkdownWriter::Note &note)
{
    QByteArray out = "---\ntitle: " + yamlString(note.title) + '\n';
    if (note.markup) {
        const QByteArray created = QMNoteDate::rfc3339(note.markup->createDate());
        if (!created.isEmpty()) {
            out += "created: " + created + '\n';
        }
        const QByteArray updated = QMNoteDate::rfc3339(note.markup->lastChangeDate());
        if (!updated.isEmpty()) {
            out += "updated: " + updated + '\n';
        }
        QByteArrayList tags;
        for (const QString &tag : note.markup->tags()) {
            if (!tag.startsWith(QLatin1String("system:"))) {
                tags.append(yamlString(tag));
            }
        }
        if (!tags.isEmpty()) {
            out += "tags: [" + tags.join(", ") + "]\n";
        }
    }
    if (!note.notebook.isEmpty()) {
        out += "notebook: " + yamlString(note.notebook) + '\n';
    }
    return out + "---\n\n";
}

} // namespace

QByteArray QMMarkdownWriter::write(const Note &note, const Options &options, const LinkTarget &linkTarget)
{
    QString out;
    // About the text's size, with room for the marks: one allocation for most notes.
    out.reserve(note.text.size() + note.text.size() / 8 + 64);
    const LineWriter writer(note, options, linkTarget);
    QString title = note.title;
    title.replace(u'\n', u' ').replace(u'\r', u' ');
    if (!title.trimmed().isEmpty()) {
        out += QStringLiteral("# ") + keepEdgeWhitespace(writer.inlineText({{title, 0, 0}}, true)) + QLatin1Char('\n');
    }
    QString decoded;
    std::vector<Line> lines = linesOf(note.text, note.markup, decoded);
    // The first line repeats the title, unless the note-taker let them drift apart.
    if (!lines.empty() && lines.front().depth == 0 && lines.front().plain().trimmed() == note.title.trimmed()) {
        lines.erase(lines.begin());
    }
    bool blockOpen = !out.isEmpty(); // a block was written, so the next one needs a blank line first
    LineKind previous = LineKind::Empty;
    std::vector<int> depths; // of the list's open items, as the note gives them
    QString fence; // of the code block being written
    bool previousItemEmpty = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const Line &line = lines[i];
        const LineKind kind = line.kind();
        const LineKind next = i + 1 < lines.size() ? lines[i + 1].kind() : LineKind::Empty;
        if (kind == LineKind::Empty) {
            std::size_t k = i + 1;
            while (k < lines.size() && lines[k].kind() == LineKind::Empty) {
                ++k;
            }
            if (previous == LineKind::Item && k < lines.size() && lines[k].kind() == LineKind::Item) {
                // Else the next list would be read as more items of this one, spaced out.
                out += QStringLiteral("\n<!-- -->\n");
            }
            previous = kind;
            continue;
        }
        const bool continues
            = kind == previous && (kind == LineKind::Paragraph || kind == LineKind::Item || kind == LineKind::Code);
        if (!continues) {
            if (blockOpen) {
                out += QLatin1Char('\n');
            }
            depths.clear();
        }
        blockOpen = true;
        switch (kind) {
        case LineKind::Code: {
            if (!continues) {
                // The fence is longer than any backtick run of the block's lines.
                int longest = 2;
                for (std::size_t k = i; k < lines.size() && lines[k].kind() == LineKind::Code; ++k) {
                    longest = std::max(longest, longestBacktickRun(lines[k].plain()));
                }
                fence = QString(longest + 1, u'`');
                out += fence + QLatin1Char('\n');
            }
            out += line.plain().toString().replace(u'\r', QChar(0x240D)) + QLatin1Char('\n');
            if (next != LineKind::Code) {
                out += fence + QLatin1Char('\n');
            }
            break;
        }
        case LineKind::Heading2:
        case LineKind::Heading3:
            out += (kind == LineKind::Heading2 ? QStringLiteral("## ") : QStringLiteral("### "))
                 + keepEdgeWhitespace(writer.inlineText(line.segments, true)) + QLatin1Char('\n');
            break;
        case LineKind::Paragraph:
        case LineKind::Item: {
            QString indent;
            if (kind == LineKind::Item) {
                // Each item one level below the nearest shallower one before it, however far
                // the note's depth jumps.
                while (!depths.empty() && depths.back() >= line.depth) {
                    depths.pop_back();
                }
                depths.push_back(line.depth);
                indent = QString((depths.size() - 1) * 2, u' ');
                out += indent + QLatin1Char('-');
                indent += QStringLiteral("  ");
                if (line.segments.empty()) {
                    // A bare "-" under an item's text would underline it as a heading.
                    out += continues && !previousItemEmpty ? QStringLiteral(" <!-- -->\n") : QStringLiteral("\n");
                    previousItemEmpty = true;
                    previous = kind;
                    continue;
                }
                previousItemEmpty = false;
            }
            const std::vector<std::vector<Segment>> split = splitAtLineSeparators(line.segments);
            const std::size_t partCount = split.empty() ? 1 : split.size();
            for (std::size_t p = 0; p < partCount; ++p) {
                const std::vector<Segment> &part = split.empty() ? line.segments : split[p];
                const bool last = p + 1 == partCount;
                const bool hardBreak = !last || (kind == LineKind::Paragraph && next == LineKind::Paragraph);
                const QString content = keepEdgeWhitespace(writer.inlineText(part, false), !hardBreak);
                if (kind == LineKind::Item) {
                    out += p == 0 ? (content.isEmpty() ? QString() : QStringLiteral(" ")) : indent;
                }
                out += content + (hardBreak ? QStringLiteral("\\\n") : QStringLiteral("\n"));
            }
            break;
        }
        case LineKind::Empty:
            break;
        }
        previous = kind;
    }
    return options.frontMatter ? frontMatter(note) + out.toUtf8() : out.toUtf8();
}

QChar *QMMarkdownWriter::appendDecoded(QStringDecoder &decoder, QChar *end, QByteArrayView utf8)
{
    // The ASCII start, as most of a note's text is, without the decoder's work for each piece: a
    // character of its own, its bytes the same.
    qsizetype ascii = 0;
    while (ascii < utf8.size() && uchar(utf8[ascii]) < 0x80) {
        *end++ = QLatin1Char(utf8[ascii]);
        ++ascii;
    }
    return ascii == utf8.size() ? end : decoder.appendToBuffer(end, utf8.sliced(ascii));
}

QString QMMarkdownWriter::relativeLink(const QString &fromFolder, const QString &path)
{
    if (fromFolder.isEmpty()) {
        // From the export's folder, as most links go: the path as it is.
        return QString::fromLatin1(path.toUtf8().toPercentEncoding("/"));
    }
    QStringList from = fromFolder.isEmpty() ? QStringList() : fromFolder.split(u'/');
    QStringList to = path.split(u'/');
    while (!from.isEmpty() && to.size() > 1 && from.constFirst() == to.constFirst()) {
        from.removeFirst();
        to.removeFirst();
    }
    QStringList parts(from.size(), QStringLiteral(".."));
    parts += to;
    const QByteArray encoded = parts.join(u'/').toUtf8().toPercentEncoding("/");
    return QString::fromLatin1(encoded);
}
