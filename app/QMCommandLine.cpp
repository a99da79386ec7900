// SPDX-License-Identifier: MIT
#include "QMCommandLine.h"

#include "QMCommandLineEngine.h"
#include "QMCommandLineText.h"
#include "QMDefaultFolders.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

#include <cstdio>
#include <optional>

#include <unistd.h>

namespace QMCommandLine {

namespace {

enum ExitStatus { Succeeded = 0, NotesFailed = 1, WrongUse = 2 };

void writeOut(const QByteArray &bytes)
{
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stdout);
}

void writeError(const QString &message)
{
    std::fprintf(stderr, "quillmere: %s\n", message.toLocal8Bit().constData());
}

QByteArray field(const QString &text)
{
    return QMCommandLineText::escapedField(text.toUtf8());
}

// "done of total, rate" on standard error, redrawn at most ten times a second, and only where
// a person watches it.
class Progress
{
public:
    explicit Progress(const char *what)
        : m_what(what)
        , m_shown(::isatty(STDERR_FILENO) == 1)
    {
        m_clock.start();
    }

    void update(qsizetype done, qsizetype total)
    {
        if (!m_shown || (m_lastDraw >= 0 && m_clock.elapsed() - m_lastDraw < 100 && done < total)) {
            return;
        }
        m_lastDraw = m_clock.elapsed();
        const double seconds = std::max<qint64>(m_lastDraw, 1) / 1000.0;
        std::fprintf(stderr, "\r%s %lld of %lld notes, %.0f notes/s\x1b[K", m_what, static_cast<long long>(done),
                     static_cast<long long>(total), double(done) / seconds);
        std::fflush(stderr);
    }

    // Clears the line, so that what follows starts at the left edge.
    void finish()
    {
        if (m_shown && m_lastDraw >= 0) {
            std::fputs("\r\x1b[K", stderr);
            std::fflush(stderr);
        }
    }

private:
    const char *m_what;
    bool m_shown;
    QElapsedTimer m_clock;
    qint64 m_lastDraw = -1;
};

int listNotes(const QString &source)
{
    Progress progress("Reading");
    const std::vector<QMCommandLineEngine::Note> notes
        = QMCommandLineEngine::readNotes(source, [&](qsizetype done, qsizetype total) { progress.update(done, total); });
    progress.finish();

    qsizetype unreadable = 0;
    for (const QMCommandLineEngine::Note &note : notes) {
        unreadable += note.readable ? 0 : 1;
        writeOut((note.readable ? QByteArray("ok") : QByteArray("unreadable")) + '\t' + field(note.title) + '\t'
                 + QMCommandLineText::escapedField(note.relativePath) + '\n');
    }
    std::fflush(stdout);
    std::fprintf(stderr, "%lld listed, %lld unreadable\n", static_cast<long long>(notes.size()),
                 static_cast<long long>(unreadable));
    return Succeeded;
}

int exportNotes(const QString &source, const QString &destination, QMCommandLineEngine::Existing existing)
{
    if (!QDir().mkpath(destination)) {
        writeError(QStringLiteral("cannot create the destination folder %1").arg(destination));
        return NotesFailed;
    }
    Progress reading("Reading");
    const std::vector<QMCommandLineEngine::Note> notes
        = QMCommandLineEngine::readNotes(source, [&](qsizetype done, qsizetype total) { reading.update(done, total); });
    reading.finish();

    Progress writing("Exporting");
    QMCommandLineEngine::Exporter exporter(destination, qsizetype(notes.size()), existing);
    qsizetype counts[QMCommandLineEngine::OutcomeCount] = {};
    for (const QMCommandLineEngine::Note &note : notes) {
        const QMCommandLineEngine::Result result = exporter.exportNote(note);
        ++counts[result.outcome];
        writeOut(QMCommandLineEngine::outcomeWord(result.outcome) + '\t' + field(note.title) + '\t'
                 + field(result.detail) + '\n');
        writing.update(qsizetype(&note - notes.data()) + 1, qsizetype(notes.size()));
    }
    std::fflush(stdout);
    writing.finish();

    using E = QMCommandLineEngine::Outcome;
    const qsizetype notReached = counts[E::Aborted] + counts[E::NotReached];
    std::fprintf(stderr, "%lld exported, %lld skipped, %lld failed, %lld not reached\n",
                 static_cast<long long>(counts[E::Exported]), static_cast<long long>(counts[E::Skipped]),
                 static_cast<long long>(counts[E::Failed]), static_cast<long long>(notReached));
    return counts[E::Failed] + notReached > 0 ? NotesFailed : Succeeded;
}

std::optional<QMCommandLineEngine::Existing> existingMode(const QString &value)
{
    if (value == QLatin1String("skip")) {
        return QMCommandLineEngine::Existing::Skip;
    }
    if (value == QLatin1String("overwrite")) {
        return QMCommandLineEngine::Existing::Overwrite;
    }
    if (value == QLatin1String("abort")) {
        return QMCommandLineEngine::Existing::Abort;
    }
    return std::nullopt;
}

int wrongUse(const QString &message)
{
    writeError(message);
    std::fputs("Try 'quillmere --help' for more information.\n", stderr);
    return WrongUse;
}

} // namespace

