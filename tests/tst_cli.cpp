// SPDX-License-Identifier: MIT
// The command line as a script meets it: the program run as a child process with no display at
// all, on real folders, its output read back field by field.
#include "QMCommandLineText.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

#ifdef Q_OS_LINUX
#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

#include <fcntl.h>
#include <unistd.h>

namespace {

struct Run
{
    int exitCode = -1;
    QByteArray output; // standard output as written
    QList<QByteArrayList> lines; // standard output, each line split into its unescaped fields
    QByteArray errors;
};

QByteArray unescaped(const QByteArray &field)
{
    QByteArray out;
    for (qsizetype i = 0; i < field.size(); ++i) {
        if (field[i] != '\\' || i + 1 == field.size()) {
            out += field[i];
            continue;
        }
        const char kind = field[++i];
        if (kind == 't') {
            out += '\t';
        } else if (kind == 'n') {
            out += '\n';
        } else if (kind == 'x') {
            out += char(field.mid(i + 1, 2).toInt(nullptr, 16));
            i += 2;
        } else if (kind == 'u') {
            out += QString(QChar(char16_t(field.mid(i + 1, 4).toInt(nullptr, 16)))).toUtf8();
            i += 4;
        } else {
            out += kind;
        }
    }
    return out;
}

QProcessEnvironment environmentWithoutDisplay(const QString &home = QString(), const QProcessEnvironment &extra = {})
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        environment.remove(QString::fromLatin1(name));
    }
    if (!home.isEmpty()) {
        environment.insert(QStringLiteral("HOME"), home);
        environment.remove(QStringLiteral("XDG_DATA_HOME"));
        environment.remove(QStringLiteral("XDG_CONFIG_HOME"));
    }
    // English, whatever the caller's language, unless `extra` names another.
    environment.remove(QStringLiteral("LANGUAGE"));
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    environment.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    environment.insert(extra);
    return environment;
}

// The exit code, the output's lines split into fields and the errors of a finished program.
Run finished(QProcess &process);

// Runs the program with no window system to reach, as on a server; `extra` is added to its
// environment, and `inChild` runs in the child before the program starts. A program that ends by
// a signal gives the exit code -1.
Run quillmere(const QStringList &arguments, const QString &home = QString(), const QProcessEnvironment &extra = {},
              const std::function<void()> &inChild = {})
{
    QProcess process;
    process.setProcessEnvironment(environmentWithoutDisplay(home, extra));
    if (inChild) {
        process.setChildProcessModifier(inChild);
    }
    process.start(QStringLiteral(QUILLMERE_PROGRAM), arguments);
    if (!process.waitForFinished(60000)) {
        qFatal("the command line did not finish");
    }
    return finished(process);
}

Run finished(QProcess &process)
{
    Run run;
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.errors = process.readAllStandardError();
    run.output = process.readAllStandardOutput();
    for (const QByteArray &line : run.output.split('\n')) {
        if (line.isEmpty()) {
            continue;
        }
        QByteArrayList fields;
        for (const QByteArray &field : line.split('\t')) {
            fields.append(unescaped(field));
        }
        run.lines.append(fields);
    }
    return run;
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void writeNote(const QString &path, const QByteArray &title, const QByteArray &text = "text")
{
    QVERIFY2(writeFile(path, tomboyNote(title, text)), qPrintable(path));
}

} // namespace

class CommandLineTest : public QObject
{
    Q_OBJECT

private slots:
    void escapedField_data();
    void escapedField();
    void list_givesOneLinePerNote();
    void list_unusualFiles();
    void list_loadsNoWindowLibrary();
    void export_existing_data();
    void export_existing();
    void export_makesMissingDestination();
    void export_sameTitles();
    void export_markdown_data();
    void export_markdown();
    void export_notebookFolders();
    void export_failedWrite();
    void export_killedHalfwayLeavesNoPartOfANote();
    void export_destinationThatCannotBeMadeSaysWhy();
    void export_namesComeAfterTheSyncOfTheirData_data();
    void export_namesComeAfterTheSyncOfTheirData();
    void export_twoAtOnceIntoOneFolder_data();
    void export_twoAtOnceIntoOneFolder();
    void export_powerCutKeepsEveryNameWhole();
    void export_unreadableNoteLeavesAnEarlierExportAlone();
    void export_fullDestinationStopsTheRun();
    void window_withoutDisplaySaysSo_data();
    void window_withoutDisplaySaysSo();
    void window_opensOnTheFolderGiven_data();
    void window_opensOnTheFolderGiven();
    void wrongUse_data();
    void wrongUse();
    void help_andVersion();
    void german_messagesTranslatedOutputWordsKept_data();
    void german_messagesTranslatedOutputWordsKept();
    void german_helpIsGerman();
    void output_thatCannotBeWrittenFailsTheRun_data();
    void output_thatCannotBeWrittenFailsTheRun();
    void folders_noneMadeButTheDestination_data();
    void folders_noneMadeButTheDestination();
    void log_namesAbsolutePaths_data();
    void log_namesAbsolutePaths();
    void titles_escapedInEveryLineAndCutInTheLog_data();
    void titles_escapedInEveryLineAndCutInTheLog();
};

void CommandLineTest::escapedField_data()
{
    QTest::addColumn<QByteArray>("field");
    QTest::addColumn<QByteArray>("written");
    QTest::newRow("plain") << QByteArray("Plan: a/b") << QByteArray("Plan: a/b");
    QTest::newRow("tab, newline, backslash") << QByteArray("a\tb\nc\\d") << QByteArray("a\\tb\\nc\\\\d");
    QTest::newRow("non-ASCII kept") << QByteArray("Äpfel 日本") << QByteArray("Äpfel 日本");
    QTest::newRow("Latin-1 byte") << QByteArray("caf\xe9") << QByteArray("caf\\xe9");
    QTest::newRow("cut sequence") << QByteArray("\xe6\x97") << QByteArray("\\xe6\\x97");
    QTest::newRow("overlong slash") << QByteArray("\xc0\xaf") << QByteArray("\\xc0\\xaf");
    QTest::newRow("surrogate") << QByteArray("\xed\xa0\x80") << QByteArray("\\xed\\xa0\\x80");
    QTest::newRow("terminal escape") << QByteArray("\x1b[2J\r") << QByteArray("\\x1b[2J\\x0d");
    QTest::newRow("C1 control") << QByteArray("\xc2\x9b") << QByteArray("\\xc2\\x9b");
    QTest::newRow("escaped escape") << QByteArray("\\x41") << QByteArray("\\\\x41");
    QTest::newRow("right-to-left override") << QByteArray("txt.\u202Eexe") << QByteArray("txt.\\u202eexe");
    QTest::newRow("embeddings, overrides and their end")
        << QByteArray("\u202A\u202B\u202C\u202D") << QByteArray("\\u202a\\u202b\\u202c\\u202d");
    QTest::newRow("isolates") << QByteArray("a\u2066b\u2067c\u2068d\u2069")
                              << QByteArray("a\\u2066b\\u2067c\\u2068d\\u2069");
    QTest::newRow("line and paragraph separators") << QByteArray("a\u2028b\u2029c") << QByteArray("a\\u2028b\\u2029c");
    QTest::newRow("direction marks kept") << QByteArray("\u200E\u200F\u061C") << QByteArray("\u200E\u200F\u061C");
    QTest::newRow("neighbours kept") << QByteArray("\u2027\u202F\u2065\u206A")
                                     << QByteArray("\u2027\u202F\u2065\u206A");
}

void CommandLineTest::escapedField()
{
    QFETCH(QByteArray, field);
    QFETCH(QByteArray, written);
    QCOMPARE(QMCommandLineText::escapedField(field), written);
    QCOMPARE(unescaped(written), field);
}

void CommandLineTest::list_givesOneLinePerNote()
{
    QTemporaryDir source;
    writeNote(source.filePath(QStringLiteral("a.note")), "First");
    writeNote(source.filePath(QStringLiteral("sub/b.note")), "Tab\there &amp; newline&#10;too");
    writeNote(source.filePath(QStringLiteral("c.txt")), "Not a note");
    QVERIFY(writeFile(source.filePath(QStringLiteral("broken.note")), "<note><title>cut"));

    const Run run = quillmere({QStringLiteral("--list"), QStringLiteral("--source"), source.path()});
    QCOMPARE(run.exitCode, 0);
    QMap<QByteArray, QByteArrayList> byPath;
    for (const QByteArrayList &fields : run.lines) {
        QCOMPARE(fields.size(), 3);
        byPath.insert(fields[2], fields);
    }
    QCOMPARE(byPath.keys(), (QByteArrayList{"a.note", "broken.note", "sub/b.note"}));
    QCOMPARE(byPath["a.note"], (QByteArrayList{"ok", "First", "a.note"}));
    QCOMPARE(byPath["sub/b.note"], (QByteArrayList{"ok", "Tab\there & newline\ntoo", "sub/b.note"}));
    QCOMPARE(byPath["broken.note"], (QByteArrayList{"unreadable", "(ERROR)", "broken.note"}));
    QVERIFY2(run.errors.contains("broken.note"), run.errors);
}

