// SPDX-License-Identifier: MIT
#include "notesupport.h"

#include "QMLog.h"
#include "QMNoteLoader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Runs as the application object is made, before any test: settings go below test mode's
// config folder (in CTest's own HOME, too), whatever a Qt class may have read before.
void isolateSettings()
{
    // Test mode has to come first: the config location asked for in the next statement then lies
    // in the test folder instead of the user's own.
    QStandardPaths::setTestModeEnabled(true);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                       QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
    forgetRememberedFolders();
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(isolateSettings)

void forgetRememberedFolders()
{
    // Drops all the keys stored there, not only those of folders.
    QSettings().clear();
}

// Takes the place of a sink set before, and the destructor restores the default rather than that
// earlier sink, so captures do not nest. The sink holds `this`, so the object must stay where it
// is for as long as it lives.
LogCapture::LogCapture()
{
    QMLog::setSink([this](const QString &message) { lines.append(message); });
}

LogCapture::~LogCapture()
{
    QMLog::setSink({});
}

// Replaces a platform set outside, so that a child that makes windows needs no display.
QProcessEnvironment childEnvironment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return environment;
}

namespace {

// Runs `arguments` (the program, then its arguments) in the tests' environment; its output
// when it failed. Forked and started from here rather than by QProcess, whose child shares this
// process's memory until it starts the program: under ThreadSanitizer what that child does
// leaves this thread unchecked for the rest of the test program, and the order it gives other
// threads unseen.
std::optional<QString> runChild(const QStringList &arguments)
{
    // The strings and lists are built before fork(): in the child of a process with several
    // threads another thread may have held the allocator's lock, so the child only redirects its
    // output and starts the program.
    std::vector<QByteArray> argumentBytes;
    for (const QString &argument : arguments) {
        argumentBytes.push_back(QFile::encodeName(argument));
    }
    std::vector<QByteArray> environmentBytes;
    for (const QString &variable : childEnvironment().toStringList()) {
        environmentBytes.push_back(variable.toLocal8Bit());
    }
    // The pointers lead into the byte arrays, which must stay alive and unchanged until the
    // program is started; the closing nullptr is where exec stops reading the list.
    const auto pointers = [](std::vector<QByteArray> &strings) {
        std::vector<char *> list;
        for (QByteArray &string : strings) {
            list.push_back(string.data());
        }
        list.push_back(nullptr);
        return list;
    };
    const std::vector<char *> argv = pointers(argumentBytes);
    const std::vector<char *> envp = pointers(environmentBytes);
    int output[2];
    // dup2() makes copies without the close-on-exec flag, so the started program holds the pipe
    // only as its standard output and error.
    if (::pipe2(output, O_CLOEXEC) != 0) {
        return QStringLiteral("no pipe for the output of %1").arg(arguments.first());
    }
    // When fork() fails, the -1 passes through the steps below: with the write end closed, reading
    // ends at once, and the test of `child` reports the failure.
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(output[1], STDOUT_FILENO);
        ::dup2(output[1], STDERR_FILENO);
        ::execvpe(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(output[1]);
    QByteArray said;
    char piece[4096];
    // Read to the end before waiting, since a child that fills the pipe would block for good if
    // waitpid() came first. The write end must be closed here by now, or read() would never return
    // 0.
    for (ssize_t count; (count = ::read(output[0], piece, sizeof piece)) != 0;) {
        if (count > 0) {
            said.append(piece, count);
        } else if (errno != EINTR) {
            break;
        }
    }
    ::close(output[0]);
    int status = 0;
    // `status` means something only after waitpid() has filled it, hence the order. A child ended
    // by a signal fails WIFEXITED, and one whose program could not be started has exited with 127;
    // both count as failures.
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return QString::fromLocal8Bit(said) + QStringLiteral("(%1 failed)").arg(arguments.first());
    }
    return std::nullopt;
}

// Runs `program` with `arguments`, then this program's `function`; its output when it fails.
std::optional<QString> runThisProgramUnder(const QString &program, const QStringList &arguments,
                                           const QString &function)
{
    // A Qt test program given the name of a test function runs that function alone.
    return runChild(QStringList{program} + arguments + QStringList{QCoreApplication::applicationFilePath(), function});
}

} // namespace

// Changing the user takes privileges: where they are lacking, or setpriv is not installed, the
// answer is a failure's text and not nullopt.
std::optional<QString> runAsNobody(const QString &function)
{
    return runThisProgramUnder(QStringLiteral("setpriv"),
                               {QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"),
                                QStringLiteral("--clear-groups")},
                               function);
}

// A trial run of `true` in the same kind of namespace sets `allowed`, which tells a system that
// forbids this from a function that fails. runChild() answers nullopt on success, hence the
// negation; nullopt with `allowed` false means that `function` was not run.
std::optional<QString> runInOwnMountNamespace(const QString &function, bool *allowed)
{
    const QStringList unshare{QStringLiteral("--user"), QStringLiteral("--map-root-user"), QStringLiteral("--mount")};
    *allowed = !runChild(QStringList{QStringLiteral("unshare")} + unshare + QStringList{QStringLiteral("true")});
    if (!*allowed) {
        return std::nullopt;
    }
    return runThisProgramUnder(QStringLiteral("unshare"), unshare, function);
}

