// SPDX-License-Identifier: MIT
#include "QMCommandLine.h"
#include "QMGroupCommit.h"

#ifdef QUILLMERE_WINDOW_MODULE
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <dlfcn.h>
#include <unistd.h>
#else
#include "QMApplication.h"
#endif

namespace {

#ifdef QUILLMERE_WINDOW_MODULE

using Entry = int (*)(int, char **);

// Without a display, and without a platform named for Qt, the window cannot start; said plainly
// instead of by the window system's own abort, since it is mostly a script or a login over ssh
// that meant the command line.
bool hasPlaceForTheWindow(int argc, char *argv[])
{
    for (const char *variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        const char *value = std::getenv(variable);
        if (value && *value) {
            return true;
        }
    }
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-platform") == 0) {
            return true;
        }
    }
    return false;
}

// The window lives in a module of its own, so that the command line starts with Qt's core
// library alone: no widget or window-system library is loaded before the options are read.
// The module lies in the program's own folder below libexec once installed, and beside the
// program in the build.
int runWindow(int argc, char *argv[])
{
    if (!hasPlaceForTheWindow(argc, argv)) {
        std::fprintf(stderr, "quillmere: no display to show the window on (DISPLAY and WAYLAND_DISPLAY are not "
                             "set); 'quillmere --help' tells how to list and export notes without it\n");
        return 1;
    }
    char program[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", program, sizeof program - 1);
    if (length <= 0) {
        // Never a guess relative to the working folder, where anyone may have put a module.
        std::fprintf(stderr, "quillmere: cannot start the window: the program's own folder is unknown\n");
        return 1;
    }
    const std::string programPath(program, std::size_t(length));
    const std::string programFolder = programPath.substr(0, programPath.rfind('/') + 1);
    const char *missing = QUILLMERE_WINDOW_MODULE " is missing";
    const char *problem = missing;
    Entry entry = nullptr;
    for (const char *folder : {QUILLMERE_WINDOW_MODULE_FOLDER, ""}) {
        const std::string path = programFolder + folder + QUILLMERE_WINDOW_MODULE;
        if (::access(path.c_str(), F_OK) == 0) {
            void *module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
            entry = module ? reinterpret_cast<Entry>(::dlsym(module, "quillmere_window_main")) : nullptr;
            problem = ::dlerror();
            break;
        }
    }
    if (!entry) {
        std::fprintf(stderr, "quillmere: cannot start the window: %s\n", problem ? problem : missing);
        return 1;
    }
    return entry(argc, argv);
}

#else

int runWindow(int argc, char *argv[])
{
    return QMApplication::run(argc, argv);
}

#endif

} // namespace

int main(int argc, char *argv[])
{
    // An export's batches of files are bounded by the descriptors the process may hold.
    QMGroupCommit::raiseDescriptorLimit();
    // The options are read before any application object exists, so that the command line
    // never contacts a window system.
    if (QMCommandLine::isRequested(argc, argv)) {
        return QMCommandLine::run(argc, argv);
    }
    return runWindow(argc, argv);
}
