// SPDX-License-Identifier: MIT
// Measures what a user of Quillmere waits for, on generated corpora: the real window's load and
// export, the longest time the window serves no events, and the peak memory, against what
// plain system calls need to read and write the same files, against a short Python script
// doing the same work, and the command line where the program has one. Every repetition runs
// every measurement in turn, so a slow moment of the machine spreads over all of them.
// Run it by hand on a quiet machine: see the README.
#include "QMAppDelegate.h"
#include "QMFileExistsAlertController.h"
#include "QMGroupCommit.h"
#include "QMMainWindow.h"
#include "QMNoteLoader.h"
#include "QMSourceEnumerator.h"
#include "child_process.h"
#include "corpus_cache.h"
#include "floors.h"
#include "window_probe.h"

#include <QApplication>
#include <QCheckBox>
#include <QCommandLineParser>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTableView>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include <malloc.h>
#include <unistd.h>

namespace {

using namespace quillmere::bench;
namespace fs = std::filesystem;

constexpr int defaultRepetitions = 3;

// The values one figure took over the repetitions.
class Samples
{
public:
    void add(const std::string &key, double value) { m_values[key].push_back(value); }
    bool has(const std::string &key) const { return m_values.count(key) != 0; }

    double median(const std::string &key) const
    {
        std::vector<double> values = m_values.at(key);
        std::sort(values.begin(), values.end());
        const std::size_t middle = values.size() / 2;
        return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2.0;
    }
    double best(const std::string &key) const
    {
        const std::vector<double> &values = m_values.at(key);
        return *std::min_element(values.begin(), values.end());
    }
    double worst(const std::string &key) const
    {
        const std::vector<double> &values = m_values.at(key);
        return *std::max_element(values.begin(), values.end());
    }

private:
    std::map<std::string, std::vector<double>> m_values;
};

// What the machine offers the measurements, found once.
struct Setup
{
    std::string windowLabel;
    std::string displayNote;
    unsigned cores = 1;
    bool canDropCaches = false;
    std::string dropCachesProblem;
    fs::path scratch;
    QString python; // empty without a Python 3 that has ElementTree
    QString peerScript;
    QString program;
    bool commandLine = false;
    std::string commandLineNote;
    QProcessEnvironment programEnvironment; // no display, a home of its own
    int repetitions = defaultRepetitions;
};

// A size line of /proc/self/status ("VmHWM:", "VmRSS:"), in bytes; 0 where /proc is missing.
double statusBytes(const std::string &key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(key, 0) == 0) {
            return double(std::stoll(line.substr(key.size()))) * 1024.0;
        }
    }
    return 0.0;
}

// The resident-set high-water mark of this process, in bytes.
double peakResidentBytes()
{
    return statusBytes("VmHWM:");
}

// Lets the next peakResidentBytes() report the peak from now on, from what this process
// really holds now.
void resetPeakResident()
{
    ::malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
}

void warn(const std::string &message)
{
    std::fprintf(stderr, "warning: %s\n", message.c_str());
}

std::size_t filesIn(const fs::path &folder)
{
    std::error_code error;
    std::size_t count = 0;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        ++count;
    }
    return count;
}

// Removes what a measurement wrote and writes the rest back, so the next one starts from the
// same state of the disk.
void clearAway(const fs::path &folder)
{
    std::error_code error;
    fs::remove_all(folder, error);
    ::sync();
}

// Changes the first byte of every file in `folder` (an empty one gets one) and writes them back.
void alterEveryFile(const fs::path &folder)
{
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        std::fstream file(it->path(), std::ios::in | std::ios::out | std::ios::binary);
        const int first = file.get();
        file.seekp(0);
        file.put(first == 'x' ? 'y' : 'x');
    }
    ::sync();
}

// A count that differs is a fault of the program: a copy of what it wrote is kept beside the
// scratch folder, which the next run clears, for a look.
void checkWritten(const fs::path &folder, std::size_t expected, const std::string &what)
{
    const std::size_t written = filesIn(folder);
    if (written != expected) {
        const fs::path kept = folder.parent_path().parent_path()
                            / ("kept-" + folder.filename().string() + "-" + std::to_string(::getpid()));
        std::error_code error;
        fs::copy(folder, kept, fs::copy_options::recursive, error);
        warn(what + " wrote " + std::to_string(written) + " files of " + std::to_string(expected)
             + (error ? "" : "; a copy is kept in " + kept.string()));
    }
}

QString qPath(const fs::path &path)
{
    return QString::fromStdString(path.string());
}

void recordStep(Samples &samples, const std::string &key, const StepTiming &timing, bool needsPaint)
{
    if (!timing.finished) {
        warn(key + ": the step did not " + (timing.started ? "finish" : "start"));
        return;
    }
    if (needsPaint && !timing.painted) {
        warn(key + ": the table was not painted after the step; timed to the end of its work");
    }
    samples.add(key, timing.paintedMs);
    samples.add(key + ".work", timing.workMs);
    samples.add(key + ".delay", timing.delayMs);
    samples.add(key + ".gap", timing.longestGapMs);
    if (timing.rowPainted) {
        samples.add(key + ".firstrow", timing.firstRowMs);
    }
}

