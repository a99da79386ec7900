// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>

class QCoreApplication;

// The program entry: the application with its arguments unchanged, the translations for the
// system's language, and the main window.
namespace QMApplication {

int run(int argc, char *argv[]);

// The folder the window is asked to open on, `quillmere DIR` or `quillmere --source DIR` (as a
// file manager or the menu entry's %f passes it), from the arguments without Qt's own options;
// empty when none is given. `error` says why the arguments name no usable folder.
QString sourceFolderArgument(const QStringList &arguments, QString *error);

// Installs on `application`, which owns them, the program's translation for the system's
// language and Qt's own (standard buttons, the folder chooser). Where there is none for that
// language, the program's texts come from its English catalogue and Qt's stay English.
void installTranslators(QCoreApplication &application);

} // namespace QMApplication
