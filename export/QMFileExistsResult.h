// SPDX-License-Identifier: MIT
#pragma once

#include <QtGlobal>

// The answer to one file-exists question. Stored as an unsigned 64-bit value; the export takes
// any value without a meaning of its own as an abort.
using QMFileExistsResult = quint64;

enum : QMFileExistsResult {
    QMFileExistsAbort = 0,
    QMFileExistsSkipThis = 1,
    QMFileExistsSkipAll = 2,
    QMFileExistsOverwriteThis = 3,
    QMFileExistsOverwriteAll = 4,
};
