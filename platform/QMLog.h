// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <functional>

// One line to the system log (syslog where there is one) and to standard error.
// The message is never used as a format. It stays one line whatever it holds: control
// characters (newlines, the escape that starts terminal codes) are written escaped, as "\n",
// "\r", "\t", "\xHH" or, for those past ASCII, "\u00HH"; everything else as it stands.
namespace QMLog {

void line(const QString &message);

// Tests read the lines, as they would be written, through a sink; an empty sink restores the
// default. While a sink is set, lines go only to the sink.
using Sink = std::function<void(const QString &message)>;
void setSink(Sink sink);

} // namespace QMLog
