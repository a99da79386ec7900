// SPDX-License-Identifier: MIT
#pragma once

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>

#include <functional>

// Synchronous notifications by name: every observer of a name has run before post() returns.
// Observers are QObjects so that one destroyed without unregistering is simply skipped.
class QMNotificationCenter
{
public:
    using Handler = std::function<void(QObject *sender)>;

    static QMNotificationCenter &defaultCenter();

    void addObserver(QObject *observer, const QString &name, Handler handler);
    // Unregisters the observer for every name.
    void removeObserver(QObject *observer);
    void post(const QString &name, QObject *sender);

private:
    struct Registration
    {
        QPointer<QObject> observer;
        Handler handler;
    };
    QHash<QString, QList<Registration>> m_observers;
};
