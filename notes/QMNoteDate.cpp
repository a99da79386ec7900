// SPDX-License-Identifier: MIT
#include "QMNoteDate.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <cstdlib>
#include <limits>
#include <utility>

namespace {

// Converts a note file's date text to nanoseconds or to RFC 3339 text. The fraction is cut off
// first, QDateTime reads the rest, and fromText() adds the fraction back, while rfc3339() uses
// fromText() only to reject bad input.
constexpr qint64 nanosecondsPerSecond = 1'000'000'000;

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

namespace {

// `text` without its fraction of a second, and the fraction in nanoseconds; nothing for a
// separator without digits.
std::optional<std::pair<QByteArray, qint64>> withoutFraction(QByteArrayView text)
{
    QByteArray rest = text.trimmed().toByteArray();
    // The fraction is taken here rather than by QDateTime, which keeps milliseconds only: Tomboy
    // writes tenths of microseconds. Dates and times have no other '.' or ','.
    qint64 fraction = 0;
    qsizetype separator = rest.indexOf('.');
    if (separator < 0) {
        separator = rest.indexOf(',');
    }
    if (separator >= 0) {
        qsizetype end = separator + 1;
        qint64 scale = nanosecondsPerSecond;
        // ".0216110" gives 21,611,000. After nine digits the scale is 1, so further digits add
        // nothing but are still passed over for removal.
        while (end < rest.size() && isDigit(rest[end])) {
            if (scale > 1) {
                scale /= 10;
                fraction += (rest[end] - '0') * scale;
            }
            ++end;
        }
        if (end == separator + 1) {
            return std::nullopt;
        }
        // An offset after the digits stays: "41.02-04:00" becomes "41-04:00".
        rest.remove(separator, end - separator);
    }
    return std::pair{rest, fraction};
}

} // namespace

std::optional<qint64> QMNoteDate::fromText(QByteArrayView text)
{
    const auto parts = withoutFraction(text);
    if (!parts) {
        return std::nullopt;
    }
    const auto &[rest, fraction] = *parts;
    const QDateTime moment = QDateTime::fromString(QString::fromLatin1(rest), Qt::ISODate);
    if (!moment.isValid()) {
        return std::nullopt;
    }
    const qint64 seconds = moment.toSecsSinceEpoch();
    // One second below the limit leaves room for the fraction added at the end.
    constexpr qint64 largest = std::numeric_limits<qint64>::max() / nanosecondsPerSecond - 1;
    if (seconds < -largest || seconds > largest) {
        return std::nullopt;
    }
    // The fraction counts forward before 1970 too: second -1 with .25 gives -750,000,000.
    return seconds * nanosecondsPerSecond + fraction;
}

QByteArray QMNoteDate::rfc3339(QByteArrayView text)
{
    if (!fromText(text)) {
        return {};
    }
    // Dereferencing is valid here because fromText() has already succeeded on the same text.
    QDateTime moment = QDateTime::fromString(QString::fromLatin1(withoutFraction(text)->first), Qt::ISODate);
    QByteArray written = moment.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toLatin1();
    if (moment.timeSpec() == Qt::UTC) {
        return written + 'Z';
    }
    const int offset = moment.offsetFromUtc();
    // The sign is written separately: -12600 seconds gives 210 minutes, hence "-03:30".
    const int minutes = std::abs(offset) / 60;
    return written + (offset < 0 ? '-' : '+') + QByteArray::number(minutes / 60).rightJustified(2, '0') + ':'
         + QByteArray::number(minutes % 60).rightJustified(2, '0');
}
