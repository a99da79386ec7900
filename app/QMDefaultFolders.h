// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

// The folders used when the user names none: the window starts with them, and the command line
// takes them for a missing --source or --destination.
namespace QMDefaultFolders {

// The first note program's folder that exists in Application Support (Tomboy's own name on
// macOS, then the folders of Tomboy, Gnote and tomboy-ng in the XDG data home), else the
// Documents folder; empty when the platform names neither. With `createDocuments`, a missing
// Documents folder is made, as the window does at its first look; the command line makes no
// folder but the one it exports to.
QString source(bool createDocuments);

// "Quillmere" in the Documents folder, neither looked for nor made.
QString destination();

} // namespace QMDefaultFolders
