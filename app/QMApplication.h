// SPDX-License-Identifier: MIT
#pragma once

class QCoreApplication;

// The program entry: the application with its arguments unchanged, the translations for the
// system's language, and the main window.
namespace QMApplication {

int run(int argc, char *argv[]);

// Installs on `application`, which owns them, the program's translation for the system's
// language and Qt's own (standard buttons, the folder chooser). Where there is none for that
// language, the program's texts come from its English catalogue and Qt's stay English.
void installTranslators(QCoreApplication &application);

} // namespace QMApplication
