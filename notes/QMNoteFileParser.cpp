// SPDX-License-Identifier: MIT
#include "QMNoteFileParser.h"

#include "QMNoteDate.h"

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

struct ParserFree
{
    void operator()(XML_Parser parser) const { XML_ParserFree(parser); }
};

// A tag that puts its note into a notebook: the prefix, then the notebook's name.
constexpr QByteArrayView notebookTagPrefix = "system:notebook:";

// One parser per thread, reused from note to note.
thread_local std::unique_ptr<XML_ParserStruct, ParserFree> spareParser;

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

} // namespace

QMNoteFileParser::QMNoteFileParser(qsizetype textLimit)
    : m_parser(spareParser.release())
    , m_collector(std::make_unique<Collector>())
{
    m_collector->textLimit = textLimit;
    if (!m_parser) {
        // No namespace processing: "link:internal" is the name as written.
        m_parser = XML_ParserCreate(nullptr);
    }
    if (!m_parser) {
        m_failed = true;
        return;
    }
    XML_SetUserData(m_parser, m_collector.get());
    XML_SetElementHandler(m_parser, startElement, endElement);
    XML_SetCharacterDataHandler(m_parser, characterData);
    XML_SetCommentHandler(m_parser, comment);
    XML_SetProcessingInstructionHandler(m_parser, processingInstruction);
    XML_SetDoctypeDeclHandler(m_parser, startDoctype, endDoctype);
    // No external entity handler and no parameter entities: nothing outside the file is read.
    XML_SetParamEntityParsing(m_parser, XML_PARAM_ENTITY_PARSING_NEVER);
}

QMNoteFileParser::~QMNoteFileParser()
{
    if (!m_parser) {
        return;
    }
    if (m_finished && !m_failed && m_fed <= largestKeptDocument && !spareParser && XML_ParserReset(m_parser, nullptr)) {
        spareParser.reset(m_parser);
    } else {
        XML_ParserFree(m_parser);
    }
}

char *QMNoteFileParser::buffer(int size)
{
    return m_failed ? nullptr : static_cast<char *>(XML_GetBuffer(m_parser, size));
}

bool QMNoteFileParser::parseBuffer(int size, bool last)
{
    if (m_failed) {
        return false;
    }
    m_fed += size;
    if (XML_ParseBuffer(m_parser, size, last) != XML_STATUS_OK) {
        m_failed = true;
        return false;
    }
    m_finished = last;
    return true;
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
