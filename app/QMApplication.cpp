// SPDX-License-Identifier: MIT
#include "QMApplication.h"

#include "QMMainWindow.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace QMApplication {

namespace {

void installTranslator(QCoreApplication &application, const QString &name, const QString &folder)
{
    auto *translator = new QTranslator(&application);
    // QLocale() is the system's locale, as the program sets no other; load() tries each of its
    // languages in the user's order.
    if (translator->load(QLocale(), name, QStringLiteral("_"), folder)) {
        QCoreApplication::installTranslator(translator);
    } else {
        delete translator;
    }
}

} // namespace

void installTranslators(QCoreApplication &application)
{
    installTranslator(application, QStringLiteral("quillmere"), QStringLiteral(":/i18n"));
    installTranslator(application, QStringLiteral("qtbase"), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
}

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
    installTranslators(application);

    QMMainWindow window;
    window.showAndFinishLaunching();
    return QApplication::exec();
}

} // namespace QMApplication
