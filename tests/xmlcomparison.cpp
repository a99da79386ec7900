// SPDX-License-Identifier: MIT
#include "xmlcomparison.h"

#include "QMPlainXmlScanner.h"

#include <expat.h>

#include <cstring>

namespace {

// The events as one string, character data joined until the next other event.
struct Events
{
    // Holds one line per event, a kind letter followed by the value: `<a x="1">hi</a>` gives Sa,
    // Ax, V1, Thi, Ea.
    std::string log;
    // Character data not yet in the log. It waits here because a parser may hand over one run in
    // several calls: `a&amp;b` can come as a, & and b, yet must give the single line Ta&b.
    std::string text;

    void flush()
    {
        if (!text.empty()) {
            log += "T" + text + '\n';
            text.clear();
        }
    }
    void add(char kind, const char *value)
    {
        // Pending text came before this event, so it has to reach the log first.
        flush();
        log += kind;
        log += value;
        log += '\n';
    }
};

void XMLCALL startElement(void *userData, const XML_Char *name, const XML_Char **attributes)
{
    auto *events = static_cast<Events *>(userData);
    events->add('S', name);
    // Expat passes attributes as a flat array of name and value pointers closed by a null, hence
    // the step of two.
    for (; *attributes; attributes += 2) {
        events->add('A', attributes[0]);
        events->add('V', attributes[1]);
    }
}

void XMLCALL endElement(void *userData, const XML_Char *name)
{
    static_cast<Events *>(userData)->add('E', name);
}

void XMLCALL characterData(void *userData, const XML_Char *data, int length)
{
    // The data is not null-terminated, so the length decides. Nothing is logged until the next
    // other event or the final flush.
    static_cast<Events *>(userData)->text.append(data, std::size_t(length));
}

void XMLCALL comment(void *userData, const XML_Char *data)
{
    static_cast<Events *>(userData)->add('C', data);
}

void XMLCALL processingInstruction(void *userData, const XML_Char *target, const XML_Char *)
{
    static_cast<Events *>(userData)->add('P', target);
}

void XMLCALL startDoctype(void *userData, const XML_Char *name, const XML_Char *, const XML_Char *, int)
{
    static_cast<Events *>(userData)->add('D', name);
}

} // namespace

// Configured as the note parser configures it.
bool XmlComparison::readWithExpat(QByteArrayView bytes, std::string &log)
{
    Events events;
    XML_Parser parser = XML_ParserCreate(nullptr);
    if (!parser) {
        return false;
    }
    // A fixed nonzero salt keeps expat from generating a random one, so runs repeat exactly. It
    // must be set before parsing starts.
    XML_SetHashSalt(parser, 1);
    XML_SetUserData(parser, &events);
    XML_SetElementHandler(parser, startElement, endElement);
    XML_SetCharacterDataHandler(parser, characterData);
    XML_SetCommentHandler(parser, comment);
    XML_SetProcessingInstructionHandler(parser, processingInstruction);
    XML_SetDoctypeDeclHandler(parser, startDoctype, nullptr);
    XML_SetParamEntityParsing(parser, XML_PARAM_ENTITY_PARSING_NEVER);
    // The last argument marks the input as complete, so a document that stops inside an element is
    // an error.
    const bool read = XML_Parse(parser, bytes.data(), int(bytes.size()), true) == XML_STATUS_OK;
    XML_ParserFree(parser);
    // After a failed read, text gathered before the error may still be pending. The log is filled
    // on failure too.
    events.flush();
    log = std::move(events.log);
    return read;
}

bool XmlComparison::readWithScanner(QByteArrayView bytes, std::string &log)
{
    Events events;
    QMPlainXmlScanner::Handlers handlers;
    // The same callbacks as for expat, so both logs share one format. None is set here for
    // processing instructions or DOCTYPE, so this log gets no P or D lines.
    handlers.userData = &events;
    handlers.startElement = startElement;
    handlers.endElement = endElement;
    handlers.characterData = characterData;
    handlers.comment = comment;
    const bool read = QMPlainXmlScanner::scan(bytes, handlers);
    events.flush();
    log = std::move(events.log);
    return read;
}

QMNoteFileParser::Content XmlComparison::parseInPieces(QByteArrayView bytes, qsizetype firstPiece)
{
    QMNoteFileParser parser(QMNoteFileParser::wholeText, QMNoteFileParser::Markup::Kept);
    // Ten bytes cut at 4 go in as 4, 6 and 0 bytes. Cut at 10 they go in as 10 and 0, and the loop
    // ends before the third piece. `firstPiece` must lie within the document's size.
    for (const QByteArrayView piece : {bytes.first(firstPiece), bytes.sliced(firstPiece), QByteArrayView()}) {
        // One byte more than needed, so that the empty piece does not ask for a buffer of size
        // zero.
        char *room = parser.buffer(int(piece.size()) + 1);
        if (!room) {
            return {};
        }
        // An empty view may have a null data pointer, which memcpy must not be given even for zero
        // bytes.
        if (!piece.isEmpty()) {
            std::memcpy(room, piece.data(), std::size_t(piece.size()));
        }
        // The empty piece doubles as the end signal, so no parse call may follow it.
        if (!parser.parseBuffer(int(piece.size()), piece.isEmpty())) {
            return {};
        }
        if (piece.isEmpty()) {
            break;
        }
    }
    return parser.content();
}

bool XmlComparison::same(const QMNoteFileParser::Content &a, const QMNoteFileParser::Content &b)
{
    // The markup is compared by value, and only after both sides are known to have one or both to
    // lack it, so neither dereference meets an empty one.
    return a.title == b.title && a.text == b.text && a.notebook == b.notebook && a.lastChange == b.lastChange
        && a.wellFormed == b.wellFormed && a.isTemplate == b.isTemplate && bool(a.markup) == bool(b.markup)
        && (!a.markup || *a.markup == *b.markup);
}
