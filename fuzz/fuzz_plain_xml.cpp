// SPDX-License-Identifier: MIT
// Arbitrary bytes as a document, read by the plain XML scanner and by expat. Wherever the scanner
// takes a document, expat must take it too and give the same events (character data joined
// across its pieces); and the note parser must give the same note whichever way it reads the
// bytes, with its markup: in memory, in one piece (the scanner first) or in two (expat alone).
#include "xmlcomparison.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace XmlComparison;
    const QByteArrayView bytes(data, qsizetype(size));
    std::string byExpat;
    std::string byScanner;
    const bool expatRead = readWithExpat(bytes, byExpat);
    if (readWithScanner(bytes, byScanner) && (!expatRead || byScanner != byExpat)) {
        std::abort();
    }

    const QMNoteFileParser::Content inMemory = QMNoteFileParser::parse(bytes, QMNoteFileParser::Markup::Kept);
    // One piece, then the end: the scanner first; two pieces: expat alone.
    if (inMemory.wellFormed != expatRead || !same(parseInPieces(bytes, bytes.size()), inMemory)
        || (bytes.size() >= 2 && !same(parseInPieces(bytes, bytes.size() / 2), inMemory))) {
        std::abort();
    }
    return 0;
}
