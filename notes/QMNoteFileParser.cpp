// SPDX-License-Identifier: MIT
#include "QMNoteFileParser.h"

#include "QMNoteDate.h"
#include "QMPlainXmlScanner.h"

#include <QRandomGenerator>

#include <expat.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

// What the handlers gather while expat reads one document.
struct QMNoteFileParser::Collector
{
    enum Field { None, Title, Text, LastChangeDate, CreateDate, Tag };

    // An element open inside the text, and what it added there.
    struct Open
    {
        quint16 mark = 0;
        bool listItem = false;
        bool rightToLeft = false; // of a list item
        bool link = false;
    };

    int depth = 0; // of the element being read; 1 is the root
    bool inDoctype = false;
    bool rootSeen = false;
    bool noRoot = false; // a comment or processing instruction is the document's first node
    bool inTags = false; // inside a direct child "tags" of the root
    int matches = 0; // of title and text
    Field collecting = None;
    qsizetype textLimit = QMNoteFileParser::wholeText;
    QByteArray value;
    std::optional<QByteArray> title;
    std::optional<QByteArray> text;
    std::optional<QByteArray> lastChangeDate;
    std::optional<QByteArray> notebook;
    bool isTemplate = false;

    // The markup, gathered only where asked for.
    bool keepMarkup = false;
    QMNoteMarkup::Builder markup;
    std::vector<Open> open;
    int markCounts[16] = {};
    quint16 marks = 0;
    std::vector<quint16> links; // of the open link elements, outermost first
    int openItems = 0;
    int itemDepthBeforeText = 0; // of a list item opened on the current line before its first character
    std::optional<bool> itemRightToLeftBeforeText; // of the innermost such item
    qsizetype line = 0; // of the text's byte at linesCountedTo
    qsizetype linesCountedTo = 0; // lines are counted only where a list needs them
    quint16 lastUrl = 0; // the last "link:url" closed, continued by one that starts where it ended
    qsizetype lastUrlEnd = -1;

    void startMarkup()
    {
        markup.clearText();
        open.clear();
        std::fill(std::begin(markCounts), std::end(markCounts), 0);
        marks = 0;
        links.clear();
        openItems = 0;
        itemDepthBeforeText = 0;
        itemRightToLeftBeforeText.reset();
        line = 0;
        linesCountedTo = 0;
        lastUrl = 0;
        lastUrlEnd = -1;
    }
    // The direction of the item a line starts in: one opened on it before its text, else the
    // innermost open one.
    bool lineRightToLeft() const
    {
        if (itemRightToLeftBeforeText) {
            return *itemRightToLeftBeforeText;
        }
        for (auto element = open.crbegin(); element != open.crend(); ++element) {
            if (element->listItem) {
                return element->rightToLeft;
            }
        }
        return false;
    }
    void startTextElement(const char *name, const char **attributes);
    void endTextElement();
    void addText(const char *data, int length);
};

