// SPDX-License-Identifier: MIT
#include "QMApplication.h"

#include "QMMainWindow.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace QMApplication {

namespace {

// `fallback` names the catalogue to take when none fits the user's languages.
void installTranslator(QCoreApplication &application, const QString &name, const QString &folder,
                       const QString &fallback = {})
{
    auto *translator = new QTranslator(&application);
    // QLocale() is the system's locale, as the program sets no other; load() tries each of its
    // languages in the user's order.
    if (translator->load(QLocale(), name, QStringLiteral("_"), folder)
        || (!fallback.isEmpty() && translator->load(fallback, folder))) {
        QCoreApplication::installTranslator(translator);
    } else {
        delete translator;
    }
}

} // namespace

void installTranslators(QCoreApplication &application)
{
    // The program's texts are their own translation keys; the English catalogue gives them as
    // they are to be read, also where no catalogue speaks the user's language.
    installTranslator(application, QStringLiteral("quillmere"), QStringLiteral(":/i18n"),
                      QStringLiteral("quillmere_en"));
    installTranslator(application, QStringLiteral("qtbase"), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
}

int run(int argc, char *argv[])
{
    QApplication application(argc, argv);
    // Where the settings live: ~/.config/Quillmere/Quillmere.conf on Linux.
    QApplication::setOrganizationName(QStringLiteral("Quillmere"));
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