// While it runs, answers the export's questions "Overwrite All" as soon as one shows, as a user's
// click would.
class OverwriteAllAnswerer
{
public:
    OverwriteAllAnswerer()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [] {
            QMFileExistsAlertController *controller = QMFileExistsAlertController::sharedInstanceShouldCreate(false);
            // The fields exist once the dialog is loaded; asking before that would load it.
            if (controller && controller->baseFilenameField() && controller->window()->isVisible()) {
                controller->window()->findChild<QPushButton *>(QStringLiteral("overrideAllButton"))->click();
            }
        });
        m_timer.start(1);
    }

private:
    QTimer m_timer;
};

// Whether a window's measurement takes its peak memory: only in a process of its own, since what
// the benchmark's earlier steps leave in this process (their threads' malloc arenas, the free
// room between what they still hold) would count as the window's.
enum class Peaks { Measured, LeftOut };

// The program's window (shown, or never shown for the engine alone): load the corpus, then,
// unless cold, check all and export into an empty folder.
void measureWindow(ProbeApplication &application, EventLoopTicks &ticks, const Setup &setup, const CachedCorpus &corpus,
                   const std::string &key, bool shown, bool cold, Samples &samples, Peaks peaks = Peaks::LeftOut)
{
    // The program remembers its folders: a window that started with the corpus as its source
    // would not load it again when it is set.
    QSettings().remove(QStringLiteral("folders"));
    QMMainWindow window;
    QMAppDelegate *delegate = window.delegate();
    auto *table = window.findChild<QTableView *>(QStringLiteral("tableView"));
    QWidget *viewport = shown ? table->viewport() : nullptr;
    if (shown) {
        showAndWait(application, window, viewport);
    }

    resetPeakResident();
    if (cold) {
        std::string problem;
        dropCaches(&problem);
    }
    const QUrl source = QUrl::fromLocalFile(qPath(corpus.notes));
    const StepTiming load
        = timeStep(application, ticks, delegate, viewport, [&] { delegate->setSourceDirectory(source); });
    recordStep(samples, key + (cold ? ".coldload" : ".load"), load, shown);
    if (delegate->arrayContent().size() != corpus.stats.files) {
        warn(key + " listed " + std::to_string(delegate->arrayContent().size()) + " notes of "
             + std::to_string(corpus.stats.files));
    }
    if (cold) {
        return;
    }

    auto *checkAll = window.findChild<QCheckBox *>(QStringLiteral("checkAllSwitch"));
    const Clock::time_point clicked = Clock::now();
    checkAll->click();
    samples.add(key + ".checkall", millisecondsBetween(clicked, Clock::now()));

    const fs::path destination = setup.scratch / (key + "-export");
    fs::create_directory(destination);
    delegate->setDestinationDirectory(QUrl::fromLocalFile(qPath(destination)));
    auto *exportButton = window.findChild<QPushButton *>(QStringLiteral("exportButton"));
    const StepTiming exported = timeStep(application, ticks, delegate, viewport, [&] { exportButton->click(); });
    recordStep(samples, key + ".export", exported, shown);
    checkWritten(destination, corpus.stats.files, key + " export");

    // The same export again into the same folder, answered "Overwrite All" at its first question.
    ::sync();
    checkAll->click();
    {
        const OverwriteAllAnswerer answerer;
        const StepTiming overwritten = timeStep(application, ticks, delegate, viewport, [&] { exportButton->click(); });
        recordStep(samples, key + ".overwrite", overwritten, shown);
    }
    checkWritten(destination, corpus.stats.files, key + " export again, overwriting");

    // The same notes as Markdown, beside the text export, from the same loaded list, into a
    // folder of its own: the text export's files are removed only after the last format, since
    // the file system's work for a removal just before a step would be counted as that step's.
    QMExportFormat markdown;
    markdown.kind = QMExportFormat::Markdown;
    delegate->setExportFormat(markdown);
    const fs::path markdownDestination = setup.scratch / (key + "-markdown");
    fs::create_directory(markdownDestination);
    delegate->setDestinationDirectory(QUrl::fromLocalFile(qPath(markdownDestination)));
    checkAll->click();
    const StepTiming exportedMarkdown
        = timeStep(application, ticks, delegate, viewport, [&] { exportButton->click(); });
    recordStep(samples, key + ".mdexport", exportedMarkdown, shown);
    checkWritten(markdownDestination, corpus.stats.files, key + " Markdown export");

    // And as HTML pages, with their index.
    QMExportFormat html;
    html.kind = QMExportFormat::Html;
    delegate->setExportFormat(html);
    const fs::path htmlDestination = setup.scratch / (key + "-html");
    fs::create_directory(htmlDestination);
    delegate->setDestinationDirectory(QUrl::fromLocalFile(qPath(htmlDestination)));
    checkAll->click();
    const StepTiming exportedHtml = timeStep(application, ticks, delegate, viewport, [&] { exportButton->click(); });
    recordStep(samples, key + ".htmlexport", exportedHtml, shown);
    if (peaks == Peaks::Measured) {
        samples.add(key + ".peak", peakResidentBytes());
    }
    checkWritten(htmlDestination, corpus.stats.files + 1, key + " HTML export");
    for (const fs::path &written : {destination, markdownDestination, htmlDestination}) {
        clearAway(written);
    }
    delegate->setExportFormat({});

    // A reload keeps the shown list until the new one is complete, so it holds both at its peak.
    resetPeakResident();
    const StepTiming reload
        = timeStep(application, ticks, delegate, viewport, [&] { delegate->performLoadingItemsThread(); });
    recordStep(samples, key + ".reload", reload, shown);
    if (peaks == Peaks::Measured) {
        samples.add(key + ".reloadpeak", peakResidentBytes());
    }
}

