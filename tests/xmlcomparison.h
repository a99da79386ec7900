// SPDX-License-Identifier: MIT
#pragma once

#include "QMNoteFileParser.h"

#include <QByteArrayView>

#include <string>

// Reading one document both ways, for the plain XML scanner's table test and its fuzzer.
namespace XmlComparison {

// The events as lines: start (then each attribute's name and value), end, comment, processing
// instruction, DOCTYPE, and the character data between them joined, however it came in pieces.
// False where the document was not read to its end.
bool readWithExpat(QByteArrayView document, std::string &events);
bool readWithScanner(QByteArrayView document, std::string &events);

// The note with its markup as the file reader gets it, handing the bytes over in two pieces cut
// at `firstPiece` (none when it is the whole), then the end.
QMNoteFileParser::Content parseInPieces(QByteArrayView document, qsizetype firstPiece);

// The same note and markup.
bool same(const QMNoteFileParser::Content &a, const QMNoteFileParser::Content &b);

} // namespace XmlComparison
