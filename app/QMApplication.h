// SPDX-License-Identifier: MIT
#pragma once

// The program entry: the application with its arguments unchanged, the translations for the
// system's language, and the main window.
namespace QMApplication {

int run(int argc, char *argv[]);

} // namespace QMApplication