// The engine's reading alone, with and without the markup that the Markdown export needs: what
// keeping it adds to a load.
void measureMarkup(const CachedCorpus &corpus, Samples &samples)
{
    const QString source = qPath(corpus.notes);
    const QList<QByteArray> files = QMSourceEnumerator::noteFiles(source);
    for (const auto &[key, text] : {std::pair{"read.text", QMNoteFileReader::Text::Kept},
                                    std::pair{"read.markup", QMNoteFileReader::Text::KeptWithMarkup}}) {
        std::vector<QMNoteFileReader::Note> notes;
        notes.reserve(std::size_t(files.size()));
        const Clock::time_point start = Clock::now();
        QMNoteLoader(text).load(source, files,
                                [&](qsizetype, QMNoteFileReader::Note &&note) { notes.push_back(std::move(note)); });
        samples.add(key, millisecondsBetween(start, Clock::now()));
    }
}

void measureFloors(const Setup &setup, const CachedCorpus &corpus, bool cold, Samples &samples)
{
    const std::string suffix = cold ? ".cold" : "";
    for (const unsigned threads : {1u, setup.cores}) {
        std::string problem;
        if (cold && !dropCaches(&problem)) {
            return;
        }
        const ReadFloor floor = measureReadFloor(corpus.notes.string(), threads);
        samples.add((threads == 1 ? "read1" : "readN") + suffix, floor.totalMs);
        if (threads == 1) {
            samples.add("list" + suffix, floor.listMs);
        }
        if (floor.files != corpus.stats.files || floor.bytes != corpus.stats.fileBytes) {
            warn("the read floor read " + std::to_string(floor.files) + " files and " + std::to_string(floor.bytes)
                 + " bytes");
        }
    }
    if (cold) {
        return;
    }
    for (const unsigned threads : {1u, setup.cores}) {
        const fs::path folder = setup.scratch / "write-floor";
        samples.add(threads == 1 ? "write1" : "writeN",
                    measureWriteFloor(folder.string(), corpus.stats.textSizes, threads));
        clearAway(folder);
    }
    // The export names a new file only once it is written, where the file system can.
    const fs::path folder = setup.scratch / "write-floor";
    const double linked = measureWriteFloor(folder.string(), corpus.stats.textSizes, 1, Naming::LinkedWhenWritten);
    if (linked >= 0.0) {
        samples.add("write1.linked", linked);
    }
    clearAway(folder);
    // And durably, in the export's batches on its number of writer threads.
    const double durable
        = measureDurableWriteFloor(folder.string(), corpus.stats.textSizes, unsigned(QMGroupCommit::defaultThreads()),
                                   std::size_t(QMGroupCommit::defaultBounds().notes));
    if (durable >= 0.0) {
        samples.add("writeN.durable", durable);
    }
    clearAway(folder);
}

// The option that makes the benchmark its own child: the command line is a new process every
// time, and a later load in a process that has loaded before finds its memory and its threads'
// parsers ready, so the command line is also set against the engine's first load in a new process.
constexpr const char *firstLoadOption = "--first-load-of";
// And the option that runs the shown window's load and exports in a child for its peak memory.
constexpr const char *windowMemoryOption = "--window-memory-of";
constexpr const char *peakLabels[] = {"window.peak", "window.reloadpeak"};

// The window's peak memory in a process that has done nothing else: as a user's window, which
// loads and exports in a process of its own. The child writes "<label> <bytes>" to standard error.
void measureWindowMemoryInChild(const Setup &setup, std::size_t count, Samples &samples)
{
    // Through this process's environment, with the display it may have started.
    const ChildRun child = runChild(QCoreApplication::applicationFilePath(),
                                    {QString::fromLatin1(windowMemoryOption), QString::number(count),
                                     qPath(setup.scratch / "window-memory")},
                                    QProcessEnvironment::systemEnvironment());
    if (!child.ran || child.exitCode != 0) {
        warn("the window's memory in a new process was not measured: " + child.errorOutput.toStdString());
        return;
    }
    for (const char *label : peakLabels) {
        const QString prefix = QString::fromLatin1(label) + QLatin1Char(' ');
        const qsizetype at = child.errorOutput.indexOf(prefix);
        if (at < 0) {
            warn(std::string("the window's memory in a new process gave no ") + label);
            continue;
        }
        samples.add(label, child.errorOutput.mid(at + prefix.size()).section(QLatin1Char('\n'), 0, 0).toDouble());
    }
}

