// SPDX-License-Identifier: MIT
#include "QMLog.h"

#include <QByteArray>

#include <algorithm>
#include <cstdio>

#if __has_include(<syslog.h>)
#include <syslog.h>
#define QM_HAVE_SYSLOG 1
#endif

namespace QMLog {

namespace {
Sink &currentSink()
{
    static Sink sink;
    return sink;
}

// A title or a file name may hold any character; written as it stands, a newline would forge a
// second log line, an escape character would send codes to the terminal that shows it, and a
// right-to-left override would show the rest of the line reversed.
QString oneLine(const QString &message)
{
    if (std::none_of(message.cbegin(), message.cend(), [](QChar c) { return isEscaped(c.unicode()); })) {
        return message;
    }
    QString escaped;
    escaped.reserve(message.size() + 16);
    for (const QChar character : message) {
        const char16_t c = character.unicode();
        if (!isEscaped(c)) {
            escaped += character;
        } else if (c == u'\n') {
            escaped += QLatin1String("\\n");
        } else if (c == u'\r') {
            escaped += QLatin1String("\\r");
        } else if (c == u'\t') {
            escaped += QLatin1String("\\t");
        } else if (c < 0x80) {
            escaped += QLatin1String("\\x") + QString::number(c, 16).rightJustified(2, QLatin1Char('0'));
        } else {
            escaped += QLatin1String("\\u") + QString::number(c, 16).rightJustified(4, QLatin1Char('0'));
        }
    }
    return escaped;
}
} // namespace

bool isEscaped(char32_t character)
{
    return character < 0x20 || (character >= 0x7F && character <= 0x9F) || (character >= 0x202A && character <= 0x202E)
        || (character >= 0x2066 && character <= 0x2069) || character == 0x2028 || character == 0x2029;
}

QString excerpt(QStringView text)
{
    qsizetype characters = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A character past the BMP is two UTF-16 units, and counts once.
        if (!text[i].isLowSurrogate() && characters++ == excerptLength) {
            return text.first(i).toString() + QChar(0x2026);
        }
    }
    return text.toString();
}

void setSink(Sink sink)
{
    currentSink() = std::move(sink);
}

void line(const QString &message)
{
    const QString written = oneLine(message);
    if (currentSink()) {
        currentSink()(written);
        return;
    }
    const QByteArray utf8 = written.toUtf8();
#ifdef QM_HAVE_SYSLOG
    static const bool opened = [] {
        openlog("quillmere", LOG_PID, LOG_USER);
        return true;
    }();
    Q_UNUSED(opened);
    syslog(LOG_NOTICE, "%s", utf8.constData());
#endif
    std::fprintf(stderr, "%s\n", utf8.constData());
}

} // namespace QMLog
