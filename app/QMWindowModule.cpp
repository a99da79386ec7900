// SPDX-License-Identifier: MIT
// The window's entry, which the program looks up by name once it knows that no command line was
// asked for.
#include "QMApplication.h"

#include <QtGlobal>

extern "C" Q_DECL_EXPORT int quillmere_window_main(int argc, char *argv[])
{
    return QMApplication::run(argc, argv);
}