void measureFirstLoadInChild(const Setup &setup, const QString &source, Samples &samples)
{
    // A home of its own each time, so that no remembered folder makes the load a no-op.
    const fs::path home = setup.scratch / "first-load-home";
    fs::remove_all(home);
    fs::create_directories(home);
    QProcessEnvironment environment = setup.programEnvironment;
    environment.insert(QStringLiteral("HOME"), qPath(home));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    const ChildRun child = runChild(QCoreApplication::applicationFilePath(),
                                    {QString::fromLatin1(firstLoadOption), source}, environment);
    const qsizetype at = child.errorOutput.indexOf(QStringLiteral("first load "));
    if (!child.ran || child.exitCode != 0 || at < 0) {
        warn("the first load in a new process failed: " + child.errorOutput.toStdString());
        return;
    }
    samples.add("engine.firstload", child.errorOutput.mid(at + 11).section(QLatin1Char('\n'), 0, 0).toDouble());
}

void measureChildren(const Setup &setup, const CachedCorpus &corpus, Samples &samples)
{
    const QString source = qPath(corpus.notes);
    // Removed after the command line's exports, which it would slow down as a removal before them.
    const fs::path peerDestination = setup.scratch / "peer";
    if (!setup.python.isEmpty()) {
        const fs::path &destination = peerDestination;
        const ChildRun peer = runChild(setup.python, {setup.peerScript, source, qPath(destination)},
                                       QProcessEnvironment::systemEnvironment());
        if (peer.ran && peer.exitCode == 0) {
            samples.add("peer", peer.ms);
            checkWritten(destination, corpus.stats.files, "the Python peer");
        } else {
            warn("the Python peer failed: " + peer.errorOutput.toStdString());
        }
        // What the peer wrote is not synced; the command line's syncs would flush it instead.
        ::sync();
    }
    if (!setup.commandLine) {
        clearAway(peerDestination);
        return;
    }
    const ChildRun list = runChild(setup.program, {QStringLiteral("--list"), QStringLiteral("--source"), source},
                                   setup.programEnvironment);
    if (list.ran && list.exitCode == 0) {
        samples.add("cli.list", list.ms);
        measureFirstLoadInChild(setup, source, samples);
    } else {
        warn("quillmere --list failed: " + list.errorOutput.toStdString());
    }
    const fs::path destination = setup.scratch / "command-line";
    // One --export with `options` into `folder`, to hold `files` files afterwards.
    const auto exportInChild
        = [&](const std::string &key, const fs::path &folder, const QStringList &options, std::size_t files) {
              fs::create_directory(folder);
              const QStringList arguments = QStringList{QStringLiteral("--export"), QStringLiteral("--source"), source,
                                                        QStringLiteral("--destination"), qPath(folder)}
                                          + options;
              const std::string command = "quillmere " + arguments.join(QLatin1Char(' ')).toStdString();
              const ChildRun run = runChild(setup.program, arguments, setup.programEnvironment);
              if (run.ran && run.exitCode == 0) {
                  samples.add(key, run.ms);
                  checkWritten(folder, files, command);
              } else {
                  warn(command + " failed: " + run.errorOutput.toStdString());
              }
          };
    const QStringList overwrite{QStringLiteral("--existing=overwrite")};
    exportInChild("cli.export", destination, {}, corpus.stats.files);
    // The same export again, over every file it wrote.
    exportInChild("cli.overwrite", destination, overwrite, corpus.stats.files);
    // And once more over files that all differ from the notes, so that every one is replaced.
    alterEveryFile(destination);
    exportInChild("cli.replace", destination, overwrite, corpus.stats.files);
    // Each format into a folder of its own, all removed at the end, as in the window.
    const fs::path markdownDestination = setup.scratch / "command-line-markdown";
    exportInChild("cli.mdexport", markdownDestination, {QStringLiteral("--format=markdown")}, corpus.stats.files);
    const fs::path htmlDestination = setup.scratch / "command-line-html";
    exportInChild("cli.htmlexport", htmlDestination, {QStringLiteral("--format=html")}, corpus.stats.files + 1);
    for (const fs::path &written : {peerDestination, destination, markdownDestination, htmlDestination}) {
        clearAway(written);
    }
}

// "12,345"
std::string grouped(std::uint64_t value)
{
    const std::string digits = std::to_string(value);
    std::string text;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) {
            text.push_back(',');
        }
        text.push_back(digits[i]);
    }
    return text;
}

std::string milliseconds(double ms)
{
    char text[32];
    std::snprintf(text, sizeof text, ms >= 100.0 ? "%.0f ms" : "%.1f ms", ms);
    return ms >= 10000.0 ? grouped(std::uint64_t(ms + 0.5)) + " ms" : text;
}

