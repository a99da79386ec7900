// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>

// How the command line writes one field of an output line: a field never holds the tab that
// separates fields nor the newline that ends a line, and every byte of it can be read back.
namespace QMCommandLineText {

// Tab, newline and backslash as "\t", "\n" and "\\"; the other control characters (C0, DEL, C1)
// and bytes that are not UTF-8 as "\xHH", byte by byte; the bidirectional controls and the line
// and paragraph separators that a log line escapes (QMLog::isEscaped) as "\uHHHH", so that a
// title cannot reorder what a terminal shows of its line; all else as it stands.
QByteArray escapedField(const QByteArray &bytes);

} // namespace QMCommandLineText
