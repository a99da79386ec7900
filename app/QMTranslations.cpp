// SPDX-License-Identifier: MIT
// The translations, apart from the window: the command line installs them too, and must not
// bring the window's code with them.
#include "QMApplication.h"

#include <QCoreApplication>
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

} // namespace QMApplication