void CommandLineTest::list_unusualFiles()
{
    QTemporaryDir source;
    const QByteArray root = QFile::encodeName(source.path());
    writeNote(source.filePath(QStringLiteral(".hidden.note")), "Hidden");
    writeNote(source.filePath(QStringLiteral(".note")), "Only a dot");
    QTemporaryDir outside;
    writeNote(outside.filePath(QStringLiteral("outside.note")), "Outside");
    QVERIFY(
        QFile::link(outside.filePath(QStringLiteral("outside.note")), source.filePath(QStringLiteral("link.note"))));
    // A name that is not UTF-8, as an old Latin-1 system wrote it.
    const QByteArray latin1Name = root + "/caf\xe9.note";
    const int fd = ::open(latin1Name.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    QVERIFY(fd >= 0);
    const QByteArray note = tomboyNote("Café", "text");
    QCOMPARE(::write(fd, note.constData(), std::size_t(note.size())), ssize_t(note.size()));
    ::close(fd);

    const Run run = quillmere({QStringLiteral("--list"), QStringLiteral("--source"), source.path()});
    QCOMPARE(run.exitCode, 0);
    QMap<QByteArray, QByteArray> titleByPath;
    for (const QByteArrayList &fields : run.lines) {
        titleByPath.insert(fields.value(2), fields.value(1));
    }
    QVERIFY2(!titleByPath.contains(".note"), "a hidden file without an extension is no note");
    QCOMPARE(titleByPath.value(".hidden.note"), QByteArray("Hidden"));
    QCOMPARE(titleByPath.value("caf\xe9.note"), QByteArray("Café"));
    QVERIFY2(titleByPath.contains("link.note"), "a link is listed like the window lists it");
    ::unlink(latin1Name.constData()); // QTemporaryDir cannot name it
}

void CommandLineTest::list_loadsNoWindowLibrary()
{
    QTemporaryDir source;
    writeNote(source.filePath(QStringLiteral("a.note")), "A");
    // The dynamic loader names every library it loads, at the start and later.
    QProcessEnvironment loaderReport;
    loaderReport.insert(QStringLiteral("LD_DEBUG"), QStringLiteral("files"));
    const Run run = quillmere({QStringLiteral("--list"), QStringLiteral("--source"), source.path()}, {}, loaderReport);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.lines.size(), 1);
    QVERIFY2(run.errors.contains("libQt6Core.so"), "the loader reported nothing");
    for (const char *library : {"libQt6Gui.so", "libQt6Widgets.so", "libquillmere-window.so", "libxcb.so"}) {
        QVERIFY2(!run.errors.contains(library), library);
    }
}

void CommandLineTest::export_existing_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QByteArray>("outcomeAtB");
    QTest::addColumn<QByteArray>("contentOfB");
    QTest::addColumn<int>("exitCode");

    QTest::newRow("default skips") << QStringList() << QByteArray("skipped") << QByteArray("old") << 0;
    QTest::newRow("skip") << QStringList{QStringLiteral("--existing"), QStringLiteral("skip")} << QByteArray("skipped")
                          << QByteArray("old") << 0;
    QTest::newRow("overwrite") << QStringList{QStringLiteral("--existing=overwrite")} << QByteArray("exported")
                               << QByteArray("text of B") << 0;
    QTest::newRow("abort") << QStringList{QStringLiteral("--existing"), QStringLiteral("abort")}
                           << QByteArray("aborted") << QByteArray("old") << 1;
}

// Three notes A, B, C, and a B.txt already in the destination. The notes come in the order the
// file system lists them; whatever it is, every note before the abort is exported and every
// note after it is not reached. Every file written keeps its note's date, though the window
// was told not to.
void CommandLineTest::export_existing()
{
    QFETCH(QStringList, options);
    QFETCH(QByteArray, outcomeAtB);
    QFETCH(QByteArray, contentOfB);
    QFETCH(int, exitCode);

    QTemporaryDir source;
    QTemporaryDir destination;
    for (const char *title : {"A", "B", "C"}) {
        writeNote(source.filePath(QString::fromLatin1(title) + QStringLiteral(".note")), title,
                  QByteArray("text of ") + title);
    }
    QVERIFY(writeFile(destination.filePath(QStringLiteral("B.txt")), "old"));
    QTemporaryDir home;
    QVERIFY(
        writeFile(home.filePath(QStringLiteral(".config/Quillmere/Quillmere.conf")), "[export]\nkeepDates=false\n"));
    // The date every note of tomboyNote() has: 2011-03-04T10:00:00.0000000+01:00.
    const qint64 noteDate = qint64(1299229200) * 1'000'000'000;

    const Run run = quillmere(QStringList{QStringLiteral("--export"), QStringLiteral("--source"), source.path(),
                                          QStringLiteral("--destination"), destination.path()}
                                  + options,
                              home.path());
    QCOMPARE(run.exitCode, exitCode);
    QCOMPARE(run.lines.size(), 3);
    bool stopped = false;
    for (const QByteArrayList &fields : run.lines) {
        QCOMPARE(fields.size(), 3);
        const QByteArray &title = fields[1];
        const QByteArray file = title + ".txt";
        if (stopped) {
            QCOMPARE(fields, (QByteArrayList{"not-reached", title, ""}));
            QVERIFY(!QFile::exists(destination.filePath(QString::fromLatin1(file))));
        } else if (title == "B") {
            QCOMPARE(fields, (QByteArrayList{outcomeAtB, title, file}));
            stopped = outcomeAtB == "aborted";
        } else {
            QCOMPARE(fields, (QByteArrayList{"exported", title, file}));
            QCOMPARE(readFile(destination.filePath(QString::fromLatin1(file))), "text of " + title);
        }
        if (fields[0] == "exported") {
            QCOMPARE(modificationTime(destination.filePath(QString::fromLatin1(file))), noteDate);
        }
    }
    QCOMPARE(readFile(destination.filePath(QStringLiteral("B.txt"))), contentOfB);
}

void CommandLineTest::export_makesMissingDestination()
{
    QTemporaryDir source;
    QTemporaryDir parent;
    writeNote(source.filePath(QStringLiteral("a.note")), "Plan a/b", "the plan");
    const QString destination = parent.filePath(QStringLiteral("made/for/it"));

    const Run run = quillmere({QStringLiteral("--export"), QStringLiteral("--source"), source.path(),
                               QStringLiteral("--destination"), destination});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.lines, (QList<QByteArrayList>{{"exported", "Plan a/b", "Plan a_b.txt"}}));
    QCOMPARE(readFile(destination + QStringLiteral("/Plan a_b.txt")), QByteArray("the plan"));
    QVERIFY2(run.errors.endsWith("1 exported, 0 skipped, 0 failed, 0 not reached\n"), run.errors);
}

void CommandLineTest::export_sameTitles()
{
    QTemporaryDir source;
    QTemporaryDir destination;
    for (int i = 0; i < 3; ++i) {
        writeNote(source.filePath(QStringLiteral("n%1.note").arg(i)), "T");
    }
    const Run run = quillmere({QStringLiteral("--export"), QStringLiteral("--source"), source.path(),
                               QStringLiteral("--destination"), destination.path()});
    QCOMPARE(run.exitCode, 0);
    QByteArrayList names;
    for (const QByteArrayList &fields : run.lines) {
        names.append(fields.value(2));
    }
    QCOMPARE(names, (QByteArrayList{"T.txt", "T 1.txt", "T 1 2.txt"}));
}

void CommandLineTest::export_markdown_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QByteArrayList>("names");
    QTest::addColumn<QByteArray>("first");

    // The first note links to the second (whichever is written first); the third is a template.
    QTest::newRow("markdown") << QStringList{QStringLiteral("--format"), QStringLiteral("markdown")}
                              << QByteArrayList{"A note.md", "B (c) #1.md", "Template.md"}
                              << QByteArray("# A note\n\nsee [b (C) #1](B%20%28c%29%20%231.md) *now*\n");
    QTest::newRow("obsidian, front matter, no templates")
        << QStringList{QStringLiteral("--format=obsidian"), QStringLiteral("--front-matter"),
                       QStringLiteral("--skip-templates")}
        << QByteArrayList{"A note.md", "B (c) #1.md"}
        << QByteArray("---\ntitle: \"A note\"\nupdated: 2011-03-04T10:00:00+01:00\n---\n\n# A note\n\n"
                      "see [b (C) \\#1](B%20%28c%29%20%231.md) *now*\n");
    QTest::newRow("text, no templates")
        << QStringList{QStringLiteral("--skip-templates")} << QByteArrayList{"A note.txt", "B (c) #1.txt"}
        << QByteArray("A note\nsee <link:internal>b (C) #1</link:internal> <italic>now</italic>");
}

