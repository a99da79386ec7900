// SPDX-License-Identifier: MIT
#include "QMDesktopNotification.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QStringList>
#include <QVariantMap>

namespace QMDesktopNotification {

// Builds one Notify call for the desktop's notification service and sends it over the session bus,
// giving up quietly when the bus is not connected.
void show(const QString &summary, const QString &body)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        return;
    }
    QDBusMessage notify
        = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.Notifications"),
                                         QStringLiteral("/org/freedesktop/Notifications"),
                                         QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    const QString application = QStringLiteral("io.github.quillmere.Quillmere");
    // Lets the desktop show the program's name and icon and bring its window forward.
    const QVariantMap hints{{QStringLiteral("desktop-entry"), application}};
    // The service expects these arguments in this order and with these D-Bus types, hence the
    // explicit uint and int. The 0 replaces no earlier notification, and -1 leaves the display
    // time to the service.
    notify << QStringLiteral("Quillmere") << uint(0) << application << summary << body << QStringList() << hints
           << int(-1);
    bus.send(notify);
}

} // namespace QMDesktopNotification
