// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Takes the title and the text out of the bytes of one Tomboy note file.
//
// The note's root is the document's first node; its direct children named exactly "title" and
// "text" give the two values, as all the character data inside them (markup dropped, white
// space kept). Looking stops right after the second such child. A file that is not well-formed
// XML (bytes invalid in its encoding, several top-level elements, and a reference in the title or
// text to a number that is no character included) gives neither. No DTD is read and no entity is
// expanded beyond the predefined and numeric ones.
class QMNoteFileParser
{
public:
    struct Content
    {
        std::optional<QString> title;
        std::optional<QByteArray> text; // UTF-8
    };

    static Content parse(QByteArray data);
};
