// SPDX-License-Identifier: MIT
#include "QMCommandLine.h"

#include "QMApplication.h"
#include "QMCommandLineText.h"
#include "QMDefaultFolders.h"
#include "QMExportFormat.h"
#include "QMExportLinkTargets.h"
#include "QMExportRun.h"
#include "QMHtmlIndex.h"
#include "QMLocalization.h"
#include "QMLog.h"
#include "QMNoteLoader.h"
#include "QMSourceEnumerator.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <deque>
#include <filesystem>
#include <functional>
#include <optional>

#include <unistd.h>

namespace QMCommandLine {

namespace {

// RunFailed: a note failed or was not reached, the destination folder could not be made, or the
// output could not be written.
enum ExitStatus { Succeeded = 0, RunFailed = 1, WrongUse = 2 };

// Why the first write to standard output that failed did; the stream itself keeps only that one
// did, and a later write may set errno to something else.
int outputError = 0;

void writeOut(const QByteArray &bytes)
{
    const auto size = std::size_t(bytes.size());
    if (std::fwrite(bytes.constData(), 1, size, stdout) != size && outputError == 0) {
        outputError = errno;
    }
}

// Writes what standard output holds, before standard error says more.
void flushOut()
{
    if (std::fflush(stdout) != 0 && outputError == 0) {
        outputError = errno;
    }
}

// The texts a person reads, in the user's language; the output's words stay as they are.
QString text(const char *key)
{
    return QMLocalization::localizedString(key);
}

void writeError(const QString &message)
{
    std::fprintf(stderr, "quillmere: %s\n", message.toLocal8Bit().constData());
}

void writeErrorLine(const QString &line)
{
    std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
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
    // `what` is a marked text with the number done, the number in all and the rate.
    explicit Progress(const char *what)
        : m_what(text(what))
        , m_shown(::isatty(STDERR_FILENO) == 1)
        , m_outputOnTerminal(m_shown && ::isatty(STDOUT_FILENO) == 1)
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
        // The cursor is left at the start of the line, so that a log line written meanwhile
        // takes the line's place instead of running on after it.
        const QString line = m_what.arg(done).arg(total).arg(double(done) / seconds, 0, 'f', 0);
        std::fprintf(stderr, "%s\x1b[K\r", line.toLocal8Bit().constData());
        std::fflush(stderr);
        m_onScreen = true;
    }

    // Clears the line, so that what follows starts at the left edge: a log line, a line of the
    // output on the same terminal, or the end.
    void clear()
    {
        if (m_onScreen) {
            std::fputs("\x1b[K", stderr);
            std::fflush(stderr);
            m_onScreen = false;
        }
    }

