// SPDX-License-Identifier: MIT
// Arbitrary bytes as a note file. The reader must not crash, must hand on the text as UTF-8, and
// may put U+FFFD into a title only where the file itself holds that character: anywhere else it
// means that bytes were lost in decoding.
#include "QMNoteFileParser.h"

#include <QByteArrayView>
#include <QList>
#include <QStringDecoder>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {

// Whether `characters` (UTF-8) refer to U+FFFD as "&#65533;" or "&#xFFFD;", leading zeros and all.
bool refersToReplacementCharacter(QByteArrayView characters)
{
    for (qsizetype at = characters.indexOf("&#"); at >= 0; at = characters.indexOf("&#", at + 2)) {
        const qsizetype end = characters.indexOf(';', at);
        if (end < 0) {
            break;
        }
        const QByteArrayView number = characters.sliced(at + 2, end - at - 2);
        const bool hex = number.startsWith('x') || number.startsWith('X');
        bool ok = false;
        if ((hex ? number.sliced(1) : number).toUInt(&ok, hex ? 16 : 10) == 0xFFFD && ok) {
            return true;
        }
    }
    return false;
}

// Whether the file holds U+FFFD, read as UTF-8 or as the UTF-16 or UTF-32 it may be.
bool holdsReplacementCharacter(QByteArrayView bytes)
{
    QList<QByteArray> readings{bytes.toByteArray()};
    const auto encoding = QStringConverter::encodingForData(bytes, u'<');
    QStringDecoder decoder(encoding.value_or(QStringConverter::Utf16));
    const QString decoded = decoder.decode(bytes);
    if (!decoder.hasError()) {
        readings.append(decoded.toUtf8());
    }
    return std::any_of(readings.cbegin(), readings.cend(), [](const QByteArray &characters) {
        return characters.contains("\xEF\xBF\xBD") || refersToReplacementCharacter(characters);
    });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArrayView bytes(data, qsizetype(size));
    const QMNoteFileParser::Content content = QMNoteFileParser::parse(bytes.toByteArray());
    if (content.text && !QByteArrayView(*content.text).isValidUtf8()) {
        std::abort();
    }
    if (content.title && content.title->contains(QChar::ReplacementCharacter) && !holdsReplacementCharacter(bytes)) {
        std::abort();
    }
    return 0;
}
