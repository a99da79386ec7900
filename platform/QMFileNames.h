// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArrayView>
#include <QString>

// File names as the system lists them: on Unix any bytes but "/" and NUL, which need not be UTF-8.
// The program keeps them as those bytes and turns them into text only to show them.
namespace QMFileNames {

// The name as a person can read it: what is valid UTF-8 is decoded, and every other byte is
// written as "\xHH" (so "caf\xe9.note" rather than a replacement character that hides which byte
// it was and makes two different names look alike).
QString displayName(QByteArrayView name);

// The length of the valid UTF-8 sequence at the start of `bytes`; 0 when there is none (a stray
// continuation byte, a sequence cut short, an overlong form, a surrogate, past U+10FFFF).
qsizetype validSequenceLength(QByteArrayView bytes);

} // namespace QMFileNames