namespace {

using Collector = QMNoteFileParser::Collector;

// A parser that read more than this goes rather than waits for the next note: its buffer may
// have grown to the size of a token, and its pools with the document.
constexpr qint64 largestKeptDocument = 4 << 20;

// Pieces in which a document in memory is handed over, so that the parser's buffer stays small.
constexpr qsizetype pieceSize = 64 << 10;

// A held first piece larger than this goes after its document, rather than stay with the thread.
constexpr qsizetype largestKeptHeld = 1 << 20;

struct ParserFree
{
    void operator()(XML_Parser parser) const { XML_ParserFree(parser); }
};

// A tag that puts its note into a notebook: the prefix, then the notebook's name.
constexpr QByteArrayView notebookTagPrefix = "system:notebook:";
// The tag of a note that the note-takers copy for each new note.
constexpr QByteArrayView templateTag = "system:template";

// One parser per thread, reused from note to note, with the hash salt drawn when it was made:
// expat would draw a new one from the system at every reset, that is for every note.
struct SpareParser
{
    std::unique_ptr<XML_ParserStruct, ParserFree> parser;
    unsigned long salt = 0;
};
thread_local SpareParser spareParser;

// The room for the bytes of a document that came in one piece so far, held for the scanner;
// one per thread, taken by each parser in turn.
thread_local QByteArray spareHeldBytes;

// The collector of the last document, its room for the markup kept for the next one; one per
// thread, taken by each parser in turn. Left to go where its room grew past this.
thread_local std::unique_ptr<Collector> spareCollector;
constexpr qsizetype largestKeptRoom = 1 << 20;

// Forgets what an unfinished scan gathered, for expat to read the document again from its start;
// keeps only the room of the markup's parts.
void restart(Collector &c)
{
    Collector fresh;
    fresh.textLimit = c.textLimit;
    fresh.keepMarkup = c.keepMarkup;
    fresh.markup = std::move(c.markup);
    fresh.markup.clear();
    fresh.open = std::move(c.open);
    fresh.open.clear();
    fresh.links = std::move(c.links);
    fresh.links.clear();
    c = std::move(fresh);
}

void XMLCALL startElement(void *userData, const XML_Char *name, const XML_Char **attributes)
{
    auto *c = static_cast<Collector *>(userData);
    ++c->depth;
    if (c->collecting == Collector::Text) {
        if (c->keepMarkup) {
            c->startTextElement(name, attributes);
        }
    } else if (c->depth == 1) {
        c->rootSeen = true;
    } else if (c->noRoot) {
        return;
    } else if (c->depth == 2) {
        // Title and text end their collecting at the second match; the last change and the
        // notebook, which Tomboy writes after both, are taken from the rest of the document.
        if (c->matches < 2 && std::strcmp(name, "title") == 0) {
            c->collecting = Collector::Title;
        } else if (c->matches < 2 && std::strcmp(name, "text") == 0) {
            c->collecting = Collector::Text;
            if (c->keepMarkup) {
                c->startMarkup();
            }
        } else if (std::strcmp(name, "last-change-date") == 0) {
            c->collecting = Collector::LastChangeDate;
        } else if (c->keepMarkup && std::strcmp(name, "create-date") == 0) {
            c->collecting = Collector::CreateDate;
        } else if (std::strcmp(name, "tags") == 0) {
            c->inTags = true;
        }
    } else if (c->depth == 3 && c->inTags && std::strcmp(name, "tag") == 0) {
        c->collecting = Collector::Tag;
    }
}

void XMLCALL endElement(void *userData, const XML_Char *)
{
    auto *c = static_cast<Collector *>(userData);
    if (c->collecting == Collector::Text && c->depth > 2) {
        if (c->keepMarkup) {
            c->endTextElement();
        }
        --c->depth;
        return;
    }
    const int collectedDepth = c->collecting == Collector::Tag ? 3 : 2;
    if (c->collecting != Collector::None && c->depth == collectedDepth) {
        QByteArray value = std::exchange(c->value, QByteArray());
        switch (c->collecting) {
        case Collector::Title:
        case Collector::Text:
            // A later element of the same name replaces the earlier value.
            (c->collecting == Collector::Title ? c->title : c->text) = std::move(value);
            ++c->matches;
            break;
        case Collector::LastChangeDate:
            c->lastChangeDate = std::move(value);
            break;
        case Collector::CreateDate:
            c->markup.setCreateDate(value);
            break;
        default:
            // The first notebook tag names the note's notebook, as in Tomboy.
            if (!c->notebook && value.startsWith(notebookTagPrefix)) {
                c->notebook = value.sliced(notebookTagPrefix.size());
            }
            c->isTemplate = c->isTemplate || value == templateTag;
            if (c->keepMarkup) {
                c->markup.addTag(value);
            }
            break;
        }
        c->collecting = Collector::None;
    }
    if (c->depth == 2) {
        c->inTags = false;
    }
    --c->depth;
}

void XMLCALL characterData(void *userData, const XML_Char *data, int length)
{
    auto *c = static_cast<Collector *>(userData);
    if (c->collecting == Collector::Text) {
        c->value.append(data, std::min<qsizetype>(length, c->textLimit - c->value.size()));
        if (c->keepMarkup) {
            c->addText(data, length);
        }
    } else if (c->collecting != Collector::None) {
        c->value.append(data, length);
    }
}

// A comment or processing instruction ahead of the root element takes the root's place; inside
// the DOCTYPE it is no node of the document.
void noteNodeBeforeRoot(Collector *c)
{
    if (c->depth == 0 && !c->rootSeen && !c->inDoctype) {
        c->noRoot = true;
    }
}

void XMLCALL comment(void *userData, const XML_Char *)
{
    noteNodeBeforeRoot(static_cast<Collector *>(userData));
}

void XMLCALL processingInstruction(void *userData, const XML_Char *, const XML_Char *)
{
    noteNodeBeforeRoot(static_cast<Collector *>(userData));
}

void XMLCALL startDoctype(void *userData, const XML_Char *, const XML_Char *, const XML_Char *, int)
{
    static_cast<Collector *>(userData)->inDoctype = true;
}

void XMLCALL endDoctype(void *userData)
{
    static_cast<Collector *>(userData)->inDoctype = false;
}

bool scan(QByteArrayView document, Collector &c)
{
    QMPlainXmlScanner::Handlers handlers;
    handlers.userData = &c;
    handlers.startElement = startElement;
    handlers.endElement = endElement;
    handlers.characterData = characterData;
    handlers.comment = comment;
    return QMPlainXmlScanner::scan(document, handlers);
}

// The marks of the text's elements, by the names the note-takers write.
quint16 markOf(const char *name)
{
    static const struct
    {
        const char *name;
        quint16 mark;
    } marks[] = {
        {"bold", QMNoteMarkup::Bold},
        {"italic", QMNoteMarkup::Italic},
        {"strikethrough", QMNoteMarkup::Strike},
        {"strikeout", QMNoteMarkup::Strike},
        {"highlight", QMNoteMarkup::Highlight},
        {"underline", QMNoteMarkup::Underline},
        {"monospace", QMNoteMarkup::Monospace},
        {"size:small", QMNoteMarkup::Small},
        {"size:large", QMNoteMarkup::Large},
        {"size:huge", QMNoteMarkup::Huge},
        {"datetime", QMNoteMarkup::Datetime},
    };
    // Every element of a text is looked up here: only the names that share its first two
    // letters are compared, and the lists and links, which share them with none, go at once.
    if (name[0] == 'l') {
        return 0;
    }
    for (const auto &entry : marks) {
        if (entry.name[0] == name[0] && entry.name[1] == name[1] && std::strcmp(name, entry.name) == 0) {
            return entry.mark;
        }
    }
    return 0;
}

const char *attribute(const char **attributes, const char *name)
{
    for (; attributes && *attributes; attributes += 2) {
        if (std::strcmp(attributes[0], name) == 0) {
            return attributes[1];
        }
    }
    return nullptr;
}

} // namespace

