// SPDX-License-Identifier: MIT
#pragma once

#include <QtGlobal>

// The answer to one file-exists question, an unsigned 64-bit value; the export takes any value
// without a meaning of its own as an abort. Unscoped, so that the values keep their own names;
// typed, so that a switch over it is checked.
enum QMFileExistsResult : quint64 {
    QMFileExistsAbort = 0,
    QMFileExistsSkipThis = 1,
    QMFileExistsSkipAll = 2,
    QMFileExistsOverwriteThis = 3,
    QMFileExistsOverwriteAll = 4,
};
