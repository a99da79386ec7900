// SPDX-License-Identifier: MIT
#include "QMApplication.h"

#include "QMAppDelegate.h"
#include "QMLocalization.h"
#include "QMMainWindow.h"
#include "QMPathControl.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFileInfo>

#include <cstdio>

namespace QMApplication {

// Starts the windowed program. run() sets up the application and its translations, has
// sourceFolderArgument() pick out the one folder the arguments may name, remembers it as the
// source, then shows the window and enters the event loop. An empty result can mean no folder or a
// bad one, so run() tests the error text, which stays untouched on success.
QString sourceFolderArgument(const QStringList &arguments, QString *error)
{
    QCommandLineParser parser;
    const QCommandLineOption sourceOption(QStringLiteral("source"), QString(), QStringLiteral("DIR"));
    parser.addOption(sourceOption);
    // parse() hands a failure back, where process() would print it and exit the program itself.
    if (!parser.parse(arguments)) {
        *error = parser.errorText();
        return {};
    }
    // Both ways of naming a folder count together: `--source a b` gives [a, b] and is refused
    // below.
    QStringList folders = parser.positionalArguments();
    if (parser.isSet(sourceOption)) {
        folders.prepend(parser.value(sourceOption));
    }
    if (folders.isEmpty()) {
        return {};
    }
    if (folders.size() > 1) {
        *error
            = QMLocalization::localizedString(QT_TRANSLATE_NOOP("Quillmere", "the window opens on one folder, not %1"))
                  .arg(folders.size());
        return {};
    }
    const QFileInfo folder(folders.constFirst());
    if (!folder.isDir()) {
        *error = (folder.exists()
                      ? QMLocalization::localizedString(QT_TRANSLATE_NOOP("Quillmere", "the source %1 is not a folder"))
                      : QMLocalization::localizedString(
                          QT_TRANSLATE_NOOP("Quillmere", "the source folder %1 does not exist")))
                     .arg(folders.constFirst());
        return {};
    }
    // Absolute, because a remembered relative path would depend on a later run's working folder.
    return folder.absoluteFilePath();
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
    // Comes before the arguments are checked, whose error texts are localized.
    installTranslators(application);

    // A folder the window is opened on becomes the source, as if chosen in it.
    QString error;
    // The QApplication constructor has already taken out Qt's own options, such as -platform,
    // which the parser would reject as unknown.
    const QString source = sourceFolderArgument(QCoreApplication::arguments(), &error);
    if (!error.isEmpty()) {
        std::fprintf(stderr, "quillmere: %s\n", qPrintable(error));
        return 2;
    }
    if (!source.isEmpty()) {
        QMAppDelegate::rememberSourceDirectory(QMPathControl::folderUrl(source));
    }

    // Made after the folder is remembered, so that its controller can pick that up; being declared
    // last, it is destroyed before the application.
    QMMainWindow window;
    window.showAndFinishLaunching();
    return QApplication::exec();
}

} // namespace QMApplication