// Makes missing folders on the way and replaces a file that is there. flush() counts in the answer
// because QFile buffers what it writes, and a full disk may show only then.
bool writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size() && file.flush();
}

#ifdef Q_OS_UNIX
qsizetype openDescriptorCount()
{
    // QDir::System keeps the entries that lead to pipes and sockets. The listing opens a
    // descriptor of its own, so the number is for comparing two calls rather than an exact count.
    return QDir(QStringLiteral("/dev/fd")).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).size();
}

// Takes the path as bytes, so that a name that is not UTF-8 can be written. Unlike writeFile() it
// makes no folders, and O_EXCL turns a file already there into a failure.
bool writeRawFile(const QByteArray &path, const QByteArray &content)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    QFile file;
    return fd >= 0 && file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)
        && file.write(content) == content.size() && file.flush();
}
#endif

// In nanoseconds since the epoch, or -1 when the file cannot be queried. stat() follows links, so
// a link gives its target's time.
qint64 modificationTime(const QString &path)
{
    struct stat status
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &status) != 0) {
        return -1;
    }
    return qint64(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec;
}

bool setModificationTime(const QString &path, qint64 nanoseconds)
{
    // The access time is left as it is. 1'500'000'000 splits into 1 second and 500'000'000
    // nanoseconds; `nanoseconds` should not be negative, as the remainder would be too, and
    // utimensat() refuses that.
    const struct timespec times[2]
        = {{0, UTIME_OMIT}, {time_t(nanoseconds / 1'000'000'000), long(nanoseconds % 1'000'000'000)}};
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
}

// The pieces go in unescaped: an ampersand in `title` has to come as an entity, `content` may hold
// markup, and `extra` takes whole elements that follow the text.
QByteArray noteFile(const QByteArray &title, const QByteArray &content, const QByteArray &extra)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<note version=\"0.3\" "
           "xmlns:link=\"http://beatniksoftware.com/tomboy/link\" "
           "xmlns:size=\"http://beatniksoftware.com/tomboy/size\" xmlns=\"http://beatniksoftware.com/tomboy\">\n"
           "  <title>"
         + title + "</title>\n  <text xml:space=\"preserve\"><note-content version=\"0.1\">" + content
         + "</note-content></text>\n" + extra + "</note>\n";
}

QString sharedFixtures()
{
    return QDir(QStringLiteral(QUILLMERE_SOURCE_DIR "/../shared/fixtures/real-notes")).absolutePath();
}

// For a test's data function, one row per note in the order of the names. False when the folder is
// missing or holds no notes, so that the caller can notice a test without rows.
bool addRealNoteRows()
{
    QTest::addColumn<QString>("path");
    const QDir folder(sharedFixtures());
    const QStringList names = folder.entryList({QStringLiteral("*.note")}, QDir::Files, QDir::Name);
    for (const QString &name : names) {
        QTest::newRow(qPrintable(name)) << folder.filePath(name);
    }
    return !names.isEmpty();
}

// A file that cannot be opened and one without a title or a text both give nullopt, so a caller
// can use the two without testing them again.
std::optional<QMNoteFileParser::Content> readRealNote(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    QMNoteFileParser::Content parsed = QMNoteFileParser::parse(file.readAll(), QMNoteFileParser::Markup::Kept);
    if (!parsed.title || !parsed.text) {
        return std::nullopt;
    }
    return parsed;
}

QByteArray tomboyNote(const QByteArray &title, const QByteArray &text, const QByteArray &lastChange,
                      const QByteArray &notebook)
{
    // "Work" gives the one tag system:notebook:Work; with an empty notebook the whole tags element
    // is left out.
    const QByteArray tags
        = notebook.isEmpty() ? QByteArray() : "  <tags><tag>system:notebook:" + notebook + "</tag></tags>\n";
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
           "<note version=\"0.3\" xmlns:link=\"http://beatniksoftware.com/tomboy/link\" "
           "xmlns=\"http://beatniksoftware.com/tomboy\">\n"
           "  <title>"
         + title
         + "</title>\n"
           "  <text xml:space=\"preserve\"><note-content version=\"0.1\">"
         + text
         + "</note-content></text>\n"
           "  <last-change-date>"
         + lastChange + "</last-change-date>\n" + tags + "</note>\n";
}

SourceFolderTest::SourceFolderTest() = default;
SourceFolderTest::~SourceFolderTest() = default;

// Qt Test calls init() before and cleanup() after each test function, so each starts with an empty
// folder of its own.
void SourceFolderTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void SourceFolderTest::cleanup()
{
    m_dir.reset();
}

