// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArrayView>

#include <expat.h>

// Reads a document of a plain part of XML 1.0, the part that note files are written in, several
// times faster than expat, and gives expat's own handlers the events expat would give them:
// every element's start (with its attributes, in their order) and end, the character data, and
// the comments. The character data may come in other pieces than expat's.
//
// It decides only when it is sure: a document it takes is well-formed, and expat would give the
// same events; anything else, an error or merely something outside the plain part, makes it
// stop, and the document is then expat's to read from its start.
//
// The plain part: UTF-8 with an optional byte-order mark and XML declaration (version 1.0, no
// other encoding named than UTF-8), white space around one root element, ASCII names, unique
// attributes whose values hold no reference and no white space but the space, character data of
// valid UTF-8 and XML characters without "]]>", the five predefined entities and references to
// valid characters, CR and CR LF read as LF, and comments inside the root.
class QMPlainXmlScanner
{
public:
    struct Handlers
    {
        void *userData = nullptr;
        XML_StartElementHandler startElement = nullptr;
        XML_EndElementHandler endElement = nullptr;
        XML_CharacterDataHandler characterData = nullptr;
        XML_CommentHandler comment = nullptr;
    };

    // True when the document was read to its end, every event given. False when it is not
    // well-formed or not of the plain part: the events given so far are to be dropped.
    static bool scan(QByteArrayView document, const Handlers &handlers);
};