void CommandLineTest::export_markdown()
{
    QFETCH(QStringList, options);
    QFETCH(QByteArrayList, names);
    QFETCH(QByteArray, first);
    QTemporaryDir source;
    QTemporaryDir destination;
    writeNote(source.filePath(QStringLiteral("1.note")), "A note",
              "A note\nsee <link:internal>b (C) #1</link:internal> <italic>now</italic>");
    writeNote(source.filePath(QStringLiteral("2.note")), "B (c) #1", "B (c) #1\nthe target");
    QVERIFY(writeFile(source.filePath(QStringLiteral("3.note")),
                      tomboyNote("Template", "Template\nnew", "2011-03-04T10:00:00.0000000+01:00")
                          .replace("</note>", "<tags><tag>system:template</tag></tags></note>")));
    const Run run = quillmere(QStringList{QStringLiteral("--export"), QStringLiteral("--source"), source.path(),
                                          QStringLiteral("--destination"), destination.path()}
                              + options);
    QCOMPARE(run.exitCode, 0);
    QByteArrayList written;
    for (const QByteArrayList &fields : run.lines) {
        QCOMPARE(fields.value(0), QByteArray("exported"));
        written.append(fields.value(2));
    }
    std::sort(written.begin(), written.end());
    QCOMPARE(written, names);
    QCOMPARE(QDir(destination.path()).entryList(QDir::Files).size(), names.size());
    if (first.contains("<link")) {
        // The text export writes the text as it is, markup and all being the text's characters.
        first = "A note\nsee b (C) #1 now";
    }
    QCOMPARE(readFile(destination.filePath(QString::fromUtf8(names.first()))), first);
    QVERIFY2(run.errors.endsWith(
                 QByteArray(QByteArray::number(names.size()) + " exported, 0 skipped, 0 failed, 0 not reached\n")),
             run.errors);
}

void CommandLineTest::export_notebookFolders()
{
    QTemporaryDir source;
    QTemporaryDir destination;
    const auto note
        = [&](const QString &file, const QByteArray &title, const QByteArray &notebook, const QByteArray &text) {
              QVERIFY(writeFile(source.filePath(file),
                                tomboyNote(title, title + "\n" + text, "2011-03-04T10:00:00.0000000+01:00", notebook)));
          };
    const QByteArray links = "<link:internal>same</link:internal> <link:internal>Dots</link:internal> "
                             "<link:internal>Slash</link:internal> <link:internal>Top</link:internal>";
    note(QStringLiteral("1.note"), "Same", "a|b", links);
    note(QStringLiteral("2.note"), "Same", "a|b", links);
    note(QStringLiteral("3.note"), "Dots", "Tomboy etc.", links);
    note(QStringLiteral("4.note"), "Slash", "x/y", links);
    note(QStringLiteral("5.note"), "Top", "", links);
    note(QStringLiteral("6.note"), "Same", "..", links);
    const Run run = quillmere({QStringLiteral("--export"), QStringLiteral("--source"), source.path(),
                               QStringLiteral("--destination"), destination.path(), QStringLiteral("--format=markdown"),
                               QStringLiteral("--notebook-folders")});
    QCOMPARE(run.exitCode, 0);
    QByteArrayList written;
    for (const QByteArrayList &fields : run.lines) {
        written.append(fields.value(2));
    }
    std::sort(written.begin(), written.end());
    QCOMPARE(written, (QByteArrayList{"Tomboy etc_/Dots.md", "Top.md", "__/Same.md", "a|b/Same 1.md", "a|b/Same.md",
                                      "x_y/Slash.md"}));
    // Every link names, relative to its own file, a file of this export.
    static const QRegularExpression link(QStringLiteral("\\]\\(([^)]+)\\)"));
    int count = 0;
    for (const QByteArray &name : std::as_const(written)) {
        const QString path = destination.filePath(QString::fromUtf8(name));
        const QString markdown = QString::fromUtf8(readFile(path));
        for (const QRegularExpressionMatch &match : link.globalMatch(markdown)) {
            const QString target
                = QFileInfo(path).dir().filePath(QUrl::fromPercentEncoding(match.captured(1).toUtf8()));
            QVERIFY2(QFileInfo(target).isFile()
                         && QFileInfo(target).canonicalFilePath().startsWith(
                             QFileInfo(destination.path()).canonicalFilePath()),
                     qPrintable(name + ": " + match.captured(1)));
            ++count;
        }
    }
    QCOMPARE(count, 6 * 4);
}

void CommandLineTest::export_failedWrite()
{
    QTemporaryDir source;
    QTemporaryDir destination;
    writeNote(source.filePath(QStringLiteral("a.note")), "A");
    // A folder in the way cannot be replaced by a file, even when overwriting.
    QVERIFY(QDir(destination.path()).mkdir(QStringLiteral("A.txt")));

    const Run run
        = quillmere({QStringLiteral("--export"), QStringLiteral("--existing=overwrite"), QStringLiteral("--source"),
                     source.path(), QStringLiteral("--destination"), destination.path()});
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.lines, (QList<QByteArrayList>{{"failed", "A", "Is a directory"}}));
    QVERIFY2(run.errors.contains("Error - could not write"), run.errors);
    QVERIFY2(run.errors.endsWith("0 exported, 0 skipped, 1 failed, 0 not reached\n"), run.errors);
}

// An export killed while it writes a note leaves nothing of that note under the note's name, so
// the next export, which skips what is there, writes it whole. The file size limit kills the
// program exactly at the write that passes it, halfway through the large note.
void CommandLineTest::export_killedHalfwayLeavesNoPartOfANote()
{
#ifdef Q_OS_LINUX
    QTemporaryDir source;
    QTemporaryDir destination;
    const int probe = ::open(QFile::encodeName(destination.path()).constData(), O_WRONLY | O_TMPFILE, 0600);
    if (probe < 0) {
        QSKIP("the temporary folder's file system has no unnamed files");
    }
    ::close(probe);
    constexpr rlim_t sizeLimit = 64 << 10;
    const QByteArray large(4 * sizeLimit, 'x');
    writeNote(source.filePath(QStringLiteral("small.note")), "Small", "short");
    writeNote(source.filePath(QStringLiteral("large.note")), "Large", large);
    const QStringList arguments{QStringLiteral("--export"), QStringLiteral("--source"), source.path(),
                                QStringLiteral("--destination"), destination.path()};

    const Run killed = quillmere(arguments, QString(), {}, [] {
        const rlimit size{sizeLimit, sizeLimit};
        const rlimit noCore{0, 0};
        ::setrlimit(RLIMIT_FSIZE, &size);
        ::setrlimit(RLIMIT_CORE, &noCore);
        ::signal(SIGXFSZ, SIG_DFL);
    });
    QCOMPARE(killed.exitCode, -1);
    QVERIFY(!QFileInfo::exists(destination.filePath(QStringLiteral("Large.txt"))));
    QCOMPARE(QDir(destination.path()).entryList(QDir::Files | QDir::Hidden).size(),
             QFileInfo::exists(destination.filePath(QStringLiteral("Small.txt"))) ? 1 : 0);

    const Run again = quillmere(arguments);
    QCOMPARE(again.exitCode, 0);
    QCOMPARE(readFile(destination.filePath(QStringLiteral("Large.txt"))), large);
    QCOMPARE(readFile(destination.filePath(QStringLiteral("Small.txt"))), QByteArray("short"));
#else
    QSKIP("file size limits and unnamed files are a Linux test");
#endif
}

void CommandLineTest::export_destinationThatCannotBeMadeSaysWhy()
{
    QTemporaryDir source;
    QTemporaryDir parent;
    writeNote(source.filePath(QStringLiteral("a.note")), "A");
    QVERIFY(writeFile(parent.filePath(QStringLiteral("file")), "in the way"));

    const Run run = quillmere({QStringLiteral("--export"), QStringLiteral("--source"), source.path(),
                               QStringLiteral("--destination"), parent.filePath(QStringLiteral("file/notes"))});
    QCOMPARE(run.exitCode, 1);
    QVERIFY(run.lines.isEmpty());
    const QByteArray expected
        = "cannot make the destination folder " + QFile::encodeName(parent.path()) + "/file/notes: Not a directory";
    QVERIFY2(run.errors.contains(expected), run.errors);
}

// A note whose file no longer gives its text fails with the reader's reason; the file an earlier
// export wrote for it stays as it was, even when existing files are overwritten.
void CommandLineTest::export_unreadableNoteLeavesAnEarlierExportAlone()
{
    QTemporaryDir source;
    QTemporaryDir destination;
    writeNote(source.filePath(QStringLiteral("plan.note")), "Plan", "the good text");
    writeNote(source.filePath(QStringLiteral("other.note")), "Other", "other text");
    const QStringList arguments{QStringLiteral("--export"),      QStringLiteral("--existing=overwrite"),
                                QStringLiteral("--source"),      source.path(),
                                QStringLiteral("--destination"), destination.path()};
    QCOMPARE(quillmere(arguments).exitCode, 0);
    const QString plan = destination.filePath(QStringLiteral("Plan.txt"));
    QCOMPARE(readFile(plan), QByteArray("the good text"));
    const qint64 written = modificationTime(plan);

    QVERIFY(writeFile(source.filePath(QStringLiteral("plan.note")), "<note><title>Plan</title></note>"));
    const Run run = quillmere(arguments);
    QCOMPARE(run.exitCode, 1);
    QList<QByteArrayList> lines = run.lines;
    std::sort(lines.begin(), lines.end());
    QCOMPARE(lines,
             (QList<QByteArrayList>{{"exported", "Other", "Other.txt"},
                                    {"failed", "Plan", "the note file could not be read: the note has no text"}}));
    QCOMPARE(readFile(plan), QByteArray("the good text"));
    QCOMPARE(modificationTime(plan), written);
    QVERIFY2(run.errors.contains("could not get title or rawNote correctly"), run.errors);
    QVERIFY2(run.errors.endsWith("1 exported, 0 skipped, 1 failed, 0 not reached\n"), run.errors);
}

