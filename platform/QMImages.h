// SPDX-License-Identifier: MIT
#pragma once

#include <QIcon>
#include <QString>

// Images of the program's resources by file name ("success.png"), with their @2x variant
// for high-density screens. The same name gives the same shared image; a name without a
// resource gives a null icon, and the next lookup tries again.
namespace QMImages {

QIcon imageNamed(const QString &name);

} // namespace QMImages