bool isRequested(int argc, char *argv[])
{
    // Qt's own options for the window take one dash ("-platform offscreen", "-style Fusion"), so
    // every argument with two dashes is the command line's: a mistyped option in a script is
    // then reported instead of opening a window.
    for (int i = 1; i < argc; ++i) {
        const QByteArrayView argument(argv[i]);
        if (argument == "--") {
            return false;
        }
        if (argument.startsWith("--") || argument == "-h" || argument == "-?" || argument == "-v") {
            return true;
        }
    }
    return false;
}

int run(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quillmere"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QUILLMERE_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Exports Tomboy notes as text files. Without options, it opens its window."));
    const QCommandLineOption listOption(QStringLiteral("list"),
                                        QStringLiteral("Lists the notes below the source folder."));
    const QCommandLineOption exportOption(QStringLiteral("export"),
                                          QStringLiteral("Exports every note into the destination folder."));
    const QCommandLineOption sourceOption(QStringLiteral("source"),
                                          QStringLiteral("The folder to look for notes in (default: %1).")
                                              .arg(QMDefaultFolders::source()),
                                          QStringLiteral("DIR"));
    const QCommandLineOption destinationOption(QStringLiteral("destination"),
                                               QStringLiteral("The folder to write into, made when missing "
                                                              "(default: %1).")
                                                   .arg(QMDefaultFolders::destination()),
                                               QStringLiteral("DIR"));
    const QCommandLineOption existingOption(QStringLiteral("existing"),
                                            QStringLiteral("What to do with a file that exists already: skip it, "
                                                           "overwrite it, or abort the export (default: skip)."),
                                            QStringLiteral("skip|overwrite|abort"), QStringLiteral("skip"));
    parser.addOptions({listOption, exportOption, sourceOption, destinationOption, existingOption});
    const QCommandLineOption helpOption = parser.addHelpOption();
    const QCommandLineOption versionOption = parser.addVersionOption();

    if (!parser.parse(QCoreApplication::arguments())) {
        return wrongUse(parser.errorText());
    }
    if (parser.isSet(helpOption)) {
        writeOut(parser.helpText().toLocal8Bit());
        return Succeeded;
    }
    if (parser.isSet(versionOption)) {
        writeOut(QByteArray("quillmere " QUILLMERE_VERSION "\n"));
        return Succeeded;
    }
    if (!parser.positionalArguments().isEmpty()) {
        return wrongUse(QStringLiteral("unexpected argument '%1'").arg(parser.positionalArguments().constFirst()));
    }
    const bool listing = parser.isSet(listOption);
    const bool exporting = parser.isSet(exportOption);
    if (listing == exporting) {
        return wrongUse(QStringLiteral("give either --list or --export"));
    }
    if (listing && (parser.isSet(destinationOption) || parser.isSet(existingOption))) {
        return wrongUse(QStringLiteral("--destination and --existing go with --export only"));
    }
    const std::optional<QMCommandLineEngine::Existing> existing = existingMode(parser.value(existingOption));
    if (!existing) {
        return wrongUse(QStringLiteral("--existing takes skip, overwrite or abort, not '%1'")
                            .arg(parser.value(existingOption)));
    }

    const QString source = parser.isSet(sourceOption) ? parser.value(sourceOption) : QMDefaultFolders::source();
    if (source.isEmpty() || !QFileInfo(source).isDir()) {
        writeError(QStringLiteral("the source folder %1 does not exist").arg(source));
        return WrongUse;
    }
    if (listing) {
        return listNotes(source);
    }
    const QString destination
        = parser.isSet(destinationOption) ? parser.value(destinationOption) : QMDefaultFolders::destination();
    return exportNotes(source, destination, *existing);
}

} // namespace QMCommandLine
