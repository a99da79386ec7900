// SPDX-License-Identifier: MIT
#include "QMCommandLineText.h"

#include "QMFileNames.h"

namespace QMCommandLineText {

namespace {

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
        const qsizetype length = QMFileNames::validSequenceLength(QByteArrayView(bytes).sliced(i));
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