// The first note that finds the destination full fails, the rest are not reached, and one log
// line says so, whatever order the notes come in.
void CommandLineTest::export_fullDestinationStopsTheRun()
{
#ifdef Q_OS_LINUX
    QTemporaryDir source;
    QTemporaryDir destination;
    const QString folder = destination.filePath(QStringLiteral("small"));
    QVERIFY(QDir().mkpath(folder));
    if (QProcess::execute(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                                    QStringLiteral("size=64k"), QStringLiteral("tmpfs"), folder})
        != 0) {
        // Not permitted to this user: the test runs again in a mount namespace of its own, unless
        // it already does.
        const char *inside = "QUILLMERE_TEST_IN_MOUNT_NAMESPACE";
        if (qEnvironmentVariableIsSet(inside)) {
            QFAIL("mounting a tmpfs failed even in a mount namespace of its own");
        }
        qputenv(inside, "1");
        bool allowed = false;
        const std::optional<QString> failure
            = runInOwnMountNamespace(QStringLiteral("export_fullDestinationStopsTheRun"), &allowed);
        qunsetenv(inside);
        if (!allowed) {
            QSKIP("this system allows neither mounting a tmpfs nor a user namespace to mount one in");
        }
        QVERIFY2(!failure, qPrintable(failure.value_or(QString())));
        return;
    }
    auto unmount = qScopeGuard([folder] { QProcess::execute(QStringLiteral("umount"), {folder}); });
    for (int i = 0; i < 30; ++i) {
        writeNote(source.filePath(QStringLiteral("n%1.note").arg(i)), "Note", QByteArray(24 << 10, 'n'));
    }
    const Run run = quillmere({QStringLiteral("--export"), QStringLiteral("--source"), source.path(),
                               QStringLiteral("--destination"), folder});
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.lines.size(), 30);
    qsizetype exported = 0;
    for (const QByteArrayList &fields : run.lines) {
        if (fields[0] != "exported") {
            break;
        }
        ++exported;
    }
    QVERIFY(exported > 0 && exported < 29);
    QCOMPARE(run.lines[exported].mid(0, 2), (QByteArrayList{"failed", "Note"}));
    QCOMPARE(run.lines[exported][2], QByteArray("No space left on device"));
    for (qsizetype i = exported + 1; i < run.lines.size(); ++i) {
        QCOMPARE(run.lines[i], (QByteArrayList{"not-reached", "Note", ""}));
    }
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), exported);
    QCOMPARE(run.errors.count("Error - "), 1);
    QVERIFY2(run.errors.contains("No space left on device - aborting"), run.errors);
    QVERIFY2(run.errors.contains("quillmere: the export stopped: the destination is full\n"), run.errors);
    const QByteArray summary = QByteArray::number(exported) + " exported, 0 skipped, 1 failed, "
                             + QByteArray::number(29 - exported) + " not reached\n";
    QVERIFY2(run.errors.endsWith(summary), run.errors);
#else
    QSKIP("tmpfs is a Linux test");
#endif
}

void CommandLineTest::window_withoutDisplaySaysSo_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("no arguments") << QStringList();
    QTest::newRow("an option with one dash") << QStringList{QStringLiteral("-list")};
    // A folder alone, given either way, is for the window.
    QTest::newRow("a folder") << QStringList{QStringLiteral("/")};
    QTest::newRow("--source alone") << QStringList{QStringLiteral("--source"), QStringLiteral("/")};
    QTest::newRow("--source= alone") << QStringList{QStringLiteral("--source=/")};
}

void CommandLineTest::window_opensOnTheFolderGiven_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("message");
    QTest::newRow("a folder") << QStringList{QStringLiteral("NOTES")} << 0 << QByteArray();
    QTest::newRow("--source") << QStringList{QStringLiteral("--source"), QStringLiteral("NOTES")} << 0 << QByteArray();
    QTest::newRow("--source=") << QStringList{QStringLiteral("--source=NOTES")} << 0 << QByteArray();
    QTest::newRow("two folders") << QStringList{QStringLiteral("NOTES"), QStringLiteral("NOTES")} << 2
                                 << QByteArray("quillmere: the window opens on one folder, not 2");
    QTest::newRow("a file") << QStringList{QStringLiteral("NOTES/a.note")} << 2
                            << QByteArray("quillmere: the source NOTES/a.note is not a folder");
    QTest::newRow("missing") << QStringList{QStringLiteral("NOTES/gone")} << 2
                             << QByteArray("quillmere: the source folder NOTES/gone does not exist");
}

// The window (offscreen) takes the folder as its source and remembers it, as one chosen in it;
// the arguments that name no folder end the program with the reason before any window shows.
void CommandLineTest::window_opensOnTheFolderGiven()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, message);
    QTemporaryDir home;
    QVERIFY(home.isValid());
    const QString notes = home.filePath(QStringLiteral("my notes"));
    QVERIFY(writeFile(notes + QStringLiteral("/a.note"), tomboyNote("A", "a")));
    arguments.replaceInStrings(QStringLiteral("NOTES"), notes);
    message.replace("NOTES", QFile::encodeName(notes));

    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.remove(QStringLiteral("XDG_CONFIG_HOME"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(QUILLMERE_PROGRAM), arguments);
    QVERIFY(process.waitForStarted());
    const QString settings = home.filePath(QStringLiteral(".config/Quillmere/Quillmere.conf"));
    if (exitCode != 0) {
        QVERIFY(process.waitForFinished(20000));
        QCOMPARE(process.exitCode(), exitCode);
        QVERIFY2(process.readAllStandardError().contains(message), message);
        QVERIFY(!QFileInfo::exists(settings));
        return;
    }
    // The window is up once it has remembered the source; it would run until closed.
    const bool remembered = QTest::qWaitFor([&settings] { return QFileInfo(settings).size() > 0; }, 20000);
    process.kill();
    process.waitForFinished();
    QVERIFY(remembered);
    QFile file(settings);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray expected = QByteArray("source=") + QFile::encodeName(notes);
    QVERIFY2(file.readAll().contains(expected), qPrintable(settings));
}

// On a server the window has nowhere to go: the program says so and what to use instead,
// rather than ending in the window system's abort.
void CommandLineTest::window_withoutDisplaySaysSo()
{
    QFETCH(QStringList, arguments);
    const Run run = quillmere(arguments);
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.errors.startsWith("quillmere: no display to show the window on"), run.errors);
    QVERIFY2(run.errors.contains("--help"), run.errors);
}

void CommandLineTest::wrongUse_data()
{
    QTemporaryDir source;
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("message");
    QTest::newRow("unknown option") << QStringList{QStringLiteral("--lst")} << QByteArray("Unknown option 'lst'");
    QTest::newRow("neither list nor export")
        << QStringList{QStringLiteral("--destination"), QStringLiteral("/")} << QByteArray("--list or --export");
    QTest::newRow("both") << QStringList{QStringLiteral("--list"), QStringLiteral("--export")}
                          << QByteArray("--list or --export");
    QTest::newRow("bad existing") << QStringList{QStringLiteral("--export"), QStringLiteral("--existing=ask")}
                                  << QByteArray("'ask'");
    QTest::newRow("destination with list")
        << QStringList{QStringLiteral("--list"), QStringLiteral("--destination"), QStringLiteral("/tmp")}
        << QByteArray("--export only");
    QTest::newRow("missing value") << QStringList{QStringLiteral("--list"), QStringLiteral("--source")}
                                   << QByteArray("Missing value after '--source'");
    QTest::newRow("missing source")
        << QStringList{QStringLiteral("--list"), QStringLiteral("--source"), QStringLiteral("/no/such/folder")}
        << QByteArray("/no/such/folder does not exist");
    QTest::newRow("stray argument") << QStringList{QStringLiteral("--list"), QStringLiteral("notes")}
                                    << QByteArray("'notes'");
    QTest::newRow("source is a file")
        << QStringList{QStringLiteral("--list"), QStringLiteral("--source"), QStringLiteral(QUILLMERE_PROGRAM)}
        << QByteArray("is not a folder");
    QTest::newRow("empty source") << QStringList{QStringLiteral("--list"), QStringLiteral("--source=")}
                                  << QByteArray("--source takes a folder");
    QTest::newRow("bad format") << QStringList{QStringLiteral("--export"), QStringLiteral("--format=pdf")}
                                << QByteArray("--format takes text, markdown, obsidian or html, not 'pdf'");
    QTest::newRow("front matter with text")
        << QStringList{QStringLiteral("--export"), QStringLiteral("--front-matter")}
        << QByteArray("--front-matter goes with --format markdown or obsidian only");
    QTest::newRow("format with list") << QStringList{QStringLiteral("--list"), QStringLiteral("--format=markdown")}
                                      << QByteArray("--export only");
    QTest::newRow("empty destination") << QStringList{QStringLiteral("--export"), QStringLiteral("--source"),
                                                      source.path(), QStringLiteral("--destination=")}
                                       << QByteArray("--destination takes a folder");
}