void QMNoteFileParser::Collector::startTextElement(const char *name, const char **attributes)
{
    Open element;
    element.mark = markOf(name);
    if (element.mark) {
        const int bit = std::countr_zero(element.mark);
        if (markCounts[bit]++ == 0) {
            marks |= element.mark;
        }
    } else if (std::strcmp(name, "list-item") == 0) {
        element.listItem = true;
        const char *dir = attribute(attributes, "dir");
        element.rightToLeft = dir && std::strcmp(dir, "rtl") == 0;
        ++openItems;
        if (value.isEmpty() || value.back() == '\n') {
            itemDepthBeforeText = std::max(itemDepthBeforeText, openItems);
            itemRightToLeftBeforeText = element.rightToLeft;
        }
    } else if (std::strncmp(name, "link:", 5) == 0) {
        const char *kind = name + 5;
        std::optional<QMNoteMarkup::LinkKind> link;
        const char *uri = nullptr;
        if (std::strcmp(kind, "internal") == 0) {
            link = QMNoteMarkup::LinkKind::Internal;
        } else if (std::strcmp(kind, "url") == 0) {
            link = QMNoteMarkup::LinkKind::Url;
        } else if (std::strcmp(kind, "broken") == 0) {
            link = QMNoteMarkup::LinkKind::Broken;
        } else if ((uri = attribute(attributes, "uri"))) {
            // "link:bugzilla", "link:evo-mail": the text names what the attribute points at.
            link = QMNoteMarkup::LinkKind::Url;
        }
        if (link) {
            element.link = true;
            quint16 id = 0;
            if (links.empty()) {
                if (*link == QMNoteMarkup::LinkKind::Url && (!uri || !*uri) && lastUrl != 0
                    && lastUrlEnd == value.size()) {
                    id = lastUrl;
                } else if (markup.linkCount() < std::numeric_limits<quint16>::max()) {
                    id = quint16(markup.addLink(*link, uri ? QByteArrayView(uri) : QByteArrayView()));
                }
            }
            // A link inside another one is part of the outer one's text.
            links.push_back(id);
        }
    }
    open.push_back(element);
}

