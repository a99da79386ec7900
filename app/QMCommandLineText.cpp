// SPDX-License-Identifier: MIT
#include "QMCommandLineText.h"

#include "QMFileNames.h"
#include "QMLog.h"

namespace QMCommandLineText {

namespace {

const char digits[] = "0123456789abcdef";

void appendHex(QByteArray &out, unsigned char byte)
{
    out += "\\x";
    out += digits[byte >> 4];
    out += digits[byte & 0xF];
}

void appendCodePoint(QByteArray &out, char32_t character)
{
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4) {
        out += digits[(character >> shift) & 0xF];
    }
}

// The character of a valid UTF-8 sequence of `length` bytes.
char32_t decoded(const char *sequence, qsizetype length)
{
    const auto lead = static_cast<unsigned char>(sequence[0]);
    if (length == 1) {
        return lead;
    }
    char32_t character = lead & (0x7F >> length);
    for (qsizetype i = 1; i < length; ++i) {
        character = (character << 6) | (static_cast<unsigned char>(sequence[i]) & 0x3F);
    }
    return character;
}

} // namespace

QByteArray escapedField(const QByteArray &bytes)
{
    QByteArray out;
    out.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size();) {
        const qsizetype length = QMFileNames::validSequenceLength(QByteArrayView(bytes).sliced(i));
        if (length == 0) {
            appendHex(out, static_cast<unsigned char>(bytes[i]));
            ++i;
            continue;
        }
        const char32_t character = decoded(bytes.constData() + i, length);
        if (character == '\t') {
            out += "\\t";
        } else if (character == '\n') {
            out += "\\n";
        } else if (character == '\\') {
            out += "\\\\";
        } else if (character < 0x20 || (character >= 0x7F && character <= 0x9F)) {
            // The other control characters (C0, DEL and the C1 controls, which some terminals obey
            // as well), byte by byte: a title must not move the terminal's cursor.
            for (qsizetype k = 0; k < length; ++k) {
                appendHex(out, static_cast<unsigned char>(bytes[i + k]));
            }
        } else if (QMLog::isEscaped(character)) {
            // A bidirectional control or a line separator, which would reorder or break the line.
            appendCodePoint(out, character);
        } else {
            out.append(bytes.constData() + i, length);
        }
        i += length;
    }
    return out;
}

} // namespace QMCommandLineText