std::string ratio(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

void printLine(const char *label, const std::string &value, const std::string &note = {})
{
    std::printf("  %-40s %-24s %s\n", label, value.c_str(), note.c_str());
}

std::string medianAndBest(const Samples &samples, const std::string &key)
{
    return milliseconds(samples.median(key)) + " (" + milliseconds(samples.best(key)) + ")";
}

void printDetails(const Setup &setup, const CachedCorpus &corpus, const Samples &s)
{
    const std::string cores = std::to_string(setup.cores) + " threads";
    const auto line = [&](const std::string &label, const std::string &key, const std::string &note = {}) {
        if (s.has(key)) {
            printLine(label.c_str(), medianAndBest(s, key), note);
        }
    };
    line("read floor, 1 thread", "read1", "listing " + milliseconds(s.median("list")));
    line("read floor, " + cores, "readN");
    if (setup.canDropCaches) {
        line("read floor cold, 1 thread", "read1.cold");
        line("read floor cold, " + cores, "readN.cold");
    } else {
        printLine("read floor cold", "skipped", "cannot drop caches: " + setup.dropCachesProblem);
    }
    line("write floor, 1 thread", "write1");
    line("write floor, " + cores, "writeN");
    line("write floor, 1 thread, unnamed + link", "write1.linked");
    const int writers = QMGroupCommit::defaultThreads();
    line("write floor, " + std::to_string(writers) + (writers == 1 ? " thread" : " threads")
             + ", unnamed + group sync + link",
         "writeN.durable");

    const auto step = [&](const std::string &label, const std::string &key) {
        if (s.has(key)) {
            line(label, key,
                 (s.has(key + ".firstrow") ? "first row painted " + milliseconds(s.median(key + ".firstrow")) + ", "
                                           : "")
                     + "work " + milliseconds(s.median(key + ".work")) + ", longest gap "
                     + milliseconds(s.median(key + ".gap")) + " (worst " + milliseconds(s.worst(key + ".gap"))
                     + "), delay left out " + milliseconds(s.median(key + ".delay")));
        }
    };
    const std::string window = setup.windowLabel;
    step(window + ": load", "window.load");
    if (setup.canDropCaches) {
        step(window + ": cold load", "window.coldload");
    }
    line(window + ": check all", "window.checkall");
    step(window + ": export", "window.export");
    step(window + ": export again, Overwrite All", "window.overwrite");
    step(window + ": Markdown export", "window.mdexport");
    step(window + ": HTML export", "window.htmlexport");
    const double budget = 1.5 * double(corpus.stats.titleAndTextUtf8Bytes) + 100e6;
    const auto peak = [&](const std::string &label, const std::string &key) {
        if (s.has(key)) {
            char text[64];
            std::snprintf(text, sizeof text, "%.0f MB (budget %.0f MB)", s.worst(key) / 1e6, budget / 1e6);
            printLine((window + ": " + label).c_str(), text);
        }
    };
    peak("peak memory", "window.peak");
    step(window + ": reload", "window.reload");
    peak("peak memory of the reload", "window.reloadpeak");
    step("engine (window never shown): load", "engine.load");
    step("engine (window never shown): export", "engine.export");
    step("engine (window never shown): Markdown export", "engine.mdexport");
    step("engine (window never shown): HTML export", "engine.htmlexport");
    line("reading, text only", "read.text");
    line("reading, text and markup", "read.markup");
    if (setup.python.isEmpty()) {
        printLine("Python peer", "skipped", "no python3 with ElementTree");
    } else {
        line("Python peer (parse and write all)", "peer");
    }
    if (setup.commandLine) {
        line("command line: --list", "cli.list");
        line("engine, first load in a new process", "engine.firstload");
        line("command line: --export", "cli.export");
        line("command line: --export again, overwriting", "cli.overwrite");
        line("command line: --export over changed files", "cli.replace");
        line("command line: --export --format=markdown", "cli.mdexport");
        line("command line: --export --format=html", "cli.htmlexport");
    } else {
        printLine("command line", "not available", setup.commandLineNote);
    }
}

struct SummaryRow
{
    std::size_t notes = 0;
    double budget = 0.0;
    Samples samples;
};

// One line per size with the ratios that matter; "-" where a figure is missing.
void printSummary(const Setup &setup, const std::vector<SummaryRow> &rows)
{
    std::printf("\nSummary: medians of %d; load and export in the %s from the step's start to the table painted"
                " (the 1.0 s delay before each step left out); gaps are the worst of the repetitions; %u cores\n",
                setup.repetitions, setup.windowLabel.c_str(), setup.cores);
    std::printf(
        "%9s | %9s %8s %8s %9s | %9s %9s %9s %9s %9s | %10s | %8s %8s | %16s | %8s %8s %8s %8s %8s %8s | %7s %7s "
        "%8s %8s %7s\n",
        "notes", "load", "/read1", "/readN", "cold/rdN", "export", "/write1", "/writeN", "/linked", "/durable",
        "peer/ours", "gap load", "gap exp", "peak (budget) MB", "cli list", "list/new", "cli exp", "over/exp",
        "repl/exp", "win over", "md/txt", "cli md", "html/txt", "cli html", "markup");
    for (const SummaryRow &row : rows) {
        const Samples &s = row.samples;
        const auto cell = [&](const std::string &key, const std::string &floor) -> std::string {
            return s.has(key) && s.has(floor) ? ratio(s.median(key) / s.median(floor)) : "-";
        };
        const auto ms = [&](const std::string &key) { return s.has(key) ? milliseconds(s.median(key)) : "-"; };
        const auto gap = [&](const std::string &key) { return s.has(key) ? milliseconds(s.worst(key)) : "-"; };
        std::string peer = "-";
        if (s.has("peer") && s.has("window.load") && s.has("window.export")) {
            peer = ratio(s.median("peer") / (s.median("window.load") + s.median("window.export")));
        }
        // The command line's export lists the notes first, so it is set against both steps.
        std::string commandLineExport = "-";
        if (s.has("cli.export") && s.has("engine.load") && s.has("engine.export")) {
            commandLineExport = ratio(s.median("cli.export") / (s.median("engine.load") + s.median("engine.export")));
        }
        char memory[48] = "-";
        if (s.has("window.peak")) {
            std::snprintf(memory, sizeof memory, "%.0f (%.0f)", s.worst("window.peak") / 1e6, row.budget / 1e6);
        }
        std::printf(
            "%9s | %9s %8s %8s %9s | %9s %9s %9s %9s %9s | %10s | %8s %8s | %16s | %8s %8s %8s %8s %8s %8s | %7s %7s "
            "%8s %8s %7s\n",
            grouped(row.notes).c_str(), ms("window.load").c_str(), cell("window.load", "read1").c_str(),
            cell("window.load", "readN").c_str(), cell("window.coldload", "readN.cold").c_str(),
            ms("window.export").c_str(), cell("window.export", "write1").c_str(),
            cell("window.export", "writeN").c_str(), cell("window.export", "write1.linked").c_str(),
            cell("window.export", "writeN.durable").c_str(), peer.c_str(), gap("window.load.gap").c_str(),
            gap("window.export.gap").c_str(), memory, cell("cli.list", "engine.load").c_str(),
            cell("cli.list", "engine.firstload").c_str(), commandLineExport.c_str(),
            cell("cli.overwrite", "cli.export").c_str(), cell("cli.replace", "cli.export").c_str(),
            cell("window.overwrite", "window.export").c_str(), cell("window.mdexport", "window.export").c_str(),
            cell("cli.mdexport", "cli.export").c_str(), cell("window.htmlexport", "window.export").c_str(),
            cell("cli.htmlexport", "cli.export").c_str(), cell("read.markup", "read.text").c_str());
    }
    std::printf(
        "/read1, /readN: load over the plain read floor on 1 and %u threads; cold/rdN: cold load over the"
        " cold %u-thread floor; /write1, /writeN: export over the plain write floor; /linked: over the one-thread"
        " unsynced floor that names each file once written; /durable: over the floor that writes unnamed files on the"
        " export's writer threads, syncs each batch once and then links it, as the export does; peer/ours: the Python"
        " peer's time over load plus export; cli list, cli exp: the command line's --list over the engine's"
        " load, its --export over the engine's load plus export (window never shown); list/new: --list over"
        " the engine's first load in a new process, as the command line's always is; over/exp: --export"
        " overwriting every file over --export into an empty folder; repl/exp: the same over files that all differ from"
        " the notes; win over: the window's export again into its folder, answered Overwrite All, over its first;"
        " md/txt: the window's Markdown"
        " export over its text export of the same list; cli md: --export --format=markdown over --export; html/txt,"
        " cli html: the same for HTML; markup:"
        " the engine's reading with the markup kept over its reading of the text alone\n",
        setup.cores, setup.cores);
}

SummaryRow measureSize(ProbeApplication &application, EventLoopTicks &ticks, const Setup &setup, std::size_t count)
{
    const Clock::time_point generation = Clock::now();
    const CachedCorpus corpus
        = cachedCorpus(fs::path(QCoreApplication::applicationDirPath().toStdString()) / "corpora", count);
    SummaryRow row;
    row.notes = corpus.stats.files;
    row.budget = 1.5 * double(corpus.stats.titleAndTextUtf8Bytes) + 100e6;
    std::printf("\n%s notes: %.1f MB of note files, %.1f MB of titles and texts (%s); median (best) of %d\n",
                grouped(corpus.stats.files).c_str(), double(corpus.stats.fileBytes) / 1e6,
                double(corpus.stats.titleAndTextUtf8Bytes) / 1e6,
                corpus.generated
                    ? ("generated in " + milliseconds(millisecondsBetween(generation, Clock::now()))).c_str()
                    : "from the cache",
                setup.repetitions);
    std::fflush(stdout);

    measureReadFloor(corpus.notes.string(), setup.cores); // warms the cache
    Samples &samples = row.samples;
    for (int repetition = 0; repetition < setup.repetitions; ++repetition) {
        measureFloors(setup, corpus, false, samples);
        measureWindow(application, ticks, setup, corpus, "window", true, false, samples);
        measureWindowMemoryInChild(setup, count, samples);
        measureWindow(application, ticks, setup, corpus, "engine", false, false, samples);
        measureChildren(setup, corpus, samples);
        measureMarkup(corpus, samples);
        if (setup.canDropCaches) {
            // Last, as the cold load leaves the cache warm again for the next repetition.
            measureFloors(setup, corpus, true, samples);
            measureWindow(application, ticks, setup, corpus, "window", true, true, samples);
        }
    }
    printDetails(setup, corpus, samples);
    std::fflush(stdout);
    return row;
}

// Python 3's own executable (not a wrapper that starts it), or empty without one that has ElementTree.
QString findPython()
{
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty()) {
        return {};
    }
    QProcess probe;
    probe.start(python,
                {QStringLiteral("-c"), QStringLiteral("import sys, xml.etree.ElementTree; print(sys.executable)")});
    if (!probe.waitForFinished(10000) || probe.exitCode() != 0) {
        return {};
    }
    const QString executable = QString::fromUtf8(probe.readAllStandardOutput()).trimmed();
    return executable.isEmpty() ? python : executable;
}