void QMNoteFileParser::Collector::endTextElement()
{
    if (open.empty()) {
        return;
    }
    const Open element = open.back();
    open.pop_back();
    if (element.mark) {
        const int bit = std::countr_zero(element.mark);
        if (--markCounts[bit] == 0) {
            marks &= quint16(~element.mark);
        }
    } else if (element.listItem) {
        --openItems;
    } else if (element.link) {
        const quint16 id = links.back();
        links.pop_back();
        if (links.empty() && id != 0) {
            const bool plainUrl = markup.linkKind(id) == QMNoteMarkup::LinkKind::Url && !markup.linkHasUri(id);
            lastUrl = plainUrl ? id : 0;
            lastUrlEnd = value.size();
        }
    }
}

void QMNoteFileParser::Collector::addText(const char *data, int length)
{
    if (length <= 0) {
        return;
    }
    const quint16 link = links.empty() ? 0 : links.front();
    const quint32 end = quint32(value.size());
    if (markup.runCount() > 0 && markup.lastRun().marks == marks && markup.lastRun().link == link) {
        markup.lastRun().end = end;
    } else if (marks != 0 || link != 0 || markup.runCount() > 0) {
        if (markup.runCount() == 0 && end > quint32(length)) {
            // The plain text before the first mark.
            markup.addRun({end - quint32(length), 0, 0});
        }
        markup.addRun({end, marks, link});
    }
    // Each line's depth is that of the list item holding its first character, or of an item
    // opened on it before (tomboy-ng writes an empty item as an element without text). Outside
    // the lists, as most text is, no line has a depth to note.
    if (openItems == 0 && itemDepthBeforeText == 0) {
        return;
    }
    const qsizetype start = value.size() - length;
    for (const char *p = value.constData() + linesCountedTo, *stop = value.constData() + start;
         (p = static_cast<const char *>(std::memchr(p, '\n', std::size_t(stop - p)))); ++p) {
        ++line;
    }
    linesCountedTo = value.size();
    bool lineStarted = start > 0 && value.at(start - 1) != '\n';
    for (const char *p = data, *stop = data + length; p < stop;) {
        if (!lineStarted) {
            const int depth = std::min(std::max(openItems, itemDepthBeforeText), 255);
            if (depth > 0) {
                markup.setLineDepth(line, depth);
                if (lineRightToLeft()) {
                    markup.setRightToLeft(line);
                }
            }
            lineStarted = true;
        }
        const char *newline = static_cast<const char *>(std::memchr(p, '\n', std::size_t(stop - p)));
        if (!newline) {
            break;
        }
        ++line;
        lineStarted = false;
        itemDepthBeforeText = 0;
        itemRightToLeftBeforeText.reset();
        p = newline + 1;
    }
}

QMNoteFileParser::QMNoteFileParser(qsizetype textLimit, Markup markup)
    : m_collector(spareCollector ? std::move(spareCollector) : std::make_unique<Collector>())
    , m_heldBytes(std::exchange(spareHeldBytes, QByteArray()))
{
    m_collector->textLimit = textLimit;
    m_collector->keepMarkup = markup == Markup::Kept && textLimit == wholeText;
    restart(*m_collector);
}

QMNoteFileParser::~QMNoteFileParser()
{
    if (!spareCollector && m_collector->markup.room() <= largestKeptRoom) {
        restart(*m_collector);
        spareCollector = std::move(m_collector);
    }
    if (m_heldBytes.capacity() <= largestKeptHeld && spareHeldBytes.isNull()) {
        spareHeldBytes = std::move(m_heldBytes);
    }
    if (!m_parser) {
        return;
    }
    if (m_finished && !m_failed && m_fed <= largestKeptDocument && !spareParser.parser
        && XML_ParserReset(m_parser, nullptr)) {
        spareParser.parser.reset(m_parser);
        spareParser.salt = m_salt;
    } else {
        XML_ParserFree(m_parser);
    }
}

