// SPDX-License-Identifier: MIT
#include "QMLinkAddress.h"

#include <QRegularExpression>

bool QMLinkAddress::isEmail(const QString &text)
{
    thread_local const QRegularExpression email(QStringLiteral("^[A-Za-z0-9._%+-]+@[A-Za-z0-9-]+(\\.[A-Za-z0-9-]+)+$"));
    return email.match(text).hasMatch();
}

bool QMLinkAddress::hasScheme(const QString &address)
{
    // At least two characters must precede the colon, so the drive letter of "C:/a" is no scheme.
    thread_local const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]{1,31}:"));
    return scheme.match(address).hasMatch();
}

QString QMLinkAddress::withScheme(const QString &address)
{
    if (hasScheme(address)) {
        return address;
    }
    if (isEmail(address)) {
        return QStringLiteral("mailto:") + address;
    }
    if (address.startsWith(QLatin1String("www."))) {
        return QStringLiteral("http://") + address;
    }
    if (address.startsWith(u'/')) {
        return QStringLiteral("file://") + address;
    }
    return address;
}
