// SPDX-License-Identifier: MIT
#include "QMLog.h"

#include <QByteArray>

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
} // namespace

void setSink(Sink sink)
{
    currentSink() = std::move(sink);
}

void line(const QString &message)
{
    if (currentSink()) {
        currentSink()(message);
        return;
    }
    const QByteArray utf8 = message.toUtf8();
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