Setup findSetup(const std::string &displayNote, bool startedDisplay, int repetitions, const QString &scratchParent)
{
    Setup setup;
    setup.repetitions = repetitions;
    setup.cores = usableCores();
    const QString platform = QGuiApplication::platformName();
    const bool realWindow = platform != QStringLiteral("offscreen") && platform != QStringLiteral("minimal");
    if (!realWindow) {
        setup.windowLabel = "engine (no window, offscreen)";
    } else if (startedDisplay) {
        setup.windowLabel = "window (Xvfb)";
    } else {
        setup.windowLabel = "window (" + platform.toStdString() + ")";
    }
    setup.displayNote = displayNote;
    setup.canDropCaches = dropCaches(&setup.dropCachesProblem);

    const QString here = QCoreApplication::applicationDirPath();
    // A folder of its own inside the one given, so that a mount point given stays as it is.
    setup.scratch = scratchParent.isEmpty() ? fs::path(here.toStdString()) / "scratch"
                                            : fs::absolute(scratchParent.toStdString()) / "quillmere-bench-scratch";
    fs::remove_all(setup.scratch);
    fs::create_directories(setup.scratch / "home");
    // The window remembers its format and folders: in settings of this run's own, so that two
    // benchmarks run at once by one user cannot change each other's format between its steps.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, qPath(setup.scratch / "settings"));

    setup.python = findPython();
    setup.peerScript = here + QStringLiteral("/peer.py");

    setup.program = QDir(here + QStringLiteral("/..")).absoluteFilePath(QStringLiteral("quillmere"));
    setup.programEnvironment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        setup.programEnvironment.remove(QString::fromLatin1(name));
    }
    // Its own empty home, so that a program without a command line, which opens its window
    // instead, loads no one's notes while it is asked for its help.
    setup.programEnvironment.insert(QStringLiteral("HOME"), qPath(setup.scratch / "home"));
    QProcessEnvironment helpEnvironment = setup.programEnvironment;
    helpEnvironment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    if (!QFileInfo(setup.program).isExecutable()) {
        setup.commandLineNote = setup.program.toStdString() + " is missing";
    } else if (!helpLists(setup.program, QStringLiteral("--export"), helpEnvironment)) {
        setup.commandLineNote = "quillmere --help lists no --export";
    } else {
        setup.commandLine = true;
    }
    return setup;
}

} // namespace