    // A line of the output; on a terminal it takes the progress line's place.
    void writeOut(const QByteArray &line)
    {
        if (m_outputOnTerminal) {
            clear();
        }
        QMCommandLine::writeOut(line);
    }

private:
    QString m_what;
    bool m_shown;
    bool m_outputOnTerminal;
    bool m_onScreen = false;
    QElapsedTimer m_clock;
    qint64 m_lastDraw = -1;
};

struct ListedNote
{
    QByteArray relativePath;
    QMNoteFileReader::Note note;
    bool isReadable() const { return note.logLine.isEmpty(); }
};

// Hands the note of every one of `files` below `source` to `take`, in the window's list order,
// with the same log lines; the progress counts the notes `take` is done with.
// `prepare` runs on the worker threads as the loader's does.
void readNotes(const QString &source, const QList<QByteArray> &files, QMNoteFileReader::Text text, Progress &progress,
               const std::function<void(ListedNote &&)> &take, const QMNoteLoader::Prepare &prepare = {})
{
    // Read on worker threads, taken here in list order.
    QMNoteLoader(text).load(
        source, files,
        [&](qsizetype index, QMNoteFileReader::Note &&note) {
            ListedNote listed{files.at(index), std::move(note)};
            if (!listed.isReadable()) {
                progress.clear();
                QMLog::line(listed.note.logLine);
            }
            take(std::move(listed));
            progress.update(index + 1, files.size());
        },
        {}, prepare);
}

int listNotes(const QString &source)
{
    // Each line is written as its note comes, so that the output keeps pace with the reading and
    // no note is held after its line.
    qsizetype listed = 0;
    qsizetype unreadable = 0;
    Progress progress(QT_TRANSLATE_NOOP("Quillmere", "Reading %1 of %2 notes, %3 notes/s"));
    // The list shows no text, so none is gathered.
    readNotes(source, QMSourceEnumerator::noteFiles(source), QMNoteFileReader::Text::LeftOut, progress,
              [&](ListedNote &&note) {
                  ++listed;
                  unreadable += note.isReadable() ? 0 : 1;
                  progress.writeOut((note.isReadable() ? QByteArray("ok") : QByteArray("unreadable")) + '\t'
                                    + field(note.note.title) + '\t' + QMCommandLineText::escapedField(note.relativePath)
                                    + '\n');
              });
    progress.clear();
    flushOut();
    writeErrorLine(text(QT_TRANSLATE_NOOP("Quillmere", "%1 listed, %2 unreadable")).arg(listed).arg(unreadable));
    return Succeeded;
}

// The outcomes as words on the output.
enum Outcome { Exported, Skipped, Failed, Aborted, NotReached };
const char *const outcomeWords[] = {"exported", "skipped", "failed", "aborted", "not-reached"};

Outcome outcomeOf(QMExportRun::Outcome outcome)
{
    switch (outcome) {
    case QMExportRun::Exported:
        return Exported;
    case QMExportRun::Skipped:
        return Skipped;
    case QMExportRun::Aborted:
        return Aborted;
    case QMExportRun::NotReached:
        return NotReached;
    case QMExportRun::Failed:
    case QMExportRun::Unreadable:
        break;
    }
    return Failed;
}

int exportNotes(const QString &source, const QString &destination, QMFileExistsResult answerForAll,
                const QMExportFormat &format)
{
    // Named by the script, so made when missing.
    std::error_code error;
    std::filesystem::create_directories(QFile::encodeName(destination).toStdString(), error);
    // By its absolute path, which the log lines name, whatever the script's working folder was.
    const QString folder = QFileInfo(destination).canonicalFilePath();
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        writeError(text(QT_TRANSLATE_NOOP("Quillmere", "cannot make the destination folder %1: %2"))
                       .arg(destination, error ? QString::fromLocal8Bit(error.message())
                                               : text(QT_TRANSLATE_NOOP("Quillmere", "not a folder"))));
        return RunFailed;
    }
    const QList<QByteArray> files = QMSourceEnumerator::noteFiles(source);
    const QString extension = format.extension();
    // Links between notes name files of notes written later, and templates are known only once
    // read: so the titles are read first, without the texts and without log lines (the export's
    // own reading writes those).
    QMExportLinkTargets links(folder, extension);
    if (!format.indexName().isEmpty()) {
        links.reserveName(format.indexName());
    }
    // The position of each note among those exported; -1 for one left out.
    std::vector<qsizetype> positions(std::size_t(files.size()), 0);
    qsizetype noteCount = files.size();
    // The notes the index may list, as the titles' reading gives them.
    QList<QMHtmlWriter::IndexEntry> indexNotes;
    if (format.keepsMarkup() || format.skipTemplates || format.notebookFolders) {
        noteCount = 0;
        QMNoteLoader(QMNoteFileReader::Text::LeftOut)
            .load(source, files, [&](qsizetype index, QMNoteFileReader::Note &&note) {
                if (format.skipTemplates && note.isTemplate) {
                    positions[std::size_t(index)] = -1;
                    return;
                }
                positions[std::size_t(index)] = noteCount++;
                if (!note.textFailure.isEmpty()) {
                    // Never written, so it takes no name from the notes after it.
                    links.addUnnamed();
                } else {
                    links.add(note.title, format.folderFor(note.notebook));
                }
                if (!format.indexName().isEmpty()) {
                    indexNotes.append({std::move(note.title), std::move(note.notebook), {}});
                }
            });
    }
    std::optional<QMHtmlIndex> indexPage;
    if (!format.indexName().isEmpty()) {
        indexPage.emplace(std::move(indexNotes));
    }
    // Each note's line is written once its file has its name, in the notes' order; the notes given
    // to the run wait here for their results.
    struct Given
    {
        QString title;
        QString notebook;
    };
    std::deque<Given> given;
    Progress progress(QT_TRANSLATE_NOOP("Quillmere", "Exporting %1 of %2 notes, %3 notes/s"));
    const auto writeLine = [&progress](Outcome outcome, const QString &title, const QByteArray &detail) {
        progress.writeOut(outcomeWords[outcome] + QByteArray(1, '\t') + field(title) + '\t' + detail + '\n');
    };
    // Abort is the answer at the first existing file; skip or overwrite hold for all from the start.
    QMExportRun run(
        folder, noteCount, [answerForAll](const QString &) { return answerForAll; },
        [&](qsizetype position, const QMExportRun::Result &result) {
            const Given note = std::move(given.front());
            given.pop_front();
            if (indexPage && (result.outcome == QMExportRun::Exported || result.outcome == QMExportRun::Skipped)) {
                indexPage->list(position, note.title, note.notebook, result.fileName);
            }
            QString detail = result.fileName;
            if (result.outcome == QMExportRun::Unreadable) {
                detail = QString::fromLatin1(QMExportRun::unreadableReason).arg(result.reason);
            } else if (result.outcome == QMExportRun::Failed) {
                detail = result.reason;
            } else if (result.outcome == QMExportRun::NotReached) {
                detail.clear();
            }
            writeLine(outcomeOf(result.outcome), note.title, field(detail));
        },
        extension);
    if (answerForAll != QMFileExistsAbort) {
        run.answerAllBeforehand(answerForAll);
    }
    if (!format.indexName().isEmpty()) {
        run.reserveName(format.indexName());
    }
    // Each note is given to the run as it comes, while the next ones are read, so that the export
    // takes about the time of its writing alone and holds no note after its file. Its Markdown is
    // made on the thread that read it, beside the others.
    const QMMarkdownWriter::LinkTarget linkTarget = [&links](const QString &title) { return links.target(title); };
    const auto prepare = [&](qsizetype index, QMNoteFileReader::Note &note) {
        const qsizetype position = positions[std::size_t(index)];
        if (position >= 0 && format.keepsMarkup() && note.textFailure.isEmpty()) {
            note.text
                = format.bytes({note.title, note.text, note.markup.get(), note.notebook, links.fileName(position)},
                               linkTarget);
        }
        note.markup.reset();
    };
    std::vector<QString> notReached;
    qsizetype index = 0;
    readNotes(
        source, files, format.keepsMarkup() ? QMNoteFileReader::Text::KeptWithMarkup : QMNoteFileReader::Text::Kept,
        progress,
        [&](ListedNote &&listed) {
            if (positions[std::size_t(index++)] < 0) {
                return;
            }
            const QMNoteFileReader::Note &note = listed.note;
            if (run.isStopped()) {
                notReached.push_back(note.title);
                return;
            }
            given.push_back({note.title, note.notebook});
            // A script's export always keeps the notes' dates.
            if (!note.textFailure.isEmpty()) {
                run.addUnreadableNote(note.textFailure);
            } else {
                run.addNote(note.title, note.text, note.lastChange, format.folderFor(note.notebook));
            }
        },
        prepare);
    run.finish();
    for (const QString &title : notReached) {
        writeLine(NotReached, title, QByteArray());
    }
    progress.clear();
    flushOut();

