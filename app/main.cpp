// SPDX-License-Identifier: MIT
#include "QMCommandLine.h"

#include <cstdio>

#include <dlfcn.h>

namespace {

// The window lives in a module of its own, so that the command line starts with Qt's core
// library alone: no widget or window-system library is loaded before the options are read.
int runWindow(int argc, char *argv[])
{
    void *module = ::dlopen("libquillmere-window.so", RTLD_NOW | RTLD_LOCAL);
    using Entry = int (*)(int, char **);
    Entry entry = module ? reinterpret_cast<Entry>(::dlsym(module, "quillmere_window_main")) : nullptr;
    if (!entry) {
        std::fprintf(stderr, "quillmere: cannot start the window: %s\n", ::dlerror());
        return 1;
    }
    return entry(argc, argv);
}

} // namespace

int main(int argc, char *argv[])
{
    // The options are read before any application object exists, so that the command line
    // never contacts a window system.
    if (QMCommandLine::isRequested(argc, argv)) {
        return QMCommandLine::run(argc, argv);
    }
    return runWindow(argc, argv);
}
