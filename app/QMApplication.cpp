// SPDX-License-Identifier: MIT
#include "QMApplication.h"

#include "QMMainWindow.h"

#include <QApplication>

namespace QMApplication {

int run(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillmere"));
    // Lets Wayland docks match the window to its menu entry.
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.quillmere.Quillmere"));
    QIcon icon;
    for (int size : {16, 32, 48, 64, 128, 256}) {
        icon.addFile(QStringLiteral(":/icons/quillmere-%1.png").arg(size));
    }
    QApplication::setWindowIcon(icon);

    QMMainWindow window;
    window.showAndFinishLaunching();
    return QApplication::exec();
}

} // namespace QMApplication
