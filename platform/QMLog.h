// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <functional>

// One line to the system log (syslog where there is one) and to standard error.
// The message is written as it stands; it is never used as a format.
namespace QMLog {

void line(const QString &message);

// Tests read the lines through a sink; an empty sink restores the default.
// While a sink is set, lines go only to the sink.
using Sink = std::function<void(const QString &message)>;
void setSink(Sink sink);

} // namespace QMLog
