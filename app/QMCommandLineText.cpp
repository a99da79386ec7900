// SPDX-License-Identifier: MIT
#include "QMCommandLineText.h"

namespace QMCommandLineText {

namespace {

// The length of the well-formed UTF-8 sequence at `i`, or 0 where none starts there (a stray
// continuation byte, a sequence cut short, an overlong form, a surrogate, past U+10FFFF).
qsizetype utf8SequenceLength(const QByteArray &bytes, qsizetype i)
{
    const auto byte = [&](qsizetype at) { return at < bytes.size() ? static_cast<unsigned char>(bytes[at]) : 0u; };
    const unsigned lead = byte(i);
    const auto continuation = [&](qsizetype at, unsigned low, unsigned high) {
        const unsigned b = byte(at);
        return b >= low && b <= high;
    };
    if (lead < 0x80) {
        return 1;
    }
    if (lead >= 0xC2 && lead <= 0xDF) {
        return continuation(i + 1, 0x80, 0xBF) ? 2 : 0;
    }
    if (lead >= 0xE0 && lead <= 0xEF) {
        const unsigned low = lead == 0xE0 ? 0xA0 : 0x80;
        const unsigned high = lead == 0xED ? 0x9F : 0xBF;
        return continuation(i + 1, low, high) && continuation(i + 2, 0x80, 0xBF) ? 3 : 0;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        const unsigned low = lead == 0xF0 ? 0x90 : 0x80;
        const unsigned high = lead == 0xF4 ? 0x8F : 0xBF;
        return continuation(i + 1, low, high) && continuation(i + 2, 0x80, 0xBF) && continuation(i + 3, 0x80, 0xBF) ? 4
                                                                                                                    : 0;
    }
    return 0;
}

void appendHex(QByteArray &out, unsigned char byte)
{
    static const char digits[] = "0123456789abcdef";
    out += "\\x";
    out += digits[byte >> 4];
    out += digits[byte & 0xF];
}

} // namespace

QByteArray escapedField(const QByteArray &bytes)
{
    QByteArray out;
    out.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size();) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        const qsizetype length = utf8SequenceLength(bytes, i);
        if (byte == '\t') {
            out += "\\t";
        } else if (byte == '\n') {
            out += "\\n";
        } else if (byte == '\\') {
            out += "\\\\";
        } else if (length == 0 || byte < 0x20 || byte == 0x7F) {
            // Also the other control characters: a title must not move the terminal's cursor.
            appendHex(out, byte);
        } else if (byte == 0xC2 && static_cast<unsigned char>(bytes[i + 1]) < 0xA0) {
            // U+0080 to U+009F, the C1 controls, which some terminals obey as well.
            appendHex(out, byte);
            appendHex(out, static_cast<unsigned char>(bytes[i + 1]));
            i += 2;
            continue;
        } else {
            out.append(bytes.constData() + i, length);
            i += length;
            continue;
        }
        ++i;
    }
    return out;
}

} // namespace QMCommandLineText