namespace {

// The benchmark run as its own child (firstLoadOption): the engine's first load in a process of
// its own, window never shown. Writes "first load <ms>" to standard error.
int measureFirstLoad(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QMMainWindow window;
    QMAppDelegate *delegate = window.delegate();
    delegate->setExecuteDelay(std::chrono::milliseconds(0));
    QElapsedTimer clock;
    QObject::connect(delegate, &QMAppDelegate::loadingChanged, &application, [&](bool loading) {
        if (loading) {
            clock.start();
            return;
        }
        std::fprintf(stderr, "first load %.3f\n", double(clock.nsecsElapsed()) / 1e6);
        application.quit();
    });
    delegate->setSourceDirectory(QUrl::fromLocalFile(QString::fromLocal8Bit(argv[2])));
    return application.exec();
}

// The benchmark run as its own child (windowMemoryOption): the shown window's load, exports and
// reload of the cached corpus of argv[2] notes, measured with a scratch folder argv[3] of its own.
int measureWindowMemory(int argc, char *argv[])
{
    ProbeApplication application(argc, argv);
    EventLoopTicks ticks;
    Setup setup;
    setup.scratch = argv[3];
    fs::remove_all(setup.scratch);
    fs::create_directories(setup.scratch);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, qPath(setup.scratch / "settings"));
    const CachedCorpus corpus
        = cachedCorpus(fs::path(QCoreApplication::applicationDirPath().toStdString()) / "corpora", std::stoul(argv[2]));
    Samples samples;
    measureWindow(application, ticks, setup, corpus, "window", true, false, samples, Peaks::Measured);
    fs::remove_all(setup.scratch);
    for (const char *label : peakLabels) {
        if (samples.has(label)) {
            std::fprintf(stderr, "%s %.0f\n", label, samples.best(label));
        }
    }
    return 0;
}

} // namespace