QMNote SourceFolderTest::readNote(const QByteArray &relativePath) const
{
    return QMNote::noteFromReading(relativePath, QMNoteFileReader::read(m_dir->path(), relativePath,
                                                                        QMNoteFileReader::Text::KeptWithMarkup));
}

// Overwrites an earlier file of the same name. A failed write ends the program, as the note
// returned could not tell of it.
QMNote SourceFolderTest::read(const QByteArray &content, const QString &name)
{
    if (!writeFile(m_dir->filePath(name), content)) {
        qFatal("could not write the fixture");
    }
    return readNote(QFile::encodeName(name));
}

// Takes away the folder itself too, while m_dir still names it; whether rm succeeded is not looked
// at.
void SourceFolderTest::removeFixturesWithRm()
{
    runChild({QStringLiteral("rm"), QStringLiteral("-rf"), m_dir->path()});
}

// An empty `folder` stands for the test's own. The notes come in the order the loader hands them
// over, as the index it passes is ignored.
std::vector<QMNote> SourceFolderTest::scan(const QString &folder) const
{
    std::vector<QMNote> notes;
    QMNoteLoader(QMNoteFileReader::Text::KeptWithMarkup)
        .load(
            folder.isEmpty() ? m_dir->path() : folder,
            [&](qsizetype, const QByteArray &relativePath, QMNoteFileReader::Note &&read) {
                notes.push_back(QMNote::noteFromReading(relativePath, std::move(read)));
            },
            [](qsizetype) {});
    return notes;
}

// "mixed" sets good, broken and empty notes beside things that are no notes, "large first" sets
// one note of 8 MiB beside 200 small ones, and any other `kind` spreads 2000 notes over the root
// and four folders.
bool writeNoteTree(const QString &root, const QString &kind)
{
    bool written = true;
    const auto note = [&](const QString &path, const QByteArray &content) {
        // `written` stands last, so that the file is written even after an earlier failure, which
        // still makes the answer false.
        written = writeFile(root + QLatin1Char('/') + path, content) && written;
    };
    if (kind == QStringLiteral("mixed")) {
        note(QStringLiteral("a.note"), tomboyNote("A", "a"));
        note(QStringLiteral("broken.note"), "<note><title>x</note>");
        note(QStringLiteral("empty.note"), QByteArray());
        note(QStringLiteral("sub/c.note"), tomboyNote("C", "c &amp; more"));
        // Longer than the 16384 bytes that QMFileContents::read() makes room for at first.
        note(QStringLiteral("sub/deeper/d.note"), tomboyNote("D", QByteArray(70000, 'd')));
        note(QStringLiteral("sub/deeper/no-text.note"), "<note><title>only a title</title></note>");
        // Its log line quotes the start of its text.
        note(QStringLiteral("sub/no-title.note"), "<note><text>" + QByteArray("é").repeated(300) + "</text></note>");
        note(QStringLiteral("other/e.note"), tomboyNote("E", "e", "2020-01-02T03:04:05Z", "Work"));
        // A folder, a pipe that nothing writes to and a link to a device without end, each under a
        // note's name: a reader going by the name alone would fail, wait or never finish.
        written = QDir(root).mkpath(QStringLiteral("folder.note")) && written;
#ifdef Q_OS_UNIX
        written
            = ::mkfifo(QFile::encodeName(root + QStringLiteral("/sub/pipe.note")).constData(), 0600) == 0 && written;
        written = QFile::link(QStringLiteral("/dev/zero"), root + QStringLiteral("/zero.note")) && written;
#endif
    } else if (kind == QStringLiteral("large first")) {
        note(QStringLiteral("large.note"), tomboyNote("Large", QByteArray(8 << 20, 'x')));
        for (int i = 0; i < 200; ++i) {
            // Every ninth from 0 to 198 is cut short, 23 of the 200.
            note(QStringLiteral("small-%1.note").arg(i),
                 i % 9 == 0 ? "<note>" : tomboyNote("S" + QByteArray::number(i), "s"));
        }
    } else {
        for (int i = 0; i < 2000; ++i) {
            const QString folder = i % 5 == 0 ? QString() : QStringLiteral("f%1/").arg(i % 5);
            // Each property repeats at its own interval, so they mix differently from note to note
            // but alike in each run. n7 lands in f2 and is cut short; n9 lands in f4 with 9 bytes
            // of text, the date 2012-05-19 and "Notebook 1". The days run from 10 to 28, two
            // digits throughout.
            note(folder + QStringLiteral("n%1.note").arg(i),
                 i % 7 == 0 ? "<note><title>cut"
                            : tomboyNote("N" + QByteArray::number(i), QByteArray(i % 300, 'n'),
                                         "2012-05-" + QByteArray::number(10 + i % 19) + "T10:00:00Z",
                                         i % 3 == 0 ? "Notebook " + QByteArray::number(i % 4) : QByteArray()));
        }
    }
    return written;
}
