// SPDX-License-Identifier: MIT
#include "testsupport.h"

#include "QMLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

LogCapture::LogCapture()
{
    QMLog::setSink([this](const QString &message) { lines.append(message); });
}

LogCapture::~LogCapture()
{
    QMLog::setSink({});
}

bool writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size() && file.flush();
}

QByteArray tomboyNote(const QByteArray &title, const QByteArray &text)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
           "<note version=\"0.3\" xmlns:link=\"http://beatniksoftware.com/tomboy/link\" "
           "xmlns=\"http://beatniksoftware.com/tomboy\">\n"
           "  <title>" + title + "</title>\n"
           "  <text xml:space=\"preserve\"><note-content version=\"0.1\">" + text + "</note-content></text>\n"
           "  <last-change-date>2011-03-04T10:00:00.0000000+01:00</last-change-date>\n"
           "</note>\n";
}