    if (run.foundDestinationFull()) {
        writeError(text(QT_TRANSLATE_NOOP("Quillmere", "the export stopped: the destination is full")));
    }
    bool pageFailed = false;
    if (indexPage && !indexPage->isEmpty() && !run.isStopped()) {
        const QMExportRun::Result page = run.exportPage(format.indexName() + extension, indexPage->page());
        if (page.outcome == QMExportRun::Failed) {
            writeError(text(QT_TRANSLATE_NOOP("Quillmere", "could not write the index %1: %2"))
                           .arg(page.fileName, page.reason));
            pageFailed = true;
        }
    }
    // As in the window's report: the note aborted at counts as not reached.
    writeErrorLine(text(QT_TRANSLATE_NOOP("Quillmere", "%1 exported, %2 skipped, %3 failed, %4 not reached"))
                       .arg(run.written())
                       .arg(run.skipped())
                       .arg(run.failed())
                       .arg(run.notReached()));
    return run.failed() + run.notReached() > 0 || pageFailed ? RunFailed : Succeeded;
}

std::optional<QMFileExistsResult> answerForAll(const QString &existing)
{
    if (existing == QLatin1String("skip")) {
        return QMFileExistsSkipAll;
    }
    if (existing == QLatin1String("overwrite")) {
        return QMFileExistsOverwriteAll;
    }
    if (existing == QLatin1String("abort")) {
        return QMFileExistsAbort;
    }
    return std::nullopt;
}

int wrongUse(const QString &message)
{
    writeError(message);
    writeErrorLine(text(QT_TRANSLATE_NOOP("Quillmere", "Try 'quillmere --help' for more information.")));
    return WrongUse;
}

} // namespace

