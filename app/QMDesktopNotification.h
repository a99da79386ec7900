// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

// A desktop notification through the freedesktop notification service on the session bus, which
// every Linux desktop offers. Sent without waiting for an answer; nothing happens where there is
// no session bus or no such service.
namespace QMDesktopNotification {

void show(const QString &summary, const QString &body);

} // namespace QMDesktopNotification
