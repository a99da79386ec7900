// SPDX-License-Identifier: MIT
#pragma once

#include <QtGlobal>

// A note's export status, an unsigned 64-bit value: any value may be stored, and values
// without a meaning of their own are shown like QMNoteStatusNotSelected. Unscoped, so that the
// values keep their own names; typed, so that a switch over it is checked.
enum QMNoteStatus : quint64 {
    QMNoteStatusNotSelected = 0,
    QMNoteStatusSelected = 1,
    QMNoteStatusSkipped = 2,
    QMNoteStatusSuccess = 3,
    QMNoteStatusAborted = 4,
    // The export could not write the note's file; the note stays ticked for the next export.
    QMNoteStatusFailed = 5,
};
