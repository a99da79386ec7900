// SPDX-License-Identifier: MIT
#include "QMNoteFileParser.h"

#include "QMNoteDate.h"
#include "QMPlainXmlScanner.h"

#include <QRandomGenerator>

#include <expat.h>

#include <algorithm>
#include <cstring>

// What the handlers gather while expat reads one document.
struct QMNoteFileParser::Collector
{
    enum Field { None, Title, Text, LastChangeDate, Tag };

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

// Forgets what an unfinished scan gathered, for expat to read the document again from its start.
void restart(Collector &c)
{
    const qsizetype textLimit = c.textLimit;
    c = Collector();
    c.textLimit = textLimit;
}

void XMLCALL startElement(void *userData, const XML_Char *name, const XML_Char **)
{
    auto *c = static_cast<Collector *>(userData);
    ++c->depth;
    if (c->depth == 1) {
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
        } else if (std::strcmp(name, "last-change-date") == 0) {
            c->collecting = Collector::LastChangeDate;
        } else if (std::strcmp(name, "tags") == 0) {
            c->inTags = true;
        }
    } else if (c->depth == 3 && c->inTags && !c->notebook && std::strcmp(name, "tag") == 0) {
        c->collecting = Collector::Tag;
    }
}

void XMLCALL endElement(void *userData, const XML_Char *)
{
    auto *c = static_cast<Collector *>(userData);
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
        default:
            // The first notebook tag names the note's notebook, as in Tomboy.
            if (value.startsWith(notebookTagPrefix)) {
                c->notebook = value.sliced(notebookTagPrefix.size());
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

} // namespace

QMNoteFileParser::QMNoteFileParser(qsizetype textLimit)
    : m_collector(std::make_unique<Collector>())
    , m_heldBytes(std::exchange(spareHeldBytes, QByteArray()))
{
    m_collector->textLimit = textLimit;
}

QMNoteFileParser::~QMNoteFileParser()
{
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
    return content;
}

QMNoteFileParser::Content QMNoteFileParser::parse(QByteArrayView data)
{
    QMNoteFileParser parser;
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