bool QMNoteFileParser::startExpat()
{
    m_route = Route::Expat;
    restart(*m_collector);
    if (spareParser.parser) {
        m_parser = spareParser.parser.release();
        m_salt = spareParser.salt;
    } else {
        // No namespace processing: "link:internal" is the name as written.
        m_parser = XML_ParserCreate(nullptr);
        while (m_salt == 0) {
            // Zero would have expat draw one of its own.
            m_salt = static_cast<unsigned long>(QRandomGenerator::system()->generate64());
        }
    }
    if (!m_parser) {
        m_failed = true;
        return false;
    }
    XML_SetHashSalt(m_parser, m_salt);
    XML_SetUserData(m_parser, m_collector.get());
    XML_SetElementHandler(m_parser, startElement, endElement);
    XML_SetCharacterDataHandler(m_parser, characterData);
    XML_SetCommentHandler(m_parser, comment);
    XML_SetProcessingInstructionHandler(m_parser, processingInstruction);
    XML_SetDoctypeDeclHandler(m_parser, startDoctype, endDoctype);
    // No external entity handler and no parameter entities: nothing outside the file is read.
    XML_SetParamEntityParsing(m_parser, XML_PARAM_ENTITY_PARSING_NEVER);
    return true;
}

bool QMNoteFileParser::parseWithExpat(const char *data, int size, bool last)
{
    if (XML_Parse(m_parser, data, size, last) != XML_STATUS_OK) {
        m_failed = true;
        return false;
    }
    m_finished = last;
    return true;
}

char *QMNoteFileParser::buffer(int size)
{
    if (m_failed) {
        return nullptr;
    }
    if (m_route == Route::Expat) {
        return static_cast<char *>(XML_GetBuffer(m_parser, size));
    }
    // Room after the held bytes: the next read may well be the end.
    if (m_heldBytes.size() < m_held + size) {
        m_heldBytes.resize(m_held + size);
    }
    return m_heldBytes.data() + m_held;
}

bool QMNoteFileParser::parseBuffer(int size, bool last)
{
    if (m_failed) {
        return false;
    }
    m_fed += size;
    if (m_route == Route::Expat) {
        if (XML_ParseBuffer(m_parser, size, last) != XML_STATUS_OK) {
            m_failed = true;
            return false;
        }
        m_finished = last;
        return true;
    }
    const bool anotherPiece = m_held > 0 && size > 0;
    m_held += size;
    if (anotherPiece) {
        // A document in several pieces is read as it comes, by expat.
        return startExpat() && parseWithExpat(m_heldBytes.constData(), int(m_held), last);
    }
    if (!last) {
        return true;
    }
    if (scan(QByteArrayView(m_heldBytes.constData(), m_held), *m_collector)) {
        m_finished = true;
        return true;
    }
    return startExpat() && parseWithExpat(m_heldBytes.constData(), int(m_held), true);
}

QMNoteFileParser::Content QMNoteFileParser::content()
{
    if (!m_finished || m_failed) {
        return {};
    }
    Content content;
    content.wellFormed = true;
    if (m_collector->title) {
        content.title = QString::fromUtf8(*m_collector->title);
    }
    if (m_collector->text) {
        m_collector->text->squeeze();
        content.text = std::move(m_collector->text);
    }
    if (m_collector->notebook) {
        content.notebook = QString::fromUtf8(*m_collector->notebook);
    }
    if (m_collector->lastChangeDate) {
        content.lastChange = QMNoteDate::fromText(*m_collector->lastChangeDate);
    }
    content.isTemplate = m_collector->isTemplate;
    if (m_collector->keepMarkup && content.text) {
        m_collector->markup.setLastChangeDate(m_collector->lastChangeDate.value_or(QByteArray()));
        content.markup = m_collector->markup.build();
    }
    return content;
}

QMNoteFileParser::Content QMNoteFileParser::parse(QByteArrayView data, Markup markup)
{
    QMNoteFileParser parser(wholeText, markup);
    if (scan(data, *parser.m_collector)) {
        parser.m_finished = true;
        return parser.content();
    }
    if (!parser.startExpat()) {
        return {};
    }
    for (;;) {
        const qsizetype size = std::min(data.size(), pieceSize);
        if (size > 0) {
            char *room = parser.buffer(int(size));
            if (!room) {
                return {};
            }
            std::memcpy(room, data.data(), std::size_t(size));
            data = data.sliced(size);
        }
        if (!parser.parseBuffer(int(size), data.isEmpty())) {
            return {};
        }
        if (data.isEmpty()) {
            return parser.content();
        }
    }
}