void CommandLineTest::wrongUse()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, message);
    const Run run = quillmere(arguments);
    QCOMPARE(run.exitCode, 2);
    QVERIFY(run.lines.isEmpty());
    QVERIFY2(run.errors.contains(message), run.errors);
}

void CommandLineTest::help_andVersion()
{
    const Run help = quillmere({QStringLiteral("--help")});
    QCOMPARE(help.exitCode, 0);
    QByteArray text;
    for (const QByteArrayList &fields : help.lines) {
        text += fields.join(' ') + '\n';
    }
    for (const char *option : {"--list", "--export", "--source", "--destination", "--existing", "--format",
                               "--front-matter", "--skip-templates"}) {
        QVERIFY2(text.contains(option), option);
    }
    const Run version = quillmere({QStringLiteral("--version")});
    QCOMPARE(version.exitCode, 0);
    QCOMPARE(version.lines, (QList<QByteArrayList>{{"quillmere " QUILLMERE_VERSION}}));
}

namespace {

QByteArray numberedText(const char *who, int i)
{
    // About the size of a real note, and different for each note and each source.
    return who + QByteArray::number(i) + '\n'
         + QByteArray("Lorem ipsum dolor sit amet, gr\xC3\xBC\xC3\x9F. ").repeated(30);
}

// `count` notes titled "N 0", "N 1", ... with numberedText(who, i).
void writeNumberedNotes(const QString &folder, const char *who, int count)
{
    for (int i = 0; i < count; ++i) {
        writeNote(folder + QStringLiteral("/n%1.note").arg(i), "N " + QByteArray::number(i), numberedText(who, i));
    }
}

QStringList exportArguments(const QString &source, const QString &destination, const QStringList &more = {})
{
    return QStringList{QStringLiteral("--export"), QStringLiteral("--source"), source, QStringLiteral("--destination"),
                       destination}
         + more;
}

// A descriptor's target as strace -y shows it: "5</some/path>" gives 5.
int descriptor(const QByteArray &argument)
{
    return argument.left(argument.indexOf('<')).trimmed().toInt();
}

} // namespace

void CommandLineTest::export_namesComeAfterTheSyncOfTheirData_data()
{
    QTest::addColumn<bool>("overwriting");
    // The files there hold the notes' texts already (written just before, not yet on the disk).
    QTest::addColumn<bool>("sameTexts");
    QTest::addColumn<bool>("notebooks");
    QTest::newRow("new files") << false << false << false;
    QTest::newRow("replacing every file") << true << false << false;
    QTest::newRow("over files of the same texts") << true << true << false;
    QTest::newRow("Markdown in notebook folders") << false << false << true;
}

// The order of the real system calls, as strace sees them: no file takes its name (a link of an
// unnamed file, a rename of a temporary one) before a sync that came after its last write, and
// the report comes after the last sync of every folder that got a name, and after a sync that
// covers every file kept at its name because it held the note's text already.
void CommandLineTest::export_namesComeAfterTheSyncOfTheirData()
{
#ifdef Q_OS_LINUX
    QFETCH(bool, overwriting);
    QFETCH(bool, sameTexts);
    QFETCH(bool, notebooks);
    if (QProcess::execute(QStringLiteral("strace"),
                          {QStringLiteral("-o"), QStringLiteral("/dev/null"), QStringLiteral("true")})
        != 0) {
        QSKIP("strace is missing or may not trace here (scripts/setup installs it)");
    }
    QTemporaryDir source;
    QTemporaryDir destination;
    QTemporaryDir work;
    constexpr int notes = 1500;
    if (notebooks) {
        // Three notebooks and notes without one, in turn, so that each batch names files in all.
        for (int i = 0; i < notes; ++i) {
            const QByteArray notebook = i % 4 == 0 ? QByteArray() : "Book " + QByteArray::number(i % 4);
            QVERIFY(writeFile(source.filePath(QStringLiteral("n%1.note").arg(i)),
                              tomboyNote("N " + QByteArray::number(i), numberedText("new ", i),
                                         "2011-03-04T10:00:00.0000000+01:00", notebook)));
        }
    } else {
        writeNumberedNotes(source.path(), "new ", notes);
    }
    if (overwriting) {
        for (int i = 0; i < notes; ++i) {
            QVERIFY(writeFile(destination.filePath(QStringLiteral("N %1.txt").arg(i)),
                              sameTexts ? numberedText("new ", i) : QByteArray("old")));
        }
    }
    const QString trace = work.filePath(QStringLiteral("trace"));
    QProcess process;
    QProcessEnvironment environment = environmentWithoutDisplay();
    // A sanitizer build's leak check cannot run under a tracer and would fail the run at its end.
    const QString sanitizer = environment.value(QStringLiteral("ASAN_OPTIONS"));
    environment.insert(QStringLiteral("ASAN_OPTIONS"), sanitizer.isEmpty()
                                                           ? QStringLiteral("detect_leaks=0")
                                                           : sanitizer + QStringLiteral(":detect_leaks=0"));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral("strace"),
                  QStringList{QStringLiteral("-f"), QStringLiteral("-qq"), QStringLiteral("-y"), QStringLiteral("-s"),
                              QStringLiteral("80"), QStringLiteral("-o"), trace, QStringLiteral("-e"),
                              QStringLiteral("trace=openat,write,pwrite64,writev,close,linkat,renameat,renameat2,"
                                             "syncfs,fsync,fdatasync,sync"),
                              QStringLiteral(QUILLMERE_PROGRAM)}
                      + exportArguments(source.path(), destination.path(),
                                        overwriting ? QStringList{QStringLiteral("--existing=overwrite")}
                                        : notebooks ? QStringList{QStringLiteral("--format=markdown"),
                                                                  QStringLiteral("--notebook-folders")}
                                                    : QStringList()));
    QVERIFY(process.waitForFinished(120000));
    const Run run = finished(process);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.lines.size(), notes);

    QFile file(trace);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The destination's descriptor, or one of a folder in it, as strace -y shows it: its path.
    const QRegularExpression folderDescriptor(
        QStringLiteral("<(%1(?:/[^>/]*)?)>").arg(QRegularExpression::escape(destination.path())));
    const auto folderIn = [&folderDescriptor](const QString &arguments) {
        const QRegularExpressionMatch folder = folderDescriptor.match(arguments);
        return folder.hasMatch() ? folder.captured(1) : QString();
    };
    // Each file the export made, by descriptor while open and by temporary name: whether a write
    // to it came after the last sync that covers it.
    struct Made
    {
        bool unsynced = false;
    };
    std::vector<std::unique_ptr<Made>> made;
    QHash<int, Made *> open;
    QHash<QByteArray, Made *> named;
    int names = 0;
    // The folders that got a name since their last sync.
    QSet<QString> unsyncedFolders;
    // The files opened at their names in the folders (to be kept where they hold the note's text)
    // since the last sync, by descriptor.
    QSet<int> unsyncedKept;
    bool reported = false;
    const QRegularExpression call(QStringLiteral("^(\\d+) +(<\\.\\.\\. )?(\\w+)(\\(| resumed>)(.*)$"));
    const QRegularExpression quoted(QStringLiteral("\"((?:[^\"\\\\]|\\\\.)*)\""));
    // A call that another thread's interrupted, by thread: its start, to be completed by its end.
    QHash<QString, QString> unfinishedCalls;
    while (!file.atEnd()) {
        QString line = QString::fromUtf8(file.readLine()).trimmed();
        QRegularExpressionMatch match = call.match(line);
        if (!match.hasMatch()) {
            continue;
        }
        const QString thread = match.captured(1);
        // A call that another thread interrupted is split: its start, then its end.
        const bool startLine = match.captured(2).isEmpty();
        const bool endLine = !line.endsWith(QLatin1String("<unfinished ...>"));
        if (!startLine) {
            line = unfinishedCalls.take(thread) + match.captured(5);
            match = call.match(line);
            if (!match.hasMatch()) {
                continue;
            }
        } else if (!endLine) {
            unfinishedCalls[thread] = line.chopped(int(qstrlen("<unfinished ...>")));
        }
        const QString name = match.captured(3);
        // A name and a close count from the start of their call (a descriptor closed may come back
        // from another thread's open before the close returns); a sync once it has returned, and a
        // write or an open once it has, with its result.
        const bool atStart = name.startsWith(QLatin1String("linkat")) || name.startsWith(QLatin1String("renameat"))
                          || name == QLatin1String("close");
        if (atStart ? !startLine : !endLine) {
            continue;
        }
        const QByteArray rest = match.captured(5).toUtf8();
        const QByteArray result = rest.mid(rest.lastIndexOf('=') + 1).trimmed();
        QStringList strings;
        for (const QRegularExpressionMatch &string : quoted.globalMatch(match.captured(5))) {
            strings.append(string.captured(1));
        }
        const int fd = descriptor(rest);
        const QString folder = folderIn(match.captured(5));
        if (name == QLatin1String("syncfs")) {
            for (const auto &each : made) {
                each->unsynced = false;
            }
            unsyncedFolders.remove(folder);
            unsyncedKept.clear();
        } else if (name == QLatin1String("fsync") || name == QLatin1String("fdatasync")) {
            if (open.contains(fd)) {
                open[fd]->unsynced = false;
            }
            unsyncedFolders.remove(folder);
            unsyncedKept.remove(fd);
        } else if (name == QLatin1String("openat") && (rest.contains("O_CREAT") || rest.contains("O_TMPFILE"))) {
            if (rest.startsWith("AT_FDCWD") || folder.isEmpty()) {
                continue;
            }
            const int opened = descriptor(result);
            if (opened > 0) {
                made.push_back(std::make_unique<Made>());
                open[opened] = made.back().get();
                if (!strings.isEmpty() && strings[0] != QLatin1String(".")) {
                    named[strings[0].toUtf8()] = made.back().get();
                }
            }
        } else if (name == QLatin1String("openat") && !folder.isEmpty() && !rest.startsWith("AT_FDCWD")
                   && !rest.contains("O_DIRECTORY") && descriptor(result) > 0) {
            unsyncedKept.insert(descriptor(result));
        } else if (name.startsWith(QLatin1String("write")) || name == QLatin1String("pwrite64")) {
            if (fd == 2 && rest.contains(" exported, ")) {
                QVERIFY2(unsyncedFolders.isEmpty(),
                         qPrintable(QStringLiteral("the report came before the last sync of ")
                                    + QStringList(unsyncedFolders.begin(), unsyncedFolders.end()).join(u' ')));
                QVERIFY2(unsyncedKept.isEmpty(), "the report came before a sync of the files kept");
                reported = true;
            }
            if (open.contains(fd)) {
                open[fd]->unsynced = true;
            }
        } else if (name == QLatin1String("close")) {
            open.remove(fd);
        } else if (name == QLatin1String("linkat") && !strings.isEmpty()) {
            // By the descriptor itself, or by its path in /proc.
            const int linked
                = rest.contains("AT_EMPTY_PATH") ? fd : strings[0].mid(QStringLiteral("/proc/self/fd/").size()).toInt();
            QVERIFY2(open.contains(linked), qPrintable(line));
            QVERIFY2(!open[linked]->unsynced, qPrintable(QStringLiteral("named before its data was synced: ") + line));
            ++names;
            // The folder is the one after the file (whose descriptor comes first where it is linked
            // by that alone).
            const QString arguments = match.captured(5);
            unsyncedFolders.insert(folderIn(arguments.mid(arguments.indexOf(QLatin1String("\", ")))));
        } else if (name.startsWith(QLatin1String("renameat")) && strings.size() == 2) {
            Made *file = named.value(strings[0].toUtf8());
            QVERIFY2(file, qPrintable(line));
            QVERIFY2(!file->unsynced, qPrintable(QStringLiteral("named before its data was synced: ") + line));
            ++names;
            unsyncedFolders.insert(folder);
        }
    }
    // Files that hold their note's text already keep their names and get none.
    QCOMPARE(names, sameTexts ? 0 : notes);
    QVERIFY(reported);
    if (sameTexts) {
        QCOMPARE(readFile(destination.filePath(QStringLiteral("N 7.txt"))), numberedText("new ", 7));
    }
