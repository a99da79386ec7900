// SPDX-License-Identifier: MIT
// Measures the load (and the check-all) on generated corpora against the cost of just reading
// the files, and reports the peak memory. Run it by hand on a quiet machine: see the README.
#include "QMAppDelegate.h"
#include "QMMainWindow.h"
#include "generate_corpus.h"

#include <QApplication>
#include <QCheckBox>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>

namespace {

constexpr int repetitions = 3;

// A size line of /proc/self/status ("VmHWM:", "VmRSS:"), in bytes; 0 where /proc is missing.
qint64 statusBytes(const std::string &key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(key, 0) == 0) {
            return qint64(std::stoll(line.substr(key.size()))) * 1024;
        }
    }
    return 0;
}

// The resident-set high-water mark of this process, in bytes.
qint64 peakResidentBytes()
{
    return statusBytes("VmHWM:");
}

// Lets the next peakResidentBytes() report the peak from now on.
void resetPeakResident()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

// Enumerate and read every note file, nothing else: what a load cannot go below.
qint64 readFloor(const QString &folder)
{
    qint64 bytes = 0;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (!path.endsWith(QStringLiteral(".note"))) {
            continue;
        }
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) {
            bytes += file.readAll().size();
        }
    }
    return bytes;
}

// Create files of the exported notes' sizes in an empty folder, nothing else: what an export
// cannot go below.
void writeFloor(const QString &folder, const std::vector<std::uint64_t> &sizes)
{
    QDir().mkpath(folder);
    const QByteArray bytes(qsizetype(*std::max_element(sizes.begin(), sizes.end())), 'x');
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        QFile file(folder + QStringLiteral("/%1.txt").arg(i));
        if (file.open(QIODevice::WriteOnly)) {
            file.write(bytes.constData(), qint64(sizes[i]));
        }
    }
}

template<typename Work>
double bestMilliseconds(Work &&work)
{
    double best = 1e300;
    for (int i = 0; i < repetitions; ++i) {
        QElapsedTimer clock;
        clock.start();
        work();
        best = std::min(best, double(clock.nsecsElapsed()) / 1e6);
    }
    return best;
}

void loadInto(QMAppDelegate *delegate)
{
    QMetaObject::invokeMethod(delegate, "executeLoadingItemsThread", Qt::DirectConnection);
}

void measure(std::size_t count)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("notes"));
    const quillmere::bench::CorpusStats corpus = quillmere::bench::generateCorpus(folder.toStdString(), count);

    QMMainWindow window;
    QMAppDelegate *delegate = window.delegate();
    delegate->setSourceDirectory(QUrl::fromLocalFile(folder));
    readFloor(folder); // warm the cache

    const double floorMs = bestMilliseconds([&] { readFloor(folder); });
    loadInto(delegate); // the list's first fill, then the measured reloads that replace it
    resetPeakResident();
    const double loadMs = bestMilliseconds([&] { loadInto(delegate); });
    const qint64 peak = peakResidentBytes();

    auto *checkAll = window.findChild<QCheckBox *>(QStringLiteral("checkAllSwitch"));
    checkAll->setEnabled(true);
    QElapsedTimer clock;
    clock.start();
    checkAll->setChecked(true); // runs the check-all
    const double checkAllMs = double(clock.nsecsElapsed()) / 1e6;
    clock.restart();
    checkAll->setChecked(false);
    const double clearAllMs = double(clock.nsecsElapsed()) / 1e6;

    // Export every note into a fresh, empty folder each time, against writing the same files.
    int round = 0;
    const double writeFloorMs = bestMilliseconds(
        [&] { writeFloor(dir.filePath(QStringLiteral("floor-%1").arg(round++)), corpus.textSizes); });
    double exportMs = 1e300;
    for (int i = 0; i < repetitions; ++i) {
        checkAll->setChecked(true);
        const QString destination = dir.filePath(QStringLiteral("export-%1").arg(round++));
        QDir().mkpath(destination);
        delegate->setDestinationDirectory(QUrl::fromLocalFile(destination));
        clock.restart();
        QMetaObject::invokeMethod(delegate, "executeExportingItemsThread", Qt::DirectConnection);
        exportMs = std::min(exportMs, double(clock.nsecsElapsed()) / 1e6);
    }

    const double textMB = double(corpus.titleAndTextUtf8Bytes) / 1e6;
    const double budgetMB = 1.5 * textMB + 100.0;
    std::printf("%7zu notes  %7.1f MB files  %7.1f MB title+text | read floor %8.1f ms  load %8.1f ms  ratio %4.2f"
                " | check all %6.1f ms  clear all %6.1f ms | peak RSS %7.1f MB (budget %7.1f MB)"
                " | write floor %8.1f ms  export %8.1f ms  ratio %4.2f\n",
                corpus.files, double(corpus.fileBytes) / 1e6, textMB, floorMs, loadMs, loadMs / floorMs, checkAllMs,
                clearAllMs, double(peak) / 1e6, budgetMB, writeFloorMs, exportMs, exportMs / writeFloorMs);
    std::fflush(stdout);
    if (delegate->arrayContent().size() != corpus.files) {
        std::fprintf(stderr, "loaded %zu notes of %zu\n", delegate->arrayContent().size(), corpus.files);
    }
}

// One large note read alone: the peak resident memory of its load over what the process held
// before, against the file's size, and what stays held after the load beyond the note's own text.
void measureLargeNote(const char *label, const QByteArray &textMarkup)
{
    QTemporaryDir dir;
    {
        QFile file(dir.filePath(QStringLiteral("large.note")));
        if (!file.open(QIODevice::WriteOnly)
            || file.write("<note><title>Large</title><text>" + textMarkup + "</text></note>") < 0) {
            std::fprintf(stderr, "could not write the large note\n");
            return;
        }
    }
    const double fileMB = double(QFileInfo(dir.filePath(QStringLiteral("large.note"))).size()) / 1e6;
    QMMainWindow window;
    QMAppDelegate *delegate = window.delegate();
    delegate->setSourceDirectory(QUrl::fromLocalFile(dir.path()));
    const qint64 before = statusBytes("VmRSS:");
    resetPeakResident();
    loadInto(delegate);
    const double peakMB = double(peakResidentBytes() - before) / 1e6;
    const double heldMB = double(statusBytes("VmRSS:") - before) / 1e6;
    const std::vector<QMNote> &notes = delegate->arrayContent();
    const double textMB = notes.empty() ? 0.0 : double(notes.front().note().size()) / 1e6;
    std::printf("large note, %s: %7.1f MB file | peak over baseline %7.1f MB (%4.2f x the file) | held after the load "
                "%7.1f MB, of which the text %7.1f MB\n",
                label, fileMB, peakMB, peakMB / fileMB, heldMB, textMB);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    QStringList sizes = QApplication::arguments().mid(1);
    if (sizes.isEmpty()) {
        sizes = {QStringLiteral("1000"), QStringLiteral("10000"), QStringLiteral("100000"), QStringLiteral("large")};
    }
    for (const QString &size : std::as_const(sizes)) {
        if (size == QStringLiteral("large")) {
            const QByteArray line("A line of a long note, with some words in it.\n");
            measureLargeNote("200 MB of text", line.repeated(200000000 / line.size()));
            measureLargeNote("5 million pieces", QByteArray("<b>x</b>").repeated(5000000));
        } else {
            measure(std::size_t(size.toULongLong()));
        }
    }
    return 0;
}
