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

bool isControl(char16_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

// A title or a file name may hold any character; written as it stands, a newline would forge a
// second log line and an escape character would send codes to the terminal that shows it.
QString oneLine(const QString &message)
{
    if (std::none_of(message.cbegin(), message.cend(), [](QChar c) { return isControl(c.unicode()); })) {
        return message;
    }
    QString escaped;
    escaped.reserve(message.size() + 16);
    for (const QChar character : message) {
        const char16_t c = character.unicode();
        if (!isControl(c)) {
            escaped += character;
        } else if (c == u'\n') {
            escaped += QLatin1String("\\n");
        } else if (c == u'\r') {
            escaped += QLatin1String("\\r");
        } else if (c == u'\t') {
            escaped += QLatin1String("\\t");
        } else {
            escaped += (c < 0x80 ? QLatin1String("\\x") : QLatin1String("\\u00"))
                     + QString::number(c, 16).rightJustified(2, QLatin1Char('0'));
        }
    }
    return escaped;
}
} // namespace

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