#else
    QSKIP("strace is a Linux tool");
#endif
}

void CommandLineTest::export_twoAtOnceIntoOneFolder_data()
{
    QTest::addColumn<bool>("overwriting");
    QTest::newRow("new files") << false;
    QTest::newRow("both overwriting") << true;
}

// 5,000 notes and 30 small ones into one folder, the second started while the first writes;
// titles N 0 to N 29 are in both. Neither export fails because of the other: every note of each
// is exported (under the next name where the other's new file came first, or over the other's
// file when overwriting) or skipped where the file was there before it started, and every name
// an export reports holds that export's text, unless the other replaced it since (overwriting);
// no temporary file is left.
void CommandLineTest::export_twoAtOnceIntoOneFolder()
{
    QFETCH(bool, overwriting);
    constexpr int many = 5000;
    constexpr int few = 30;
    QTemporaryDir large;
    QTemporaryDir small;
    QTemporaryDir destination;
    writeNumberedNotes(large.path(), "large ", many);
    for (int i = 0; i < few; ++i) {
        writeNote(small.filePath(QStringLiteral("n%1.note").arg(i)), "N " + QByteArray::number(i),
                  "small " + QByteArray::number(i));
    }
    if (overwriting) {
        for (int i = 0; i < many; ++i) {
            QVERIFY(writeFile(destination.filePath(QStringLiteral("N %1.txt").arg(i)), "old"));
        }
    }
    const QStringList existing = overwriting ? QStringList{QStringLiteral("--existing=overwrite")} : QStringList();
    QProcess first;
    QProcess second;
    first.setProcessEnvironment(environmentWithoutDisplay());
    second.setProcessEnvironment(environmentWithoutDisplay());
    first.start(QStringLiteral(QUILLMERE_PROGRAM), exportArguments(large.path(), destination.path(), existing));
    // The second starts (and looks for leftovers) once the first has begun writing.
    QVERIFY(first.waitForReadyRead(60000));
    second.start(QStringLiteral(QUILLMERE_PROGRAM), exportArguments(small.path(), destination.path(), existing));
    QVERIFY(second.waitForFinished(60000));
    QVERIFY(first.waitForFinished(120000));
    const Run large_ = finished(first);
    const Run small_ = finished(second);
    QVERIFY2(large_.exitCode == 0, large_.errors.right(500));
    QVERIFY2(small_.exitCode == 0, small_.errors.right(500));
    QCOMPARE(large_.lines.size(), many);
    QCOMPARE(small_.lines.size(), few);

    // Each export's lines: every note exported or skipped; its file holds its text, or (only
    // where the other export has the same title) the other's.
    QHash<QByteArray, QByteArray> exportedBy;
    const auto check = [&](const Run &run, const char *who, const char *other, int count) {
        for (const QByteArrayList &fields : run.lines) {
            const int i = fields.value(1).mid(2).toInt();
            const QByteArray mine
                = who == QByteArray("large ") ? numberedText("large ", i) : "small " + QByteArray::number(i);
            const QByteArray theirs
                = other == QByteArray("large ") ? numberedText("large ", i) : "small " + QByteArray::number(i);
            QVERIFY2(fields.value(0) == "exported" || fields.value(0) == "skipped", fields.join(' '));
            if (fields.value(0) == "skipped") {
                QVERIFY2(overwriting ? false : i < few, fields.join(' '));
                continue;
            }
            const QByteArray content = readFile(destination.filePath(QString::fromUtf8(fields.value(2))));
            QVERIFY2(content == mine || (i < few && overwriting && content == theirs), fields.join(' '));
            exportedBy[fields.value(2)] += who;
        }
        QCOMPARE(run.lines.size(), count);
    };
    check(large_, "large ", "small ", many);
    check(small_, "small ", "large ", few);
    if (!overwriting) {
        // Nothing is left out: a name holds one note, or the note's own title went on to the next.
        for (auto it = exportedBy.cbegin(); it != exportedBy.cend(); ++it) {
            QVERIFY2(it.value() == "large " || it.value() == "small ", it.key());
        }
    }
    QStringList left = QDir(destination.path()).entryList(QDir::Files | QDir::Hidden);
    QCOMPARE(left.filter(QStringLiteral(".quillmere-partial-")), QStringList());
    QCOMPARE(left.size(), overwriting ? many : qsizetype(exportedBy.size()));
}

