// SPDX-License-Identifier: MIT
#include "QMNotificationCenter.h"

// Keeps a list of handlers for each name and calls them in the order they were added, on the
// thread that posts. An observer added twice for a name is called twice.
QMNotificationCenter &QMNotificationCenter::defaultCenter()
{
    static QMNotificationCenter center;
    return center;
}

void QMNotificationCenter::addObserver(QObject *observer, const QString &name, Handler handler)
{
    m_observers[name].append({observer, std::move(handler)});
}

void QMNotificationCenter::removeObserver(QObject *observer)
{
    for (auto &registrations : m_observers) {
        registrations.removeIf([observer](const Registration &r) { return r.observer == observer || !r.observer; });
    }
}

void QMNotificationCenter::post(const QString &name, QObject *sender)
{
    // A copy, so that an observer may register or unregister while being notified.
    const QList<Registration> registrations = m_observers.value(name);
    for (const Registration &r : registrations) {
        // Tested at each turn, as an earlier handler may have destroyed this observer; one merely
        // unregistered meanwhile is still called.
        if (r.observer) {
            r.handler(sender);
        }
    }
}
