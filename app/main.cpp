// SPDX-License-Identifier: MIT
#include "QMApplication.h"
#include "QMCommandLine.h"

int main(int argc, char *argv[])
{
    // The options are read before any application object exists, so that the command line
    // never contacts a window system.
    if (QMCommandLine::isRequested(argc, argv)) {
        return QMCommandLine::run(argc, argv);
    }
    return QMApplication::run(argc, argv);
}