// A power cut, as a copy of a mounted ext4 image shows it: one taken while the export writes, and
// one right after its report. Mounted, each holds every name it has with the note's whole text,
// never a 0-byte or shorter file; the first holds at least the notes reported before it was taken,
// the second all of them.
void CommandLineTest::export_powerCutKeepsEveryNameWhole()
{
#ifdef Q_OS_LINUX
    if (::geteuid() != 0) {
        QSKIP("loop devices and mounts need root; run the tests as root to try a power cut");
    }
    QTemporaryDir work;
    QTemporaryDir source;
    constexpr int notes = 3000;
    writeNumberedNotes(source.path(), "note ", notes);
    const QString image = work.filePath(QStringLiteral("image"));
    if (QProcess::execute(QStringLiteral("truncate"), {QStringLiteral("-s"), QStringLiteral("96M"), image}) != 0
        || QProcess::execute(QStringLiteral("mkfs.ext4"), {QStringLiteral("-q"), QStringLiteral("-F"), image}) != 0) {
        QSKIP("mkfs.ext4 is missing (Debian package e2fsprogs)");
    }
    QProcess probe;
    probe.start(QStringLiteral("losetup"), {QStringLiteral("-f"), QStringLiteral("--show"), image});
    probe.waitForFinished(30000);
    const QByteArray loop = probe.readAllStandardOutput().trimmed();
    if (probe.exitCode() != 0 || loop.isEmpty()) {
        QSKIP(qPrintable(QStringLiteral("this system allows no loop device: ")
                         + QString::fromLocal8Bit(probe.readAllStandardError())));
    }
    QProcess::execute(QStringLiteral("losetup"), {QStringLiteral("-d"), QString::fromLatin1(loop)});

    // In a mount namespace of its own, so that no mount is seen outside or outlives the test.
    const QString script = QStringLiteral(R"sh(set -eu
work=$1 program=$2 source=$3
mkdir -p "$work/mnt" "$work/mid" "$work/end"
dev=$(losetup -f --show "$work/image")
mount "$dev" "$work/mnt"
: >"$work/lines"
"$program" --export --source "$source" --destination "$work/mnt/notes" >"$work/lines" 2>"$work/errors" &
pid=$!
while [ "$(wc -l <"$work/lines")" -lt 1000 ] && kill -0 $pid 2>/dev/null; do sleep 0.01; done
# The last notes follow the first thousand closely: on a busy machine the export may have ended
# before it can be stopped, and the copy then comes after its end.
kill -STOP $pid 2>/dev/null || true
wc -l <"$work/lines" >"$work/mid-count"
cp --sparse=always "$work/image" "$work/image-mid"
kill -CONT $pid 2>/dev/null || true
wait $pid
cp --sparse=always "$work/image" "$work/image-end"
umount "$work/mnt"
losetup -d "$dev"
for copy in mid end; do
    dev=$(losetup -f --show "$work/image-$copy")
    mount "$dev" "$work/mnt"
    if [ -d "$work/mnt/notes" ]; then cp -a "$work/mnt/notes/." "$work/$copy/"; fi
    umount "$work/mnt"
    losetup -d "$dev"
done
)sh");
    QProcess run;
    run.setProcessEnvironment(environmentWithoutDisplay());
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(QStringLiteral("unshare"),
              {QStringLiteral("--mount"), QStringLiteral("--propagation"), QStringLiteral("private"),
               QStringLiteral("sh"), QStringLiteral("-c"), script, QStringLiteral("sh"), work.path(),
               QStringLiteral(QUILLMERE_PROGRAM), source.path()});
    QVERIFY(run.waitForFinished(240000));
    QVERIFY2(run.exitCode() == 0, run.readAll().constData());
    QVERIFY2(readFile(work.filePath(QStringLiteral("errors")))
                 .endsWith("3000 exported, 0 skipped, 0 failed, 0 not reached\n"),
             readFile(work.filePath(QStringLiteral("errors"))).constData());

    const int reportedBeforeTheMiddle = readFile(work.filePath(QStringLiteral("mid-count"))).trimmed().toInt();
    QVERIFY(reportedBeforeTheMiddle >= 1000);
    for (const QString &copy : {QStringLiteral("mid"), QStringLiteral("end")}) {
        const QDir folder(work.filePath(copy));
        const QStringList names = folder.entryList(QDir::Files | QDir::Hidden);
        for (const QString &name : names) {
            const int i = name.mid(2, name.size() - 6).toInt();
            QVERIFY2(readFile(folder.filePath(name)) == numberedText("note ", i),
                     qPrintable(copy + QStringLiteral(": ") + name + QStringLiteral(" is not whole")));
        }
        QVERIFY2(names.size() >= (copy == QLatin1String("mid") ? reportedBeforeTheMiddle : notes),
                 qPrintable(copy + QStringLiteral(": ") + QString::number(names.size()) + QStringLiteral(" names")));
    }
#else
    QSKIP("loop devices and mount namespaces are a Linux test");
#endif
}

void CommandLineTest::german_messagesTranslatedOutputWordsKept_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("standardError");
    QTest::addColumn<QByteArrayList>("words");
    QTest::newRow("list") << QStringList{QStringLiteral("--list"), QStringLiteral("--source"), QStringLiteral("SOURCE")}
                          << 0 << QByteArray("2 aufgelistet, 1 unlesbar") << QByteArrayList{"ok", "unreadable"};
    QTest::newRow("export")
        << QStringList{QStringLiteral("--export"), QStringLiteral("--source"), QStringLiteral("SOURCE"),
                       QStringLiteral("--destination"), QStringLiteral("SOURCE/out")}
        << 1 << QByteArray("1 exportiert, 0 übersprungen, 1 fehlgeschlagen, 0 nicht erreicht")
        << QByteArrayList{"exported", "failed"};
    QTest::newRow("wrong use") << QStringList{QStringLiteral("--list"), QStringLiteral("--existing=skip")} << 2
                               << QByteArray("quillmere: --destination, --existing, --format, --front-matter, "
                                             "--notebook-folders und --skip-templates gehören nur zu --export\n"
                                             "Mehr dazu mit „quillmere --help“.")
                               << QByteArrayList();
    QTest::newRow("Qt's own message") << QStringList{QStringLiteral("--lst")} << 2
                                      << QByteArray("quillmere: Unbekannte Option 'lst'.") << QByteArrayList();
    QTest::newRow("missing source") << QStringList{QStringLiteral("--list"), QStringLiteral("--source=SOURCE/gone")}
                                    << 2 << QByteArray("der Quellordner SOURCE/gone existiert nicht")
                                    << QByteArrayList();
}

// Under a German locale every text for a person is German; the words and fields of the output,
// which scripts read, are not.
void CommandLineTest::german_messagesTranslatedOutputWordsKept()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, standardError);
    QFETCH(QByteArrayList, words);
    QTemporaryDir source;
    QVERIFY(writeFile(source.filePath(QStringLiteral("a.note")), tomboyNote("Äpfel", "rot")));
    QVERIFY(writeFile(source.filePath(QStringLiteral("b.note")), "<note><title>kaputt"));
    arguments.replaceInStrings(QStringLiteral("SOURCE"), source.path());
    standardError.replace("SOURCE", QFile::encodeName(source.path()));
    QProcessEnvironment german;
    german.insert(QStringLiteral("LANG"), QStringLiteral("de_DE.UTF-8"));
    german.insert(QStringLiteral("LC_ALL"), QStringLiteral("de_DE.UTF-8"));
    const Run run = quillmere(arguments, source.path(), german);
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY2(run.errors.contains(standardError), run.errors);
    QByteArrayList seen;
    for (const QByteArrayList &line : run.lines) {
        seen.append(line.value(0));
    }
    std::sort(seen.begin(), seen.end());
    QCOMPARE(seen, words);
}

void CommandLineTest::german_helpIsGerman()
{
    QProcessEnvironment german;
    german.insert(QStringLiteral("LANG"), QStringLiteral("de_DE.UTF-8"));
    german.insert(QStringLiteral("LC_ALL"), QStringLiteral("de_DE.UTF-8"));
    const Run run = quillmere({QStringLiteral("--help")}, QString(), german);
    QCOMPARE(run.exitCode, 0);
    QByteArray help;
    for (const QByteArrayList &line : run.lines) {
        help += line.join('\t') + '\n';
    }
    // Each as far as the help's column keeps it on one line.
    for (const char *expected :
         {"Exportiert Tomboy-Notizen als Text-, Markdown- oder HTML-Dateien.", "Listet die Notizen unterhalb",
          "Exportiert jede Notiz in den", "Zeigt Hilfe zu den", "Lässt die Vorlagennotizen beim Export"}) {
        QVERIFY2(help.contains(expected), help);
    }
    // The options themselves are not translated.
    QVERIFY(help.contains("--existing <skip|overwrite|abort>"));
    QVERIFY(help.contains("--format <text|markdown|obsidian|html>"));
}

void CommandLineTest::output_thatCannotBeWrittenFailsTheRun_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("stream"); // the file descriptor that cannot be written
    QTest::addColumn<QString>("into"); // "/dev/full", or "closed pipe" with what SIGPIPE does
    QTest::addColumn<int>("exitCode"); // -1: ended by a signal
    QTest::addColumn<QByteArray>("message");

    const QStringList list{QStringLiteral("--list"), QStringLiteral("--source"), QStringLiteral("%source")};
    const QStringList exporting{QStringLiteral("--export"), QStringLiteral("--source"), QStringLiteral("%source"),
                                QStringLiteral("--destination"), QStringLiteral("%destination")};
    const QByteArray full = "quillmere: write error: No space left on device\n";
    QTest::newRow("--list > /dev/full") << list << 1 << "/dev/full" << 1 << full;
    QTest::newRow("--export > /dev/full") << exporting << 1 << "/dev/full" << 1 << full;
    QTest::newRow("--version > /dev/full") << QStringList{QStringLiteral("--version")} << 1 << "/dev/full" << 1 << full;
    QTest::newRow("--help > /dev/full") << QStringList{QStringLiteral("--help")} << 1 << "/dev/full" << 1 << full;
    // Its own message cannot be read there: it goes to the system log.
    QTest::newRow("--list 2> /dev/full") << list << 2 << "/dev/full" << 1 << QByteArray();
    QTest::newRow("--export 2> /dev/full") << exporting << 2 << "/dev/full" << 1 << QByteArray();
    QTest::newRow("--list into a closed pipe") << list << 1 << "closed pipe, SIGPIPE" << -1 << QByteArray();
    QTest::newRow("--list into a closed pipe, SIGPIPE ignored")
        << list << 1 << "closed pipe, SIGPIPE ignored" << 1 << QByteArray("quillmere: write error: Broken pipe\n");
}