// One large note loaded in the window: the peak over the baseline, and what stays held.
void measureLargeNote(ProbeApplication &application, EventLoopTicks &ticks, const Setup &setup, const char *label,
                      const QByteArray &textMarkup)
{
    const fs::path folder = setup.scratch / "large";
    fs::create_directories(folder);
    const fs::path path = folder / "large.note";
    {
        std::ofstream file(path, std::ios::binary);
        file << "<note><title>Large</title><text>" << textMarkup.toStdString() << "</text></note>";
    }
    const double fileMB = double(fs::file_size(path)) / 1e6;
    {
        QMMainWindow window;
        QMAppDelegate *delegate = window.delegate();
        const double before = statusBytes("VmRSS:");
        resetPeakResident();
        const StepTiming load = timeStep(application, ticks, delegate, nullptr,
                                         [&] { delegate->setSourceDirectory(QUrl::fromLocalFile(qPath(folder))); });
        const double peakMB = (peakResidentBytes() - before) / 1e6;
        const double heldMB = (statusBytes("VmRSS:") - before) / 1e6;
        const std::vector<QMNote> &notes = delegate->arrayContent();
        const double textMB = notes.empty() ? 0.0 : double(notes.front().note().size()) / 1e6;
        std::printf("large note, %s: %7.1f MB file, loaded in %s | peak over baseline %7.1f MB (%4.2f x the file) | "
                    "held after the load %7.1f MB, of which the text %7.1f MB\n",
                    label, fileMB, milliseconds(load.workMs).c_str(), peakMB, peakMB / fileMB, heldMB, textMB);
        std::fflush(stdout);
    }
    fs::remove_all(folder);
}

int main(int argc, char *argv[])
{
    // As the program does at its start, so that the window's export gets its batches.
    QMGroupCommit::raiseDescriptorLimit();
    if (argc == 3 && std::strcmp(argv[1], firstLoadOption) == 0) {
        return measureFirstLoad(argc, argv);
    }
    if (argc == 4 && std::strcmp(argv[1], windowMemoryOption) == 0) {
        return measureWindowMemory(argc, argv);
    }
    // An X server of its own where there is no display, so that the window is drawn as users see it.
    std::unique_ptr<VirtualDisplay> display;
    std::string displayNote;
    const bool platformChosen = !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
    const bool hasDisplay = !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    if (!platformChosen && !hasDisplay) {
        display = VirtualDisplay::start(&displayNote);
        if (display) {
            qputenv("DISPLAY", display->name().c_str());
            displayNote = "Xvfb " + display->name() + ", started by the benchmark";
        } else {
            qputenv("QT_QPA_PLATFORM", "offscreen");
            displayNote = displayNote + ": no window is shown (install xvfb to measure the window)";
        }
    } else {
        displayNote = platformChosen ? "QT_QPA_PLATFORM=" + qEnvironmentVariable("QT_QPA_PLATFORM").toStdString()
                                     : "the display in DISPLAY or WAYLAND_DISPLAY";
    }

    ProbeApplication application(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Measures Quillmere's load and export on generated corpora."));
    parser.addHelpOption();
    const QCommandLineOption repetitionsOption(QStringLiteral("repetitions"),
                                               QStringLiteral("Runs of every measurement per size (default 3)."),
                                               QStringLiteral("N"), QString::number(defaultRepetitions));
    parser.addOption(repetitionsOption);
    const QCommandLineOption scratchOption(
        QStringLiteral("scratch"),
        QStringLiteral("Writes what is measured into a folder of its own in DIR (default: scratch/ beside the "
                       "benchmark), for example on a file system that no other program writes to."),
        QStringLiteral("DIR"));
    parser.addOption(scratchOption);
    parser.addPositionalArgument(QStringLiteral("sizes"),
                                 QStringLiteral("Numbers of notes, or \"large\" for one very large note "
                                                "(default 1000 10000 100000)."),
                                 QStringLiteral("[sizes...]"));
    parser.process(application);
    QStringList sizes = parser.positionalArguments();
    if (sizes.isEmpty()) {
        sizes = {QStringLiteral("1000"), QStringLiteral("10000"), QStringLiteral("100000")};
    }
    const int repetitions = std::max(1, parser.value(repetitionsOption).toInt());

    EventLoopTicks ticks;
    const Setup setup = findSetup(displayNote, display != nullptr, repetitions, parser.value(scratchOption));
    std::printf("Quillmere benchmark: %u cores; %s: %s; warm cache unless \"cold\"; cold: %s\n", setup.cores,
                setup.windowLabel.c_str(), setup.displayNote.c_str(),
                setup.canDropCaches ? "caches dropped before each"
                                    : ("skipped (" + setup.dropCachesProblem + ")").c_str());
    std::printf("what is measured is written in %s\n", setup.scratch.string().c_str());
    std::fflush(stdout);

    std::vector<SummaryRow> rows;
    for (const QString &size : std::as_const(sizes)) {
        if (size == QStringLiteral("large")) {
            const QByteArray line("A line of a long note, with some words in it.\n");
            measureLargeNote(application, ticks, setup, "200 MB of text", line.repeated(200000000 / line.size()));
            measureLargeNote(application, ticks, setup, "5 million pieces", QByteArray("<b>x</b>").repeated(5000000));
        } else {
            rows.push_back(measureSize(application, ticks, setup, std::size_t(size.toULongLong())));
        }
    }
    printSummary(setup, rows);
    fs::remove_all(setup.scratch);
    return 0;
}