bool isRequested(int argc, char *argv[])
{
    // Qt's own options for the window take one dash ("-platform offscreen", "-style Fusion"), so
    // every argument with two dashes is the command line's: a mistyped option in a script is
    // then reported instead of opening a window.
    // --source alone names the folder the window opens on.
    for (int i = 1; i < argc; ++i) {
        const QByteArrayView argument(argv[i]);
        if (argument == "--") {
            return false;
        }
        if (argument == "--source") {
            ++i;
            continue;
        }
        if (argument.startsWith("--source=")) {
            continue;
        }
        if (argument.startsWith("--") || argument == "-h" || argument == "-?" || argument == "-v") {
            return true;
        }
    }
    return false;
}

namespace {

// As the tools of coreutils end: what standard output still holds is written, and a write to it
// or to standard error that failed at any time fails the run, so that a script never takes a
// listing cut short by a full disk for the whole one. (A closed pipe has ended the program
// before, by SIGPIPE, as it ends them.)
int withOutputChecked(int status)
{
    flushOut();
    const bool outputFailed = std::ferror(stdout) != 0;
    if (outputFailed) {
        writeError(outputError != 0
                       ? text(QT_TRANSLATE_NOOP("Quillmere", "write error: %1")).arg(qt_error_string(outputError))
                       : text(QT_TRANSLATE_NOOP("Quillmere", "write error")));
    }
    const bool errorsFailed = std::ferror(stderr) != 0;
    if (errorsFailed) {
        // Said where it can still be read.
        QMLog::line(QStringLiteral("write error on standard error"));
    }
    return (outputFailed || errorsFailed) && status == Succeeded ? RunFailed : status;
}

int runOptions(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quillmere"));
    // Help and messages in the user's language, from the window's catalogue (Qt's own options
    // from Qt's); the output's words and fields stay as they are, for scripts.
    QMApplication::installTranslators(application);
    QCoreApplication::setApplicationVersion(QStringLiteral(QUILLMERE_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(text(QT_TRANSLATE_NOOP(
        "Quillmere", "Exports Tomboy notes as text, Markdown or HTML files. Without options, or with a folder, it "
                     "opens its window.\nWhat the Markdown and the HTML keep of the notes' marks, lists and links, "
                     "and what they lose, is listed under MARKDOWN and HTML in quillmere(1).")));
    const QCommandLineOption listOption(QStringLiteral("list"),
                                        text(QT_TRANSLATE_NOOP("Quillmere",
                                                               "Lists the notes below the source folder.")));
    const QCommandLineOption exportOption(QStringLiteral("export"),
                                          text(QT_TRANSLATE_NOOP("Quillmere",
                                                                 "Exports every note into the destination folder.")));
    const QCommandLineOption sourceOption(QStringLiteral("source"),
                                          text(QT_TRANSLATE_NOOP("Quillmere",
                                                                 "The folder to look for notes in (default: %1)."))
                                              .arg(QMDefaultFolders::source(false)),
                                          QStringLiteral("DIR"));
    const QCommandLineOption destinationOption(QStringLiteral("destination"),
                                               text(QT_TRANSLATE_NOOP("Quillmere",
                                                                      "The folder to write into, made when missing "
                                                                      "(default: %1)."))
                                                   .arg(QMDefaultFolders::destination()),
                                               QStringLiteral("DIR"));
    const QCommandLineOption
        existingOption(QStringLiteral("existing"),
                       text(QT_TRANSLATE_NOOP("Quillmere", "What to do with a file that exists already: skip it, "
                                                           "overwrite it, or abort the export (default: skip).")),
                       QStringLiteral("skip|overwrite|abort"), QStringLiteral("skip"));
    const QCommandLineOption formatOption(
        QStringLiteral("format"),
        text(QT_TRANSLATE_NOOP("Quillmere", "What to write: the notes' text as it is (.txt), CommonMark Markdown (.md) "
                                            "with the notes' marks, lists and links, Markdown for Obsidian and "
                                            "Logseq, or HTML pages (.html) with every mark and an index.html that "
                                            "lists them (default: text).")),
        QStringLiteral("text|markdown|obsidian|html"), QStringLiteral("text"));
    const QCommandLineOption frontMatterOption(
        QStringLiteral("front-matter"),
        text(QT_TRANSLATE_NOOP("Quillmere",
                               "Markdown: starts each file with YAML front matter (title, dates, tags, notebook).")));
    const QCommandLineOption notebookFoldersOption(
        QStringLiteral("notebook-folders"),
        text(QT_TRANSLATE_NOOP(
            "Quillmere", "Writes each note into a folder named after its notebook; notes in none stay at the top.")));
    const QCommandLineOption
        skipTemplatesOption(QStringLiteral("skip-templates"),
                            text(QT_TRANSLATE_NOOP("Quillmere", "Leaves the template notes out of the export.")));
    parser.addOptions({listOption, exportOption, sourceOption, destinationOption, existingOption, formatOption,
                       frontMatterOption, notebookFoldersOption, skipTemplatesOption});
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
        return wrongUse(text(QT_TRANSLATE_NOOP("Quillmere", "unexpected argument '%1'"))
                            .arg(parser.positionalArguments().constFirst()));
    }
    const bool listing = parser.isSet(listOption);
    const bool exporting = parser.isSet(exportOption);
    if (listing == exporting) {
        return wrongUse(text(QT_TRANSLATE_NOOP("Quillmere", "give either --list or --export")));
    }
    if (listing
        && (parser.isSet(destinationOption) || parser.isSet(existingOption) || parser.isSet(formatOption)
            || parser.isSet(frontMatterOption) || parser.isSet(notebookFoldersOption)
            || parser.isSet(skipTemplatesOption))) {
        return wrongUse(text(QT_TRANSLATE_NOOP("Quillmere", "--destination, --existing, --format, --front-matter, "
                                                            "--notebook-folders and --skip-templates go with --export "
                                                            "only")));
    }
    QMExportFormat format;
    format.skipTemplates = parser.isSet(skipTemplatesOption);
    format.notebookFolders = parser.isSet(notebookFoldersOption);
    format.frontMatter = parser.isSet(frontMatterOption);
    const QString formatName = parser.value(formatOption);
    if (formatName == QLatin1String("markdown")) {
        format.kind = QMExportFormat::Markdown;
    } else if (formatName == QLatin1String("obsidian")) {
        format.kind = QMExportFormat::Obsidian;
    } else if (formatName == QLatin1String("html")) {
        format.kind = QMExportFormat::Html;
    } else if (formatName != QLatin1String("text")) {
        return wrongUse(
            text(QT_TRANSLATE_NOOP("Quillmere", "--format takes text, markdown, obsidian or html, not '%1'"))
                .arg(formatName));
    }
    if (format.frontMatter && !format.isMarkdown()) {
        return wrongUse(
            text(QT_TRANSLATE_NOOP("Quillmere", "--front-matter goes with --format markdown or obsidian only")));
    }
    const std::optional<QMFileExistsResult> existing = answerForAll(parser.value(existingOption));
    if (!existing) {
        return wrongUse(text(QT_TRANSLATE_NOOP("Quillmere", "--existing takes skip, overwrite or abort, not '%1'"))
                            .arg(parser.value(existingOption)));
    }

    for (const QCommandLineOption *folder : {&sourceOption, &destinationOption}) {
        if (parser.isSet(*folder) && parser.value(*folder).isEmpty()) {
            return wrongUse(text(QT_TRANSLATE_NOOP("Quillmere", "--%1 takes a folder, not an empty name"))
                                .arg(folder->names().constFirst()));
        }
    }
    const QString givenSource
        = parser.isSet(sourceOption) ? parser.value(sourceOption) : QMDefaultFolders::source(false);
    // By its absolute path, which the log lines name, whatever the script's working folder was;
    // empty when it does not exist.
    const QString source = QFileInfo(givenSource).canonicalFilePath();
    if (source.isEmpty() || !QFileInfo(source).isDir()) {
        writeError(QFileInfo::exists(givenSource)
                       ? text(QT_TRANSLATE_NOOP("Quillmere", "the source %1 is not a folder")).arg(givenSource)
                       : text(QT_TRANSLATE_NOOP("Quillmere", "the source folder %1 does not exist")).arg(givenSource));
        return WrongUse;
    }
    if (listing) {
        return listNotes(source);
    }
    const QString destination
        = parser.isSet(destinationOption) ? parser.value(destinationOption) : QMDefaultFolders::destination();
    return exportNotes(source, destination, *existing, format);
}

} // namespace

int run(int argc, char *argv[])
{
    return withOutputChecked(runOptions(argc, argv));
}

} // namespace QMCommandLine
