// SPDX-License-Identifier: MIT
#pragma once

#include "QMNoteMarkup.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <limits>
#include <memory>
#include <optional>

struct XML_ParserStruct;

// Takes the title, the text, the notebook and the last change out of the bytes of one Tomboy
// note file, fed in pieces.
//
// A document in one piece is first given to QMPlainXmlScanner, which reads the plain XML that
// notes are written in several times faster and stops at anything else; expat then reads it
// from the start, as it reads every document in several pieces as they come.
//
// The note's root is the document's first node: a comment or processing instruction before the
// root element (outside the DOCTYPE) means there is none. Its direct children named exactly
// "title" and "text" (a prefixed name is the name as written, so it never matches) give the two
// values, as all the character data inside them, CDATA and white-space-only text included, markup
// dropped. Collecting them stops right after the second such child, but the document is read to
// its end: one that is not well-formed XML 1.0 as a whole gives no value at all.
//
// The notebook and the last change come from anywhere in the root, after the title and text too:
// the notebook from the first "tag" of a direct child "tags" whose value starts with
// "system:notebook:", the rest of the value being its name; the last change from the direct
// child "last-change-date" (the last one where there are several), read by QMNoteDate. A note is
// a template when one of those tags is "system:template".
//
// Where asked, the markup of the text comes from the same parse (QMNoteMarkup): the marks, links
// and list depths of its elements, every tag, and the two dates as written. An element it does not
// know adds no mark and keeps its text. Of nested links the outer one is the link; a "link:url"
// right after another one, with no text between them, continues it (Tomboy splits a URL that way
// around a link to a note inside it).
//
// Read: UTF-8, UTF-16 (either byte order, with or without a byte-order mark), ISO-8859-1 and
// US-ASCII; a document declaring any other encoding is not read. Predefined, character and
// internal entities are expanded, the last within the parser's amplification limits; nothing
// outside the document (external entities, an external DTD) is ever read.
class QMNoteFileParser
{
public:
    struct Content
    {
        std::optional<QString> title;
        std::optional<QByteArray> text; // UTF-8, at most the parser's text limit of its first bytes
        QString notebook; // empty for a note in none
        std::optional<qint64> lastChange; // as QMNoteDate gives it; none when missing or unreadable
        bool isTemplate = false;
        std::shared_ptr<const QMNoteMarkup> markup; // only where asked for, and only with the whole text
        bool wellFormed = false; // parsed to its end as well-formed XML
    };

    enum class Markup { LeftOut, Kept };

    static constexpr qsizetype wholeText = std::numeric_limits<qsizetype>::max();

    // Takes this thread's parser, ready for a new document. Of the text, only the first
    // `textLimit` bytes are kept (the document is still read whole): what reads only the title
    // need not gather the whole text.
    explicit QMNoteFileParser(qsizetype textLimit = wholeText, Markup markup = Markup::LeftOut);
    // Hands the parser back for the next document, or frees it after a large or broken one, so
    // that no room taken for one note stays with the thread.
    ~QMNoteFileParser();
    Q_DISABLE_COPY_MOVE(QMNoteFileParser)

    // Room for the next `size` bytes of the document; null when there is no memory for it.
    char *buffer(int size);
    // Parses the `size` bytes just written into buffer(); `last` when the document ends with
    // them. False as soon as the document is known not to be well-formed.
    bool parseBuffer(int size, bool last);
    // What the document gave, once its last bytes are parsed; nothing for one that is not
    // well-formed or was not parsed to its end.
    Content content();

    // A whole document in memory.
    static Content parse(QByteArrayView data, Markup markup = Markup::LeftOut);

    // What the parser's handlers gather; defined with them.
    struct Collector;

private:
    // Until a second piece comes, the bytes are held for the scanner; expat reads the rest.
    enum class Route { Holding, Expat };

    // Takes this thread's expat parser (or makes one) and starts the collecting over.
    bool startExpat();
    bool parseWithExpat(const char *data, int size, bool last);

    XML_ParserStruct *m_parser = nullptr;
    unsigned long m_salt = 0; // expat's hash salt, drawn once for each parser
    std::unique_ptr<Collector> m_collector;
    Route m_route = Route::Holding;
    QByteArray m_heldBytes;
    qsizetype m_held = 0;
    qint64 m_fed = 0;
    bool m_failed = false;
    bool m_finished = false;
};