// As coreutils do: a listing or a report that did not reach its reader is no success, whatever
// the notes did. The export itself is done all the same.
void CommandLineTest::output_thatCannotBeWrittenFailsTheRun()
{
#ifdef Q_OS_LINUX
    QFETCH(QStringList, arguments);
    QFETCH(int, stream);
    QFETCH(QString, into);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, message);
    if (!QFileInfo::exists(QStringLiteral("/dev/full"))) {
        QSKIP("this system has no /dev/full");
    }
    QTemporaryDir source;
    QTemporaryDir destination;
    writeNote(source.filePath(QStringLiteral("a.note")), "A", "text of A");
    // Unreadable, so that the log writes to standard error before the summary does.
    QVERIFY(writeFile(source.filePath(QStringLiteral("broken.note")), "<note><title>cut"));
    arguments.replaceInStrings(QStringLiteral("%source"), source.path());
    arguments.replaceInStrings(QStringLiteral("%destination"), destination.path());

    const bool pipe = into.startsWith(QStringLiteral("closed pipe"));
    const bool ignorePipeSignal = into.endsWith(QStringLiteral("ignored"));
    const Run run = quillmere(arguments, {}, {}, [stream, pipe, ignorePipeSignal] {
        int fd = -1;
        if (pipe) {
            int ends[2];
            if (::pipe(ends) != 0) {
                ::_exit(99);
            }
            ::close(ends[0]);
            fd = ends[1];
        } else {
            fd = ::open("/dev/full", O_WRONLY);
        }
        if (fd < 0 || ::dup2(fd, stream) < 0) {
            ::_exit(99);
        }
        ::signal(SIGPIPE, ignorePipeSignal ? SIG_IGN : SIG_DFL);
    });
    QCOMPARE(run.exitCode, exitCode);
    if (stream == 1) {
        QVERIFY(run.lines.isEmpty());
        QVERIFY2(message.isEmpty() ? !run.errors.contains("write error") : run.errors.endsWith(message), run.errors);
    }
    if (arguments.contains(QStringLiteral("--export"))) {
        QCOMPARE(readFile(destination.filePath(QStringLiteral("A.txt"))), QByteArray("text of A"));
    }
#else
    QSKIP("/dev/full and the child's own descriptors are a Linux test");
#endif
}

void CommandLineTest::folders_noneMadeButTheDestination_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::newRow("--version") << QStringList{QStringLiteral("--version")} << 0;
    QTest::newRow("--help") << QStringList{QStringLiteral("--help")} << 0;
    QTest::newRow("--list --source X")
        << QStringList{QStringLiteral("--list"), QStringLiteral("--source"), QStringLiteral("%source")} << 0;
    // The default source, the Documents folder, is not there: said so, and not made.
    QTest::newRow("--list") << QStringList{QStringLiteral("--list")} << 2;
    QTest::newRow("--export --source X --destination Y")
        << QStringList{QStringLiteral("--export"), QStringLiteral("--source"), QStringLiteral("%source"),
                       QStringLiteral("--destination"), QStringLiteral("%destination")}
        << 0;
    QTest::newRow("a wrong option") << QStringList{QStringLiteral("--lst")} << 2;
}

// A run in a new home makes no folder there (no Documents, no settings), nor anywhere else but
// the destination it exports to.
void CommandLineTest::folders_noneMadeButTheDestination()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QTemporaryDir home;
    QTemporaryDir source;
    QTemporaryDir parent;
    writeNote(source.filePath(QStringLiteral("a.note")), "A");
    const QString destination = parent.filePath(QStringLiteral("made"));
    arguments.replaceInStrings(QStringLiteral("%source"), source.path());
    arguments.replaceInStrings(QStringLiteral("%destination"), destination);

    const Run run = quillmere(arguments, home.path());
    QCOMPARE(run.exitCode, exitCode);
    const auto everything = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
    QCOMPARE(QDir(home.path()).entryList(everything), QStringList());
    QCOMPARE(QDir(source.path()).entryList(everything), QStringList{QStringLiteral("a.note")});
    const bool exporting = arguments.contains(QStringLiteral("--export"));
    QCOMPARE(QDir(parent.path()).entryList(everything),
             exporting ? QStringList{QStringLiteral("made")} : QStringList());
    if (exporting) {
        QCOMPARE(QDir(destination).entryList(everything), QStringList{QStringLiteral("A.txt")});
    }
}

void CommandLineTest::log_namesAbsolutePaths_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("destination");
    QTest::newRow("names in the working folder") << "notes"
                                                 << "out";
    QTest::newRow("with dots and slashes") << "./notes/"
                                           << ".//out/.";
    QTest::newRow("through another folder") << "out/../notes"
                                            << "notes/../out";
    QTest::newRow("through a link") << "link"
                                    << "link/../out";
}

// The log names every file by its absolute path, whatever the working folder of the script that
// named the folders was: the line may be read in the system log, far from that folder.
void CommandLineTest::log_namesAbsolutePaths()
{
    QFETCH(QString, source);
    QFETCH(QString, destination);
    QTemporaryDir working;
    const QString root = QFileInfo(working.path()).canonicalFilePath();
    QVERIFY(writeFile(working.filePath(QStringLiteral("notes/broken.note")), "<note><title>cut"));
    writeNote(working.filePath(QStringLiteral("notes/a.note")), "A");
    // A folder in the way of A.txt, so that its write fails and is logged.
    QVERIFY(QDir().mkpath(working.filePath(QStringLiteral("out/A.txt"))));
    QVERIFY(QFile::link(working.filePath(QStringLiteral("notes")), working.filePath(QStringLiteral("link"))));

    const QByteArray folder = QFile::encodeName(working.path());
    const Run run = quillmere({QStringLiteral("--export"), QStringLiteral("--existing=overwrite"),
                               QStringLiteral("--source"), source, QStringLiteral("--destination"), destination},
                              {}, {}, [folder] {
                                  if (::chdir(folder.constData()) != 0) {
                                      ::_exit(99);
                                  }
                              });
    QCOMPARE(run.exitCode, 1);
    const QByteArrayList log = run.errors.split('\n');
    const QByteArray unreadable = "(ERROR) Item: " + QFile::encodeName(root) + "/notes/broken.note - ";
    const QByteArray unwritten = "Error - could not write \"" + QFile::encodeName(root) + "/out/A.txt\" - ";
    QVERIFY2(std::any_of(log.cbegin(), log.cend(), [&](const QByteArray &line) { return line.startsWith(unreadable); }),
             run.errors);
    QVERIFY2(std::any_of(log.cbegin(), log.cend(), [&](const QByteArray &line) { return line.startsWith(unwritten); }),
             run.errors);
}

void CommandLineTest::titles_escapedInEveryLineAndCutInTheLog_data()
{
    QTest::addColumn<QByteArray>("title"); // as the note file holds it, XML-escaped
    QTest::addColumn<QByteArray>("listed"); // the title field of --list and --export, as written
    QTest::addColumn<QByteArray>("logged"); // the title in the log line

    QTest::newRow("right-to-left override")
        << QByteArray("gpj.\u202Etxt") << QByteArray("gpj.\\u202etxt") << QByteArray("gpj.\\u202etxt");
    QTest::newRow("isolate and line separator")
        << QByteArray("a&#x2067;b&#x2028;c") << QByteArray("a\\u2067b\\u2028c") << QByteArray("a\\u2067b\\u2028c");
    const QByteArray huge = QByteArray("\u202E") + QByteArray(10 << 20, 'x');
    QTest::newRow("10 MiB") << huge << QByteArray("\\u202e") + QByteArray(10 << 20, 'x')
                            << QByteArray("\\u202e") + QByteArray(199, 'x') + "\u2026";
}

// A title with the characters that reorder what a terminal shows is written escaped everywhere;
// the log quotes only its start, so that a note's title of megabytes makes no line of megabytes.
void CommandLineTest::titles_escapedInEveryLineAndCutInTheLog()
{
    QFETCH(QByteArray, title);
    QFETCH(QByteArray, listed);
    QFETCH(QByteArray, logged);
    QTemporaryDir source;
    QTemporaryDir destination;
    // Without a text, so that the note is unreadable and logged with its title.
    QVERIFY(writeFile(source.filePath(QStringLiteral("n.note")), "<note><title>" + title + "</title></note>"));
    const QByteArray logLine = "(ERROR) Item: " + QFile::encodeName(QFileInfo(source.path()).canonicalFilePath())
                             + "/n.note - could not get title or rawNote correctly (\"" + logged
                             + "\"/\"(ERROR)\")- ignored\n";

    for (const QString &mode : {QStringLiteral("--list"), QStringLiteral("--export")}) {
        QStringList arguments{mode, QStringLiteral("--source"), source.path()};
        if (mode == QStringLiteral("--export")) {
            arguments << QStringLiteral("--destination") << destination.path();
        }
        const Run run = quillmere(arguments);
        QVERIFY2(run.output.split('\t').value(1) == listed, qPrintable(mode));
        QVERIFY2(run.errors.startsWith(logLine), run.errors.left(1000));
        QVERIFY2(run.errors.size() < 2000, qPrintable(mode));
    }
}

QTEST_GUILESS_MAIN(CommandLineTest)
#include "tst_cli.moc"
