// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

// The user's standard folders. Application Support is where note programs keep their data:
// ~/Library/Application Support on macOS, the XDG data home on Linux.
namespace QMStandardFolders {

// Empty when the platform names no such folder.
QString applicationSupport();
// Empty when the platform names no such folder; with `create`, a missing folder is made.
QString documents(bool create);

} // namespace QMStandardFolders
