// SPDX-License-Identifier: MIT
#include "QMFileNames.h"

namespace QMFileNames {

// Turns the bytes of a file name into readable text: displayName() decodes a name in one go when
// it is valid UTF-8, and otherwise walks along it, asking validSequenceLength() at each step
// whether to decode a sequence or to escape one byte. `bytes` must not be empty, since the lead
// byte is read before the size is compared; the loop in displayName() keeps to that.
qsizetype validSequenceLength(QByteArrayView bytes)
{
    const auto byte = [&](qsizetype i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) {
        return 1;
    }
    qsizetype length = 0;
    unsigned char low = 0x80; // the range of the second byte, which rules out overlong forms,
    unsigned char high = 0xBF; // surrogates and numbers past U+10FFFF
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    // The size is compared first, so that a name cut short after "\xE2" gives 0 instead of a read
    // past its end.
    if (bytes.size() < length || byte(1) < low || byte(1) > high) {
        return 0;
    }
    for (qsizetype i = 2; i < length; ++i) {
        if (byte(i) < 0x80 || byte(i) > 0xBF) {
            return 0;
        }
    }
    return length;
}

QString displayName(QByteArrayView name)
{
    if (name.isValidUtf8()) {
        return QString::fromUtf8(name);
    }
    QString shown;
    shown.reserve(name.size() + 8);
    while (!name.isEmpty()) {
        if (const qsizetype length = validSequenceLength(name)) {
            shown += QString::fromUtf8(name.first(length));
            name = name.sliced(length);
        } else {
            shown += QStringLiteral("\\x%1").arg(static_cast<unsigned char>(name[0]), 2, 16, QLatin1Char('0'));
            name = name.sliced(1);
        }
    }
    return shown;
}

} // namespace QMFileNames
