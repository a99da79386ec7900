// SPDX-License-Identifier: MIT
// Arbitrary bytes as a note file: the reader must neither crash nor hand on anything but UTF-8.
#include "QMNoteFileParser.h"

#include <QByteArrayView>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QMNoteFileParser::Content content
        = QMNoteFileParser::parse(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (content.text && !QByteArrayView(*content.text).isValidUtf8()) {
        std::abort();
    }
    if (content.title && content.title->contains(QChar::ReplacementCharacter)
        && !QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)).contains("\xEF\xBF\xBD")) {
        // A replacement character the file did not hold means bytes were lost in decoding.
        if (data[0] != 0xFE && data[0] != 0xFF && size > 1 && data[1] != 0) {
            std::abort();
        }
    }
    return 0;
}
