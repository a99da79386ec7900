// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringView>

#include <functional>

// One line to the system log (syslog where there is one) and to standard error.
// The message is never used as a format. It stays one line whatever it holds, and shows its
// characters in the order they stand: the characters isEscaped() names are written escaped, as
// "\n", "\r", "\t", "\xHH" for the rest of ASCII's and "\uHHHH" past it; everything else as it
// stands.
namespace QMLog {

void line(const QString &message);

// Whether a line shows the character only escaped: a control character (C0, DEL, C1), which
// could end the line or send codes to the terminal that shows it; a bidirectional embedding,
// override or isolate (U+202A-U+202E, U+2066-U+2069), which would show the rest of the line in
// another order than it is written; or a line or paragraph separator (U+2028, U+2029), which
// some programs show as a line break. The marks U+200E, U+200F and U+061C stay as they are: they
// act as one letter of their direction would, which any right-to-left title holds anyway.
bool isEscaped(char32_t character);

// How much of a title or a note's text a line quotes: the first excerptLength characters, and
// "…" when there are more. The line goes to the system log, which is no place for a whole note,
// nor for a title of megabytes.
constexpr qsizetype excerptLength = 200;
QString excerpt(QStringView text);

// Tests read the lines, as they would be written, through a sink; an empty sink restores the
// default. While a sink is set, lines go only to the sink.
using Sink = std::function<void(const QString &message)>;
void setSink(Sink sink);

} // namespace QMLog
