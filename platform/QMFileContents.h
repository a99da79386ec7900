// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Whole files read at once, in as few system calls as the platform allows: a load reads every
// note file, and QFile spends three more calls on each (three status queries).
namespace QMFileContents {

// All the bytes of the file at `path`; none when it cannot be opened or read, or is a folder.
std::optional<QByteArray> read(const QString &path);

} // namespace QMFileContents
