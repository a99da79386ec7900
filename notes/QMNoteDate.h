// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

// The moments that note files record, such as a note's last change, as nanoseconds since
// 1970-01-01 00:00 UTC: the precision file systems keep modification times in.
class QMNoteDate
{
public:
    // The moment an ISO 8601 date and time of a note file stands for, in every form Tomboy,
    // Gnote and tomboy-ng write: "2011-09-05T16:48:41.0216110-04:00", "2021-03-04T12:34:56.123456Z",
    // "2020-06-01T12:34:56.123+10:00". The fraction of a second may have any number of digits
    // (those past the ninth are dropped); the offset may be "Z", "+hh:mm", "+hhmm" or "+hh";
    // without one the time is local. White space around the text is ignored. Nothing for any
    // other text, a date that does not exist, or a moment outside the years 1678 to 2261.
    static std::optional<qint64> fromText(QByteArrayView text);

    // The same moment as RFC 3339 text in whole seconds, with the offset the text gives ("Z" for
    // UTC), or the local one where it gives none: "2011-09-05T16:48:41-04:00". Empty where
    // fromText() gives nothing.
    static QByteArray rfc3339(QByteArrayView text);
};
