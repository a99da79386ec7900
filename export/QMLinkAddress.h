// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

// The addresses of a note's "link:url" as a page's links take them.
class QMLinkAddress
{
public:
    static bool isEmail(const QString &text);
    // Whether it starts with a scheme ("http:", "mailto:").
    static bool hasScheme(const QString &address);
    // An address without a scheme with the one the note-takers open it with: "mailto:" for an
    // e-mail address, "http://" for "www.", "file://" for a path; any other as it is.
    static QString withScheme(const QString &address);
};
