// SPDX-License-Identifier: MIT
// The export run and the file-exists dialog, answered from a timer as a user would.
#include "QMAppDelegate.h"
#include "QMExportNames.h"
#include "QMFileExistsAlertController.h"
#include "QMFilesAhead.h"
#include "QMMainWindow.h"
#include "QMNote.h"
#include "QMNoteFileWriter.h"
#include "testsupport.h"

#include <QAccessible>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

#include <functional>
#include <thread>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Statuses = QList<QMNoteStatus>;

// Takes the place of the desktop's file manager for file URLs.
class FileManager : public QObject
{
    Q_OBJECT

public:
    // URL handlers belong to the whole process, so one of these should exist only around the click
    // it watches. The slot is found by its name, "open", which therefore has to stay a slot with
    // one QUrl parameter.
    FileManager() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }
    // Without this, QDesktopServices would keep the handler of an object that is gone, and later
    // file URLs would not reach the desktop either.
    ~FileManager() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }

    // The URLs in the order they were opened; comparing the whole list also shows a folder opened
    // twice.
    QList<QUrl> opened;

public slots:
    void open(const QUrl &url) { opened.append(url); }
};

// A list of names from plain literals; the build allows no implicit conversion to QString.
QStringList strings(std::initializer_list<const char *> items)
{
    // The literals are read as UTF-8, so titles and names with characters beyond ASCII can be
    // written directly in the tables. A zero character would end a literal early, which is why the
    // row on zero characters builds its titles from QChar(0).
    QStringList list;
    for (const char *item : items) {
        list.append(QString::fromUtf8(item));
    }
    return list;
}

// Makes a note as it is after the user ticked it. The tick and the status are set separately, and
// both matter: the tick picks the note for the run, and notes a run never reaches are expected to
// keep the Selected status.
QMNote tickedNote(const QString &title, const QByteArray &text)
{
    QMNote note;
    note.setTitle(title);
    note.setNote(text);
    note.setChecked(true);
    note.setStatus(QMNoteStatusSelected);
    return note;
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // The marker keeps a missing file apart from an empty one. If this returned an empty array on
    // failure, the "empty text" row would pass without any file having been written.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

QByteArray oldContent(const QString &name)
{
    // The content carries the file's own name, so a comparison shows not only that an old file
    // survived but that it is the one that was at that name.
    return "old:" + name.toUtf8();
}

QByteArray noteText(int i)
{
    // The number makes each note's text unique, so a file with the text of another note is
    // noticed. The bytes after it are UTF-8 for a dash, "ü" and "ß", which a conversion through a
    // narrower encoding would change.
    return "Text " + QByteArray::number(i) + " \xE2\x80\x94 gr\xC3\xBC\xC3\x9F\n";
}

QStringList entries(const QString &folder)
{
    // Hidden and System are needed for the tests on leftovers: the writer's temporary files begin
    // with a dot, and named pipes and dangling links are listed only with System. Without them a
    // stray entry would go unseen.
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    // Sorted by code unit, not by language rules: "A 1.txt" comes before "A.txt" because a space
    // sorts before a dot, and capitals come before small letters. Expected lists are written in
    // this order.
    names.sort();
    return names;
}

// What the export report says for these outcomes.
QString report(const char *how, const Statuses &statuses)
{
    // Only three outcomes are counted directly; the rest is "not reached", which takes in Aborted
    // as well as Selected. For success, aborted, selected, selected the text reads 1 written, 0
    // skipped, 0 failed, 3 not reached.
    const auto written = statuses.count(QMNoteStatusSuccess);
    const auto skipped = statuses.count(QMNoteStatusSkipped);
    const auto failed = statuses.count(QMNoteStatusFailed);
    // A run that finished with failures says so.
    const bool withFailures = failed > 0 && QLatin1String(how) == QLatin1String("finished");
    return QStringLiteral("Export %1: %2 written, %3 skipped, %4 failed, %5 not reached.")
        .arg(withFailures ? QStringLiteral("finished with failures") : QLatin1String(how))
        .arg(written)
        .arg(skipped)
        .arg(failed)
        .arg(statuses.size() - written - skipped - failed);
}

// The entry itself, not what a link at it points to.
struct stat entryStatus(const QString &path)
{
    // The empty braces zero the structure. When lstat fails, the mode is zero as well, so a
    // missing entry counts as no regular file, no folder, and has permissions 0, without a
    // separate error value. The word struct is needed because a function of the same name hides
    // the type.
    struct stat status
    {
    };
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0) {
        status.st_mode = 0;
    }
    return status;
}

mode_t permissions(const QString &path)
{
    // Keeps the nine permission bits and drops the file type and the set-id and sticky bits, so
    // the result compares directly with values such as 0640.
    return entryStatus(path).st_mode & 0777;
}

bool isRegularFile(const QString &path)
{
    return S_ISREG(entryStatus(path).st_mode);
}

bool makeLink(const QString &target, const QString &path)
{
    // The target is stored as given and is not checked. A relative one such as
    // "../outside/file.txt" counts from the folder the link lies in, and a target that does not
    // exist gives a dangling link.
    return ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(path).constData()) == 0;
}

// Set in the child process that runs the full-disk test in a mount namespace of its own.
const char *const insideMountNamespace = "QUILLMERE_TEST_IN_MOUNT_NAMESPACE";

// Set in the child process of the crash test: the folder its writer works in.
const char *const crashChildFolder = "QUILLMERE_TEST_WRITER_FOLDER";
// An array rather than a pointer, so that sizeof gives its length at compile time; the signal
// handler writes sizeof minus one bytes, leaving out the closing zero. The parent looks for
// exactly this text in the child's output.
constexpr char halfwayMark[] = "halfway through the write\n";

// Set in the child process that holds a replacement's temporary file as a running export does:
// the folder it writes in.
const char *const holdingChildFolder = "QUILLMERE_TEST_HOLDING_FOLDER";
// Has its own text, so that each parent waits for the state it needs: here a replacement that is
// complete but not yet under its final name.
constexpr char holdingMark[] = "holding a temporary file\n";

// Never returns. A return would let the interrupted write go on to fail, and the child would run
// past the point at which the parent wants to kill it. The mark goes out by write, since buffered
// output may not be used in a signal handler.
void atTheFileSizeLimit(int)
{
    // Only calls that are safe in a signal handler: tell the parent, then wait for its kill.
    [[maybe_unused]] const ssize_t told = ::write(STDOUT_FILENO, halfwayMark, sizeof(halfwayMark) - 1);
    for (;;) {
        ::pause();
    }
}

// Runs `program` to its end; its output, or nothing when it failed or is missing.
std::optional<QString> runTool(const QString &program, const QStringList &arguments)
{
    // Standard error is merged into the output. A program that cannot be started also makes
    // waitForFinished return false, so a missing tool and a failing one give the same empty
    // result, and callers can simply try the next tool.
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        return std::nullopt;
    }
    return QString::fromLocal8Bit(process.readAll());
}

// A small FAT file system on a loop device, mounted at a folder for one test: names that differ
// only in case are one name there, and some characters are refused. The kernel's vfat where it
// has one, else exFAT through FUSE.
class FoldingFileSystem
{
public:
    // Tries one way after the other and leaves either m_mounted set or a reason in `failure`;
    // nothing is thrown. A caller asks isMounted() before it uses the folder and otherwise skips
    // its test.
    explicit FoldingFileSystem(const QString &folder)
        : m_folder(folder)
    {
        if (::geteuid() != 0) {
            failure = QStringLiteral("loop devices need root");
            return;
        }
        const QString image = m_images.filePath(QStringLiteral("fat.img"));
        QFile file(image);
        // 16 << 20 is 16 MiB. The resize only sets the length, so the image takes hardly any real
        // space before it is formatted. An invalid temporary folder is caught here too, since no
        // path in it could be used.
        if (!m_images.isValid() || !file.open(QIODevice::WriteOnly) || !file.resize(16 << 20)) {
            failure = QStringLiteral("no room for an image");
            return;
        }
        file.close();
        QDir().mkpath(folder);
        // The second tool runs only if the first succeeded. With "-o loop", mount sets up the loop
        // device itself and umount releases it, so m_device stays empty on this path and the
        // destructor has no device to detach.
        if (runTool(QStringLiteral("mkfs.vfat"), {image})
            && runTool(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("vfat"), QStringLiteral("-o"),
                                                 QStringLiteral("loop"), image, folder})) {
            m_mounted = true;
            return;
        }
        // The FUSE program needs a device to mount, so one is attached by hand. If vfat formatted
        // the image but could not mount it, the image is simply formatted again as exFAT.
        const std::optional<QString> device
            = runTool(QStringLiteral("losetup"), {QStringLiteral("-f"), QStringLiteral("--show"), image});
        if (!device) {
            failure = QStringLiteral("no free loop device");
            return;
        }
        // losetup prints the device's path with a line end, which must not become part of the
        // argument. It is stored before the next two tools run, so the destructor detaches the
        // device even if they fail.
        m_device = device->trimmed();
        if (runTool(QStringLiteral("mkfs.exfat"), {m_device})
            && runTool(QStringLiteral("mount.exfat-fuse"), {m_device, folder})) {
            m_mounted = true;
            return;
        }
        failure = QStringLiteral("neither vfat nor exFAT through FUSE can be mounted here "
                                 "(dosfstools, exfatprogs and exfat-fuse are in scripts/setup)");
    }

    // Undoes the constructor in reverse: first the mount, then the device beneath it, then the
    // mount point. The image goes last, as m_images is destroyed after this body. rmdir removes
    // only an empty folder, so files still visible after a failed umount are not deleted.
    ~FoldingFileSystem()
    {
        if (m_mounted) {
            QProcess::execute(QStringLiteral("umount"), {m_folder});
        }
        if (!m_device.isEmpty()) {
            QProcess::execute(QStringLiteral("losetup"), {QStringLiteral("-d"), m_device});
        }
        QDir().rmdir(m_folder);
    }
    Q_DISABLE_COPY_MOVE(FoldingFileSystem)

    bool isMounted() const { return m_mounted; }
    // Why none is mounted.
    QString failure;

private:
    QString m_folder;
    // Holds the image file, outside the folder under test, so the image never shows among the
    // entries a test lists.
    QTemporaryDir m_images;
    // Set only when losetup attached a device by hand; empty means there is nothing to detach.
    QString m_device;
    bool m_mounted = false;
};

} // namespace

using namespace std::chrono_literals;

// Two kinds of tests share this fixture. Most set notes on m_delegate and call runExport(), which
// works through an export directly. The exportAction tests drop that delegate and use the one of a
// real QMMainWindow. Both write below m_destination, and cleanup() checks after each test that
// nothing landed beside it.
class TestExport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    // These two first: they see the process before its first question.
    void firstRun_withoutExistingFiles_createsNoDialog();
    void dialog_firstQuestionShowsFieldsSetBeforeTheWindowLoaded();

    void dialog_answers_data();
    void dialog_answers();
    void dialog_fileInRootFolderShowsSlashAsFolder();
    void dialog_staysOnScreenBetweenAnswersForThisFile();

    void export_outcomes_data();
    void export_outcomes();
    void export_writesExactlyTheNoteBytes_data();
    void export_writesExactlyTheNoteBytes();
    void export_secondRunStartsFresh();
    void export_manyNotesOfOneTitleAllGetNames();
    void export_counterNamesOfLongTitlesFit_data();
    void export_counterNamesOfLongTitlesFit();
    void export_unreadableNotesBesideGoodOnes();
    void export_unreadableNoteLeavesAnEarlierExportAlone();
    void export_failedWrite_data();
    void export_failedWrite();
    void export_missingDestination_yesCreatesItWithParentsAndWrites();
    void export_fullDisk_data();
    void export_fullDisk();
    void export_caseInsensitiveDestination_data();
    void export_caseInsensitiveDestination();
    void export_ownFileUnderAnotherNameIsAUsedName();
    void export_entryThatCameAtANewNameIsLeftAlone_data();
    void export_entryThatCameAtANewNameIsLeftAlone();
    void export_refusedCharacters_data();
    void export_refusedCharacters();
    void export_unusualTargets_data();
    void export_unusualTargets();
    void writer_killedHalfwayThroughAReplace_leavesTheOldFile();
    void writer_replacementOfTheSameBytesKeepsTheFile_data();
    void writer_replacementOfTheSameBytesKeepsTheFile();
    void writer_cleanUpRemovesOnlyLeftovers_data();
    void writer_cleanUpRemovesOnlyLeftovers();
    void export_questionWaitsForTheNotesBeforeIt();

    void exportAction_throughTheWindow();
    void exportAction_markdownWithItsOptions();
    void exportAction_html();
    void exportAction_htmlIndexThatExistsIsAskedAbout();
    void exportAction_keepsTheNotesDatesWhenAsked_data();
    void exportAction_keepsTheNotesDatesWhenAsked();
    void exportAction_reportOfUnwrittenNotesWarns_data();
    void exportAction_reportOfUnwrittenNotesWarns();

    void names_targetPathIsDirectlyInTheFolder_data();
    void names_targetPathIsDirectlyInTheFolder();

    void filesAhead_comeInOrderWhateverFinishesFirst_data();
    void filesAhead_comeInOrderWhateverFinishesFirst();

private:
    // The columns of a table of export outcomes.
    static void addOutcomeColumns();
    // Replaces the notes, all of them ticked; note i holds noteText(i), which is how a test tells
    // which note a file came from.
    void setNotes(const QStringList &titles);
    void runExport();
    // Shows the real window with the notes of `source` loaded, to export into `destination`.
    void showLoaded(QMMainWindow &window, const QString &source, const QString &destination);

    QString reportText() const { return m_delegate->exportReport(); }

    // A new folder for every test function and every row of its table. It is held by pointer so
    // that cleanup() can delete it from the disk at a known time.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Reset early by tests that show a window, because the window brings its own delegate.
    // cleanup() copes with the empty pointer.
    std::unique_ptr<QMAppDelegate> m_delegate;
    QString m_destination;
};

void TestExport::initTestCase()
{
    // Sends the paths of QStandardPaths to a test location, so that a run does not use the user's
    // own configuration and data folders.
    QStandardPaths::setTestModeEnabled(true);
}

// Runs before each row, so no row sees notes, files or names of the one before it. A failed check
// here makes Qt Test leave out the test function itself.
void TestExport::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // One level down, so that a file beside the folder would show in the temporary folder.
    m_destination = m_dir->filePath(QStringLiteral("out"));
    QVERIFY(QDir().mkpath(m_destination));
    m_delegate = std::make_unique<QMAppDelegate>();
    m_delegate->setDestinationDirectory(QUrl::fromLocalFile(m_destination));
}

// Order matters: the delegate goes first, then the shared file-exists dialog, and only then is it
// checked that no window is left on screen. The last check finds files that escaped the
// destination, as a title like "../x" would make if its slash survived.
void TestExport::cleanup()
{
    m_delegate.reset();
    QMFileExistsAlertController::finalClose();
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        // Names the window left open in the failure message; a dialog still on screen here would
        // also carry over into the next test.
        QVERIFY2(!widget->isVisible(), qPrintable(widget->objectName()));
    }
    if (m_dir) {
        QCOMPARE(entries(m_dir->path()), QStringList{QStringLiteral("out")});
    }
    m_dir.reset();
}

// Starts from an empty list, so it can be called again within one test to set up a second run.
void TestExport::setNotes(const QStringList &titles)
{
    std::vector<QMNote> notes;
    for (int i = 0; i < titles.size(); ++i) {
        notes.push_back(tickedNote(titles[i], noteText(i)));
    }
    m_delegate->bindingArray().removeAllObjects();
    m_delegate->bindingArray().addObjectsFromArray(std::move(notes));
}

// Returns when the run is over, questions included, so whatever answers the dialogs has to exist
// before the call. A failed check in here leaves only this helper; the test that called it goes
// on.
void TestExport::runExport()
{
    // The execute step of an export, at once.
    m_delegate->executeExportingItemsThread();
    QVERIFY(m_delegate->tableViewEnabled());
    QVERIFY(!m_delegate->waiting());
}

// The delay and both folders are set before the window shows. On return the notes are loaded,
// unless a check failed, in which case only this helper ends early. The caller must have dropped
// m_delegate and keeps the window alive.
void TestExport::showLoaded(QMMainWindow &window, const QString &source, const QString &destination)
{
    QMAppDelegate *delegate = window.delegate();
    // The execute steps at the next turn of the event loop: these tests are not about their delay.
    delegate->setExecuteDelay(0ms);
    delegate->setDestinationDirectory(QUrl::fromLocalFile(destination));
    delegate->setSourceDirectory(QUrl::fromLocalFile(source));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_VERIFY_WITH_TIMEOUT(!delegate->loading(), 10000);
}

void TestExport::firstRun_withoutExistingFiles_createsNoDialog()
{
    QMFileExistsAlertController::finalClose();
    // With false the call reports whether the shared dialog exists without making it, so the test
    // can look without changing what it looks at.
    QVERIFY(!QMFileExistsAlertController::sharedInstanceShouldCreate(false));

    setNotes({});
    runExport();
    // Two equal titles make a name clash within the run. That clash is settled by numbering, not
    // by a question, so even this run must not build the dialog.
    setNotes({QStringLiteral("A"), QStringLiteral("A")});
    runExport();
    QCOMPARE(entries(m_destination), (QStringList{QStringLiteral("A 1.txt"), QStringLiteral("A.txt")}));
    QVERIFY(!QMFileExistsAlertController::sharedInstanceShouldCreate(false));
}

// The question is the first use of the dialog, so its window is built within this very call. Name
// and folder must still appear in it, although they are handed over before the fields exist.
void TestExport::dialog_firstQuestionShowsFieldsSetBeforeTheWindowLoaded()
{
    QVERIFY(!QMFileExistsAlertController::sharedInstanceShouldCreate(false));
    // Created before the modal call, which does not return until something answers it. The strings
    // name the buttons or actions to use, one for each expected question.
    ModalAnswers answerer({QStringLiteral("skipAll")});
    const QString path = m_destination + QStringLiteral("/First question.txt");
    QCOMPARE(QMFileExistsAlertController::runModalForFilename(path), QMFileExistsSkipAll);
    QCOMPARE(answerer.questions.size(), 1);
    QCOMPARE(answerer.questions[0].name, QStringLiteral("First question.txt"));
    QCOMPARE(answerer.questions[0].folder, m_destination);
}

// An answer for one file leaves the dialog on screen, since another question may follow; an answer
// that settles the rest of the run hides it. Closing the window and Escape count as Abort, while
// Enter counts as skipping this file, so a stray key press never replaces anything.
void TestExport::dialog_answers_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QMFileExistsResult>("result");
    QTest::addColumn<bool>("staysOnScreen");
    QTest::newRow("skip this") << "skipThis" << QMFileExistsResult(QMFileExistsSkipThis) << true;
    QTest::newRow("skip all") << "skipAll" << QMFileExistsResult(QMFileExistsSkipAll) << false;
    QTest::newRow("overwrite this") << "overwriteThis" << QMFileExistsResult(QMFileExistsOverwriteThis) << true;
    // The button is called "overrideAll" while the result is OverwriteAll; the string has to match
    // the button.
    QTest::newRow("overwrite all") << "overrideAll" << QMFileExistsResult(QMFileExistsOverwriteAll) << false;
    QTest::newRow("abort") << "abort" << QMFileExistsResult(QMFileExistsAbort) << false;
    QTest::newRow("window closed") << "close" << QMFileExistsResult(QMFileExistsAbort) << false;
    QTest::newRow("escape aborts") << "escape" << QMFileExistsResult(QMFileExistsAbort) << false;
    QTest::newRow("enter never overwrites") << "enter" << QMFileExistsResult(QMFileExistsSkipThis) << true;
}

void TestExport::dialog_answers()
{
    QFETCH(QString, answer);
    QFETCH(QMFileExistsResult, result);
    QFETCH(bool, staysOnScreen);
    ModalAnswers answerer({answer});
    // No file of this name is needed: the dialog takes the path only to show it in two parts, name
    // and folder, and does not look at the disk for this answer.
    QCOMPARE(QMFileExistsAlertController::runModalForFilename(QStringLiteral("/home/u/Notes/Plan.txt")), result);
    QCOMPARE(answerer.questions.size(), 1);
    QCOMPARE(answerer.questions[0].name, QStringLiteral("Plan.txt"));
    QCOMPARE(answerer.questions[0].folder, QStringLiteral("/home/u/Notes"));
    QMFileExistsAlertController *controller = QMFileExistsAlertController::sharedInstance();
    // Read after the modal call has returned, so this is the state a following question would
    // meet. The controller also keeps the last result and path until it is asked again.
    QCOMPARE(controller->window()->isVisible(), staysOnScreen);
    QCOMPARE(controller->result(), result);
    QCOMPARE(controller->filename(), QStringLiteral("/home/u/Notes/Plan.txt"));
}

// Cutting "/T.txt" at its last slash leaves nothing before the name. The dialog has to show "/"
// then, not an empty folder.
void TestExport::dialog_fileInRootFolderShowsSlashAsFolder()
{
    ModalAnswers answerer({QStringLiteral("skipAll")});
    QCOMPARE(QMFileExistsAlertController::runModalForFilename(QStringLiteral("/T.txt")), QMFileExistsSkipAll);
    QCOMPARE(answerer.questions.size(), 1);
    QCOMPARE(answerer.questions[0].name, QStringLiteral("T.txt"));
    QCOMPARE(answerer.questions[0].folder, QStringLiteral("/"));
}

void TestExport::dialog_staysOnScreenBetweenAnswersForThisFile()
{
    QVERIFY(writeFile(m_destination + QStringLiteral("/A.txt"), oldContent(QStringLiteral("A.txt"))));
    QVERIFY(writeFile(m_destination + QStringLiteral("/B.txt"), oldContent(QStringLiteral("B.txt"))));
    // "new" lies between the two clashing notes, so the run writes a file without asking between
    // the questions. The dialog must stay up through that as well.
    setNotes({QStringLiteral("A"), QStringLiteral("new"), QStringLiteral("B")});
    ModalAnswers answerer({QStringLiteral("skipThis"), QStringLiteral("skipThis")});
    QDialog *windowAtFirstQuestion = nullptr;
    // Runs while each question is open. It keeps the window of the first, so the check after the
    // run can tell whether the second question used the same window or a new one.
    answerer.onQuestion = [&] {
        if (!windowAtFirstQuestion) {
            windowAtFirstQuestion = QMFileExistsAlertController::sharedInstance()->window();
        }
    };
    runExport();

    QCOMPARE(answerer.askedNames(), (QStringList{QStringLiteral("A.txt"), QStringLiteral("B.txt")}));
    QVERIFY(answerer.questions[0].visibleAfterAnswer);
    // Counts how often the dialog was hidden before the second question. Comparing visibility
    // alone would miss a window that vanished and came back, which a user sees as flicker.
    QCOMPARE(answerer.questions[1].hidesBefore, 0);
    QCOMPARE(answerer.questions[1].folder, m_destination);
    QCOMPARE(QMFileExistsAlertController::sharedInstance()->window(), windowAtFirstQuestion);
    // The run's end takes it off screen.
    QVERIFY(!windowAtFirstQuestion->isVisible());
}

// Has to be called before any row is added, and the values of each row follow this order: titles,
// existing, answers, asked, names, statuses. Both tables of outcomes depend on it.
void TestExport::addOutcomeColumns()
{
    QTest::addColumn<QStringList>("titles");
    // Entries in the folder before the run: "X.txt" a file holding oldContent("X.txt"), "X.txt/" a folder.
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<QStringList>("asked");
    // Per note, its file's name in the folder.
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<Statuses>("statuses");
}

void TestExport::export_outcomes_data()
{
    addOutcomeColumns();

    const QMNoteStatus success = QMNoteStatusSuccess;
    const QMNoteStatus skipped = QMNoteStatusSkipped;
    const QMNoteStatus selected = QMNoteStatusSelected;
    const QMNoteStatus failed = QMNoteStatusFailed;
    const QStringList none;
    const QString latin300(300, QLatin1Char('x'));
    const QString cjk90(90, QChar(0x6F22));
    QString emoji70;
    QString accented100;
    // An emoji outside the basic plane is two UTF-16 units, so emoji70 has 140 units. Each round
    // also adds "e" and a combining accent, two units and three UTF-8 bytes, so accented100 has
    // 200 units and 300 bytes.
    for (int i = 0; i < 100; ++i) {
        if (i < 70) {
            emoji70 += QStringLiteral("\U0001F4DD");
        }
        accented100 += QStringLiteral("e\u0301");
    }

    QTest::newRow("nothing ticked") << none << none << none << none << none << Statuses{};
    QTest::newRow("slash becomes underscore, colon stays")
        << strings({"a/b", "a:b"}) << none << none << none << strings({"a_b.txt", "a:b.txt"})
        << Statuses{success, success};
    // Each number is added to the name tried before, not put in its place: "T" is used, so "T 1"
    // is tried; for the third note "T 1" is used too, which gives "T 1 2".
    QTest::newRow("same title thrice gets numbered names")
        << strings({"T", "T", "T"}) << none << none << none << strings({"T.txt", "T 1.txt", "T 1 2.txt"})
        << Statuses{success, success, success};
    // The titles differ but their file names do not: the slash in the first becomes an underscore.
    // Names must be compared after that replacement, or the second note would meet the run's own
    // file.
    QTest::newRow("a/b then a_b") << strings({"a/b", "a_b"}) << none << none << none
                                  << strings({"a_b.txt", "a_b 1.txt"}) << Statuses{success, success};
    QTest::newRow("(ERROR) titles") << strings({"(ERROR)", "(ERROR)"}) << none << none << none
                                    << strings({"(ERROR).txt", "(ERROR) 1.txt"}) << Statuses{success, success};
    // Two files on a file system that tells case apart, as the temporary folder's is expected to.
    // export_caseInsensitiveDestination covers the other kind.
    QTest::newRow("titles differing in case") << strings({"Plan", "plan"}) << none << none << none
                                              << strings({"Plan.txt", "plan.txt"}) << Statuses{success, success};
    // The second note moves on to "T 1.txt" because the run used "T.txt" itself. That name belongs
    // to an older file, though, so the user is asked instead of the run counting further.
    QTest::newRow("numbered name taken on disk is asked about")
        << strings({"T", "T"}) << strings({"T 1.txt"}) << strings({"overwriteThis"}) << strings({"T 1.txt"})
        << strings({"T.txt", "T 1.txt"}) << Statuses{success, success};
    QTest::newRow("skip this keeps the file") << strings({"T"}) << strings({"T.txt"}) << strings({"skipThis"})
                                              << strings({"T.txt"}) << strings({"T.txt"}) << Statuses{skipped};
    QTest::newRow("overwrite this replaces the file")
        << strings({"T"}) << strings({"T.txt"}) << strings({"overwriteThis"}) << strings({"T.txt"})
        << strings({"T.txt"}) << Statuses{success};
    QTest::newRow("answers for this file ask again")
        << strings({"A", "B"}) << strings({"A.txt", "B.txt"}) << strings({"skipThis", "overwriteThis"})
        << strings({"A.txt", "B.txt"}) << strings({"A.txt", "B.txt"}) << Statuses{skipped, success};
    // Enter must mean skip each time. If the button clicked last became the default one, Enter at
    // the second question would overwrite B.
    QTest::newRow("enter skips, also after an overwrite was clicked")
        << strings({"A", "B"}) << strings({"A.txt", "B.txt"}) << strings({"overwriteThis", "enter"})
        << strings({"A.txt", "B.txt"}) << strings({"A.txt", "B.txt"}) << Statuses{success, skipped};
    // "Skip all" concerns only names that exist: B is new and is written, while C is skipped
    // without a second question.
    QTest::newRow("skip all skips later existing files and writes new ones")
        << strings({"A", "B", "C"}) << strings({"A.txt", "C.txt"}) << strings({"skipAll"}) << strings({"A.txt"})
        << strings({"A.txt", "B.txt", "C.txt"}) << Statuses{skipped, success, skipped};
    QTest::newRow("overwrite all overwrites later existing files")
        << strings({"A", "B", "C"}) << strings({"A.txt", "C.txt"}) << strings({"overrideAll"}) << strings({"A.txt"})
        << strings({"A.txt", "B.txt", "C.txt"}) << Statuses{success, success, success};
    // The note at which the user aborts is marked Aborted; those after it were never tried and
    // stay Selected. A was written before the question and stays written.
    QTest::newRow("abort at the second of four")
        << strings({"A", "B", "C", "D"}) << strings({"B.txt"}) << strings({"abort"}) << strings({"B.txt"})
        << strings({"A.txt", "B.txt", "C.txt", "D.txt"}) << Statuses{success, QMNoteStatusAborted, selected, selected};
    QTest::newRow("closing the window aborts")
        << strings({"A", "B"}) << strings({"A.txt"}) << strings({"close"}) << strings({"A.txt"})
        << strings({"A.txt", "B.txt"}) << Statuses{QMNoteStatusAborted, selected};
    // A file cannot take the place of a folder, so the answer turns into a failure of this one
    // note. The run goes on and writes U.
    QTest::newRow("folder in the way, overwritten, fails")
        << strings({"T", "U"}) << strings({"T.txt/"}) << strings({"overwriteThis"}) << strings({"T.txt"})
        << strings({"T.txt", "U.txt"}) << Statuses{failed, success};
    QTest::newRow("folder in the way, skipped") << strings({"T"}) << strings({"T.txt/"}) << strings({"skipThis"})
                                                << strings({"T.txt"}) << strings({"T.txt"}) << Statuses{skipped};
    QTest::newRow("empty title is (untitled)")
        << strings({""}) << none << none << none << strings({"(untitled).txt"}) << Statuses{success};
    // The first note is skipped, yet its name counts as used: the second note gets "(untitled)
    // 1.txt" and does not ask about the same file again.
    QTest::newRow("empty titles meet an existing (untitled)")
        << strings({"", ""}) << strings({"(untitled).txt"}) << strings({"skipThis"}) << strings({"(untitled).txt"})
        << strings({"(untitled).txt", "(untitled) 1.txt"}) << Statuses{skipped, success};
    // With the extension added, "." becomes "..txt" and ".." becomes "...txt", which are ordinary
    // hidden names and no longer stand for a folder.
    QTest::newRow("dot names stay in the folder")
        << strings({".", ".."}) << none << none << none << strings({"..txt", "...txt"}) << Statuses{success, success};
    // Only slashes are replaced, one underscore for each, so "///" gives three. The dots may stay,
    // as without a slash they lead nowhere.
    QTest::newRow("path-like titles stay in the folder")
        << strings({"../x", "../../etc/passwd", "/", "///", "/abs"}) << none << none << none
        << strings({".._x.txt", ".._.._etc_passwd.txt", "_.txt", "___.txt", "_abs.txt"})
        << Statuses{success, success, success, success, success};
    // A Linux file system accepts these bytes in a name, so they are kept as they are; a
    // destination that refuses them is the subject of export_refusedCharacters.
    QTest::newRow("line breaks and control characters")
        << strings({"a\nb", "\r\n", "tab\there", "\x01\x1f\x7f"}) << none << none << none
        << strings({"a\nb.txt", "\r\n.txt", "tab\there.txt", "\x01\x1f\x7f.txt"})
        << Statuses{success, success, success, success};
    // The second title came from the name fuzzer: a title read from bytes that hold a zero.
    QTest::newRow("zero characters become underscores")
        << QStringList{QStringLiteral("a") + QChar(0) + QStringLiteral("b"),
                       QStringLiteral("\x01") + QChar(0) + QStringLiteral("'I")}
        << none << none << none << QStringList{QStringLiteral("a_b.txt"), QStringLiteral("\x01_'I.txt")}
        << Statuses{success, success};
    // Characters with a meaning to a shell or to another system are ordinary in a file name here
    // and are kept.
    QTest::newRow("names special elsewhere")
        << strings({":colon first", "~", "$HOME", "*", "-rf"}) << none << none << none
        << strings({":colon first.txt", "~.txt", "$HOME.txt", "*.txt", "-rf.txt"})
        << Statuses{success, success, success, success, success};
    // Too long for one name: cut to 255 bytes with the ".txt", between characters, before the numbers.
    QTest::newRow("300 Latin letters")
        << QStringList{latin300, latin300} << none << none << none
        << QStringList{latin300.left(251) + QLatin1String(".txt"), latin300.left(249) + QLatin1String(" 1.txt")}
        << Statuses{success, success};
    // 83 characters are 249 bytes, and 253 with ".txt"; one more would make 256. The number still
    // fits without a further cut: 249 plus the six bytes of " 1.txt" is exactly 255. For the Latin
    // letters the number does cost two: 249 instead of 251.
    QTest::newRow("90 CJK characters, three bytes each")
        << QStringList{cjk90, cjk90} << none << none << none
        << QStringList{cjk90.left(83) + QLatin1String(".txt"), cjk90.left(83) + QLatin1String(" 1.txt")}
        << Statuses{success, success};
    // left(124) keeps 62 emoji, 248 bytes, or 252 with ".txt"; a 63rd would make 256. The cut must
    // fall on an even number of units, or half a surrogate pair would be left at the end.
    QTest::newRow("70 emoji, four bytes and two UTF-16 units each")
        << QStringList{emoji70, emoji70} << none << none << none
        << QStringList{emoji70.left(124) + QLatin1String(".txt"), emoji70.left(124) + QLatin1String(" 1.txt")}
        << Statuses{success, success};
    // 166 units are 83 letters with their accents, 249 bytes, or 253 with ".txt". One more bare
    // "e" would fit into the 255 bytes, but it would lose its accent, so the cut goes between
    // whole letters.
    QTest::newRow("accents stay with their letters")
        << QStringList{accented100, QStringLiteral("ok")} << none << none << none
        << QStringList{accented100.left(166) + QLatin1String(".txt"), QStringLiteral("ok.txt")}
        << Statuses{success, success};
    // The clash exists only after the cut, so the name has to be shortened before the folder is
    // checked for it.
    QTest::newRow("shortened name already on disk is asked about")
        << QStringList{latin300} << QStringList{latin300.left(251) + QLatin1String(".txt")} << strings({"skipThis"})
        << QStringList{latin300.left(251) + QLatin1String(".txt")}
        << QStringList{latin300.left(251) + QLatin1String(".txt")} << Statuses{skipped};
}

void TestExport::export_outcomes()
{
    QFETCH(QStringList, titles);
    QFETCH(QStringList, existing);
    QFETCH(QStringList, answers);
    QFETCH(QStringList, asked);
    QFETCH(QStringList, names);
    QFETCH(Statuses, statuses);

    // Collects what the folder should hold at the end: the entries from before the run, then each
    // written name. Comparing the whole folder later also finds temporary files and names nobody
    // expected.
    QStringList expectedEntries;
    for (const QString &entry : existing) {
        if (entry.endsWith(QLatin1Char('/'))) {
            QVERIFY(QDir().mkpath(m_destination + QLatin1Char('/') + entry));
            expectedEntries.append(entry.chopped(1));
        } else {
            QVERIFY(writeFile(m_destination + QLatin1Char('/') + entry, oldContent(entry)));
            expectedEntries.append(entry);
        }
    }
    setNotes(titles);
    // Both helpers have to exist before the run: the first answers its questions, the second
    // gathers what it logs.
    ModalAnswers answerer(answers);
    LogCapture log;
    runExport();

    // Compares the questions in order and number, so one question too many fails as surely as a
    // missing one.
    QCOMPARE(answerer.askedNames(), asked);
    for (const ModalAnswers::Question &question : std::as_const(answerer.questions)) {
        QCOMPARE(question.folder, m_destination);
    }
    const std::vector<QMNote> &items = m_delegate->arrayContent();
    QCOMPARE(qsizetype(items.size()), statuses.size());
    for (int i = 0; i < statuses.size(); ++i) {
        const QMNote &item = items[std::size_t(i)];
        QCOMPARE(item.status(), statuses[i]);
        // Success removes the tick; any other outcome leaves it, so the user can start again with
        // just the notes that are still to be written.
        QCOMPARE(item.checked(), statuses[i] != QMNoteStatusSuccess);
        const QString path = m_destination + QLatin1Char('/') + names[i];
        // Three cases follow. A written note's file holds its text. Otherwise a file that was
        // there keeps its old content. Otherwise nothing may exist at the name, unless a folder
        // was put there, which the comparison of all entries covers.
        if (statuses[i] == QMNoteStatusSuccess) {
            QCOMPARE(readFile(path), noteText(i));
            expectedEntries.append(names[i]);
        } else if (existing.contains(names[i])) {
            QCOMPARE(readFile(path), oldContent(names[i]));
        } else if (!existing.contains(names[i] + QLatin1Char('/'))) {
            QVERIFY2(!QFileInfo::exists(path), qPrintable(path));
        }
    }
    // An overwritten file is in the list twice, once from before the run and once as written.
    expectedEntries.removeDuplicates();
    expectedEntries.sort();
    QCOMPARE(entries(m_destination), expectedEntries);
    // Every failed write, and only those, leaves one log line naming its target.
    QCOMPARE(log.lines.size(), statuses.count(QMNoteStatusFailed));
    // A row counts as aborted if any note has that status; the counts in the sentence come from
    // the same list of statuses.
    QCOMPARE(reportText(), report(statuses.contains(QMNoteStatusAborted) ? "aborted" : "finished", statuses));
}

void TestExport::export_writesExactlyTheNoteBytes_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("UTF-8 without byte-order mark")
        << QByteArray("Gr\xC3\xBC\xC3\x9F\x65 \xE2\x80\x94 \xF0\x9F\x93\x9D");
    QTest::newRow("line ends as they are") << QByteArray("one\r\ntwo\nthree\rfour\n\n");
    QTest::newRow("empty text") << QByteArray();
    QTest::newRow("byte-order mark in the text itself is kept") << QByteArray("\xEF\xBB\xBFtext");
    QTest::newRow("large note") << QByteArray(3 * 1024 * 1024 + 7, 'n');
}

void TestExport::export_writesExactlyTheNoteBytes()
{
    // The text goes in as bytes and is compared as bytes, so any change of encoding, line ends or
    // a trailing line break is noticed.
    QFETCH(QByteArray, text);
    std::vector<QMNote> notes;
    notes.push_back(tickedNote(QStringLiteral("Note"), text));
    m_delegate->bindingArray().addObjectsFromArray(std::move(notes));
    // 5000 bytes are more than all the short texts in the table, so these would leave a visible
    // tail if the old file were written over in place without being cut.
    QVERIFY(writeFile(m_destination + QStringLiteral("/Longer old file.txt"), QByteArray(5000, 'o')));
    runExport();
    QCOMPARE(readFile(m_destination + QStringLiteral("/Note.txt")), text);

    // Overwriting a longer file leaves none of its old bytes behind.
    QVERIFY(QFile::remove(m_destination + QStringLiteral("/Note.txt")));
    QVERIFY(QFile::rename(m_destination + QStringLiteral("/Longer old file.txt"),
                          m_destination + QStringLiteral("/Note.txt")));
    // The first run removed the tick when it wrote the note. Without setting it again the second
    // run would have nothing to do and ask nothing.
    m_delegate->bindingArray().setChecked(0, true);
    ModalAnswers answerer({QStringLiteral("overwriteThis")});
    runExport();
    QCOMPARE(answerer.questions.size(), 1);
    QCOMPARE(readFile(m_destination + QStringLiteral("/Note.txt")), text);
}

// The first run ends with "skip all" in force and three names used. Neither may reach into the
// second run, which has to ask about each file and start again at "B.txt" instead of going on to
// the next number.
void TestExport::export_secondRunStartsFresh()
{
    QVERIFY(writeFile(m_destination + QStringLiteral("/A.txt"), oldContent(QStringLiteral("A.txt"))));
    setNotes({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("B")});
    {
        ModalAnswers answerer({QStringLiteral("skipAll")});
        runExport();
        QCOMPARE(answerer.askedNames(), QStringList{QStringLiteral("A.txt")});
    }
    QCOMPARE(entries(m_destination),
             (QStringList{QStringLiteral("A.txt"), QStringLiteral("B 1.txt"), QStringLiteral("B.txt")}));

    // Tick the written notes again: the run asks anew and numbers its names anew.
    m_delegate->bindingArray().setChecked(1, true);
    m_delegate->bindingArray().setChecked(2, true);
    ModalAnswers answerer({QStringLiteral("overwriteThis"), QStringLiteral("skipThis"), QStringLiteral("skipThis")});
    runExport();
    // All three names are on disk by now, two of them from the first run. The run owns only what
    // it has written itself, so its predecessor's files are asked about like any others.
    QCOMPARE(answerer.askedNames(),
             (QStringList{QStringLiteral("A.txt"), QStringLiteral("B.txt"), QStringLiteral("B 1.txt")}));
    QCOMPARE(readFile(m_destination + QStringLiteral("/A.txt")), noteText(0));
    QCOMPARE(m_delegate->arrayContent()[0].status(), QMNoteStatusSuccess);
    QCOMPARE(m_delegate->arrayContent()[1].status(), QMNoteStatusSkipped);
    QCOMPARE(m_delegate->arrayContent()[2].status(), QMNoteStatusSkipped);
}

void TestExport::export_manyNotesOfOneTitleAllGetNames()
{
    // 500 notes of one title, and before them one titled as a counted name would be. The title
    // and its numbered names up to "T 1 2 … 86" fit in a file name and keep those names; from the
    // 87th numbered name on, the numbers alone would be longer than a name can be, so the names
    // go on with one counter, "T ~87", "T ~88", ..., past the one already taken.
    QStringList titles{QStringLiteral("T ~88")};
    // Note 0 is "T ~88"; notes 1 to 500 share the title "T". The odd one comes first so that its
    // name is already used when the counter gets there.
    titles.append(QStringList(500, QStringLiteral("T")));
    setNotes(titles);
    LogCapture log;
    runExport();

    const std::vector<QMNote> &items = m_delegate->arrayContent();
    QCOMPARE(readFile(m_destination + QStringLiteral("/T ~88.txt")), noteText(0));
    QString name = QStringLiteral("T");
    QSet<QString> names{QStringLiteral("T ~88.txt")};
    // k counts the notes titled "T" from zero. k = 0 gives "T", k = 1 to 86 add their number to
    // the name, k = 87 gives "T ~87", and from k = 88 on the counter is one ahead: "T ~88" is
    // used, so k = 88 gives "T ~89" and k = 499 gives "T ~500".
    for (int i = 1; i < titles.size(); ++i) {
        const int k = i - 1;
        if (k > 0 && k < 87) {
            name += QLatin1Char(' ') + QString::number(k);
        }
        const QString fileName
            = (k < 87 ? name : QStringLiteral("T ~%1").arg(k < 88 ? k : k + 1)) + QStringLiteral(".txt");
        QCOMPARE(items[std::size_t(i)].status(), QMNoteStatusSuccess);
        QCOMPARE(readFile(m_destination + QLatin1Char('/') + fileName), noteText(i));
        names.insert(fileName);
    }
    // One byte for "T", 18 for " 1" to " 9" and 231 for " 10" to " 86" make 250, plus 4 for ".txt"
    // is 254. Adding " 87" would need 257 bytes, over the limit of 255, which is why the scheme
    // changes there.
    QCOMPARE(QFile::encodeName(name).size() + 4, 254);
    // The set proves that the expected names differ from each other, the folder's count that no
    // further file was made.
    QCOMPARE(names.size(), titles.size());
    QCOMPARE(entries(m_destination).size(), titles.size());
    QCOMPARE(log.lines, QStringList());
    QCOMPARE(reportText(), QStringLiteral("Export finished: 501 written, 0 skipped, 0 failed, 0 not reached."));
}

// A hundred notes of one title reach past the numbered names for every title here, since the
// numbers up to 87 alone take 252 bytes. With ".txt" they cannot fit at all; with ".md" they make
// exactly 255 and leave no room for the title.
void TestExport::export_counterNamesOfLongTitlesFit_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("extension");
    QTest::newRow("300 Latin letters") << QString(300, QLatin1Char('x')) << ".txt";
    QTest::newRow("90 CJK characters") << QString(90, QChar(0x6F22)) << ".txt";
    QTest::newRow("empty title") << QString() << ".txt";
    // One byte more room than ".txt" leaves: the 87th numbered name would hold the numbers alone.
    QTest::newRow("short title, Markdown") << "Topic 57"
                                           << ".md";
    QTest::newRow("90 CJK characters, Markdown") << QString(90, QChar(0x6F22)) << ".md";
}

// Past the numbered names, a long title is cut so that its counter fits, and each name is new.
void TestExport::export_counterNamesOfLongTitlesFit()
{
    QFETCH(QString, title);
    QFETCH(QString, extension);
    QStringList written;
    // Text names are tested by a whole export and its files. For ".md" the names are settled
    // without writing, so there the set takes over the check that the folder makes for real files:
    // no name may occur twice.
    if (extension == QLatin1String(".txt")) {
        setNotes(QStringList(100, title));
        runExport();
        written = entries(m_destination);
    } else {
        QMExportNames names(m_destination, 100, extension);
        for (int i = 0; i < 100; ++i) {
            written += names.settleTarget(title).fileName;
        }
        QCOMPARE(QSet<QString>(written.cbegin(), written.cend()).size(), 100);
    }
    QCOMPARE(written.size(), 100);
    // The file name made from the title, before any cutting or numbering. An empty title has a
    // stem too, so the checks below always have a first character to look for.
    const QString stem = QMExportNames::createUniqueFilenameFromTitle(title);
    for (const QString &fileName : written) {
        // The limit is in bytes of the encoded name, not in characters: a CJK name of 90
        // characters has 270 bytes.
        QVERIFY2(QFile::encodeName(fileName).size() <= QMExportNames::maxNameBytes, qPrintable(fileName));
        // Every name keeps at least the start of its title.
        QVERIFY2(fileName.startsWith(stem.left(1)), qPrintable(fileName));
        // The last " ~" in a name begins its counter. What stands before it must be an unchanged
        // beginning of the stem, so the cut may shorten the title but not alter it. Names without
        // a counter are left to the checks above.
        const qsizetype counter = fileName.lastIndexOf(QLatin1String(" ~"));
        if (counter >= 0) {
            QVERIFY2(stem.startsWith(fileName.left(counter)), qPrintable(fileName));
        }
    }
    // The first name from a fresh object is the one without a number. It must be among the
    // results, which shows that the first of the hundred notes got the plain name.
    QVERIFY(written.contains(QMExportNames(m_destination, 0, extension).settleTarget(title).fileName));
}

void TestExport::export_unreadableNotesBesideGoodOnes()
{
    // 200 notes whose title could not be read but whose text could, 200 whose text could not be
    // read, and 100 good ones of one title, mixed. The first are written under "(ERROR)" names,
    // the second fail without a file, the good ones are all written.
    std::vector<QMNote> notes;
    QList<int> kinds;
    for (int i = 0; i < 500; ++i) {
        // In each group of five, the first two are kind 0, the next two kind 1 and the last kind
        // 2. Over 500 notes that makes 200, 200 and 100.
        const int kind = i % 5 == 4 ? 2 : i % 5 < 2 ? 0 : 1;
        kinds.append(kind);
        QMNoteFileReader::Note read;
        read.title = kind == 2 ? QStringLiteral("Good") : QStringLiteral("(ERROR)");
        read.text = kind == 1 ? QByteArray("(ERROR)") : noteText(i);
        if (kind == 1) {
            // The recorded failure is what marks the text as unreadable, not the text "(ERROR)"
            // itself: a note that really says "(ERROR)" has to be exported like any other.
            read.textFailure = QStringLiteral("the note has no text");
        }
        // Such a note has to be built from a reading, because that is how the failure gets into
        // it; tickedNote() knows only title and text.
        QMNote note = QMNote::noteFromReading("n.note", std::move(read));
        note.setChecked(true);
        notes.push_back(std::move(note));
    }
    m_delegate->bindingArray().addObjectsFromArray(std::move(notes));
    LogCapture log;
    runExport();

    const std::vector<QMNote> &items = m_delegate->arrayContent();
    QByteArrayList written;
    for (int i = 0; i < 500; ++i) {
        const QMNote &item = items[std::size_t(i)];
        // An unreadable note fails with the reader's reason in its status and stays ticked. It
        // leaves no log line, as the check on the log below shows.
        if (kinds[i] == 1) {
            QCOMPARE(item.status(), QMNoteStatusFailed);
            QCOMPARE(QMNoteListModel::statusText(item),
                     QStringLiteral("Failed: Item could not be written: the note file could not be "
                                    "read: the note has no text"));
            QVERIFY(item.checked());
        } else {
            QCOMPARE(item.status(), QMNoteStatusSuccess);
            written.append(noteText(i));
        }
    }
    // 300 files are the 200 of kind 0 and the 100 of kind 2; the unreadable notes left none, not
    // even an empty one.
    const QStringList files = entries(m_destination);
    QCOMPARE(files.size(), 300);
    // The last numbered names cut the title short before their numbers.
    QCOMPARE(std::count_if(files.begin(), files.end(), [](const QString &file) { return file.startsWith(u'('); }), 200);
    // The names are not worked out here, so the texts are compared as sorted lists. As each text
    // occurs once, equal lists mean that every readable note was written exactly once.
    QByteArrayList contents;
    for (const QString &file : files) {
        contents.append(readFile(m_destination + QLatin1Char('/') + file));
    }
    std::sort(contents.begin(), contents.end());
    std::sort(written.begin(), written.end());
    QCOMPARE(contents, written);
    QCOMPARE(log.lines, QStringList());
    QCOMPARE(reportText(),
             QStringLiteral("Export finished with failures: 300 written, 0 skipped, 200 failed, 0 not reached."));
}

void TestExport::export_unreadableNoteLeavesAnEarlierExportAlone()
{
    // An earlier export wrote the note's good text; now its file cannot be read. Whatever the
    // answer for existing files would be, nothing is asked, written or replaced.
    const QString path = m_destination + QStringLiteral("/Plan.txt");
    QVERIFY(writeFile(path, "the good text"));
    // The time is compared besides the content, because a file replaced by one with the same bytes
    // would otherwise look untouched.
    const qint64 before = modificationTime(path);
    QMNoteFileReader::Note read;
    read.title = QStringLiteral("Plan");
    read.text = "(ERROR)";
    read.textFailure = QStringLiteral("the file cannot be opened: Permission denied");
    QMNote note = QMNote::noteFromReading("plan.note", std::move(read));
    QCOMPARE(QMNoteListModel::statusText(note),
             QStringLiteral("Unreadable: the note file could not be read: the file cannot be "
                            "opened: Permission denied"));
    note.setChecked(true);
    std::vector<QMNote> notes;
    notes.push_back(std::move(note));
    m_delegate->bindingArray().addObjectsFromArray(std::move(notes));
    // The answer that would do the most harm is kept ready. That no question is asked shows the
    // unreadable text is noticed before the clash of names is looked at.
    ModalAnswers answerer({QStringLiteral("overrideAll")});
    runExport();

    QCOMPARE(answerer.questions.size(), 0);
    QCOMPARE(readFile(path), QByteArray("the good text"));
    QCOMPARE(modificationTime(path), before);
    QCOMPARE(entries(m_destination), QStringList{QStringLiteral("Plan.txt")});
    const QMNote &item = m_delegate->arrayContent()[0];
    QCOMPARE(item.status(), QMNoteStatusFailed);
    QCOMPARE(QMNoteListModel::statusText(item),
             QStringLiteral("Failed: Item could not be written: the note file could not be read: "
                            "the file cannot be opened: Permission denied"));
    QVERIFY(item.checked());
}

// Each row brings about a different system error, and its text has to reach the user unchanged in
// the note's status and in the log.
void TestExport::export_failedWrite_data()
{
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing destination folder") << "missing"
                                                << "No such file or directory";
    QTest::newRow("read-only destination folder") << "read-only"
                                                  << "Permission denied";
    QTest::newRow("read-only destination folder, overwriting") << "read-only, existing"
                                                               << "Permission denied";
    QTest::newRow("folder in the way") << "folder"
                                       << "Is a directory";
}

void TestExport::export_failedWrite()
{
    QFETCH(QString, situation);
    QFETCH(QString, reason);

    // Covers both read-only rows; the one ending in "existing" also has a file at the name, so the
    // run asks first and then fails at the replacement.
    const bool readOnly = situation.startsWith(QLatin1String("read-only"));
    if (readOnly && ::geteuid() == 0) {
        // Folder permissions do not bind root: the row runs as a user they bind.
        const std::optional<QString> failure
            = runAsNobody(QStringLiteral("export_failedWrite:") + QString::fromUtf8(QTest::currentDataTag()));
        QVERIFY2(!failure, qPrintable(failure.value_or(QString())));
        return;
    }
    // A folder without write permission would keep cleanup() from deleting what is in it, so the
    // rights come back however the test ends, also after a failed check.
    auto restorePermissions = qScopeGuard(
        [this] { QFile::setPermissions(m_destination, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner); });
    const QString title = QStringLiteral("T");
    QString folder = m_destination;
    const QByteArray previous = "the user's own text";
    if (situation == QLatin1String("missing")) {
        folder = m_destination + QStringLiteral("/missing");
    } else if (situation == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(m_destination + QLatin1Char('/') + title + QStringLiteral(".txt")));
    } else if (readOnly) {
        if (situation.endsWith(QLatin1String("existing"))) {
            QVERIFY(writeFile(m_destination + QStringLiteral("/T.txt"), previous));
        }
        // Has to come after the old file was written; from here on nothing can be created in the
        // folder or renamed into it.
        QVERIFY(QFile::setPermissions(m_destination, QFile::ReadOwner | QFile::ExeOwner));
    }
    m_delegate->setDestinationDirectory(QUrl::fromLocalFile(folder));
    setNotes({title});
    ModalAnswers answers({QStringLiteral("overwriteThis")});
    // A missing folder is offered for creation first; "No" leaves it missing.
    AlertTexts seen;
    // Queued beside the answer about existing files: a missing folder raises a message box with
    // buttons of its own, not the file-exists dialog.
    if (situation == QLatin1String("missing")) {
        answers.then<QMessageBox>([&seen](QMessageBox *box) { answerAlert(box, QStringLiteral("No"), &seen); });
    }
    LogCapture log;
    runExport();
    VERIFY_ALL_ANSWERED(answers);

    const QString path = folder + QLatin1Char('/') + title + QStringLiteral(".txt");
    const QMNote &item = m_delegate->arrayContent()[0];
    QCOMPARE(item.status(), QMNoteStatusFailed);
    QCOMPARE(QMNoteListModel::statusText(item), QStringLiteral("Failed: Item could not be written: ") + reason);
    QVERIFY(item.checked());
    QCOMPARE(log.lines, QStringList{QStringLiteral("Error - could not write \"%1\" - %2").arg(path, reason)});
    // A replacement that fails must leave the old file whole and no temporary file beside it. In
    // the other rows there is no file at the name at all.
    if (situation.endsWith(QLatin1String("existing"))) {
        QCOMPARE(readFile(path), previous);
        QCOMPARE(entries(m_destination), QStringList{QStringLiteral("T.txt")});
    } else {
        QCOMPARE(QFileInfo(path).isFile(), false);
    }
    // "No" is respected for the whole run: the writing itself must not create the folder on the
    // quiet.
    QCOMPARE(QFileInfo::exists(m_destination + QStringLiteral("/missing")), false);
    QCOMPARE(reportText(),
             QStringLiteral("Export finished with failures: 0 written, 0 skipped, 1 failed, 0 not reached."));
}

void TestExport::export_missingDestination_yesCreatesItWithParentsAndWrites()
{
    // Neither "new" nor "new/deeper" exists, so creating only the last level would fail.
    const QString folder = m_destination + QStringLiteral("/new/deeper");
    m_delegate->setDestinationDirectory(QUrl::fromLocalFile(folder));
    setNotes({QStringLiteral("T")});
    ModalAnswers alert;
    AlertTexts seen;
    alert.then<QMessageBox>([&seen](QMessageBox *box) { answerAlert(box, QStringLiteral("Yes"), &seen); });
    runExport();
    VERIFY_ALL_ANSWERED(alert);
    QCOMPARE(seen.text, QStringLiteral("Selected path does not exist"));
    QCOMPARE(seen.informativeText, QStringLiteral("Path \"%1\" does not exist. Create it?").arg(folder));
    QCOMPARE(seen.buttons, (QStringList{QStringLiteral("No"), QStringLiteral("Yes")}));
    QCOMPARE(m_delegate->arrayContent()[0].status(), QMNoteStatusSuccess);
    QVERIFY(QFileInfo(folder + QStringLiteral("/T.txt")).isFile());
}

void TestExport::export_fullDisk_data()
{
    QTest::addColumn<bool>("replacing");
    QTest::newRow("a new file is removed") << false;
    QTest::newRow("a replaced file stays as it was") << true;
}

// Uses a file system of 64 KiB that is really full, so the error comes from the system. If this
// user may not mount one, the same row is run again in a child process with a mount namespace of
// its own, and the child's result counts for this row.
void TestExport::export_fullDisk()
{
    QFETCH(bool, replacing);

    const QString folder = m_destination + QStringLiteral("/small");
    QVERIFY(QDir().mkpath(folder));
    QProcess mount;
    const QStringList arguments{QStringLiteral("-t"),       QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                QStringLiteral("size=64k"), QStringLiteral("tmpfs"), folder};
    mount.start(QStringLiteral("mount"), arguments);
    if (!mount.waitForFinished(10000) || mount.exitStatus() != QProcess::NormalExit || mount.exitCode() != 0) {
        QDir().rmdir(folder);
        // Not permitted to this user: the row runs again in a mount namespace of its own, unless
        // it already does.
        if (qEnvironmentVariableIsSet(insideMountNamespace)) {
            QFAIL("mounting a tmpfs failed even in a mount namespace of its own");
        }
        qputenv(insideMountNamespace, "1");
        bool allowed = false;
        const std::optional<QString> failure
            = runInOwnMountNamespace(QStringLiteral("export_fullDisk:") + QString::fromUtf8(QTest::currentDataTag()),
                                     &allowed);
        // Taken back at once, so that the next row in this process can start its own child.
        qunsetenv(insideMountNamespace);
        // A system that forbids user namespaces is no fault of the export, so the row is skipped;
        // a child that ran and failed is reported below.
        if (!allowed) {
            QSKIP("this system allows neither mounting a tmpfs nor a user namespace to mount one in");
        }
        QVERIFY2(!failure, qPrintable(failure.value_or(QString())));
        return;
    }
    // The mount has to go before cleanup() deletes the temporary folder, since a mount point
    // cannot be removed while in use. A guard does it on every way out of the function.
    auto unmount = qScopeGuard([folder] {
        QProcess::execute(QStringLiteral("umount"), {folder});
        QDir().rmdir(folder);
    });

    const QByteArray previous = "the user's own text";
    if (replacing) {
        QVERIFY(writeFile(folder + QStringLiteral("/Big.txt"), previous));
    }
    m_delegate->setDestinationDirectory(QUrl::fromLocalFile(folder));
    std::vector<QMNote> notes;
    // 256 KiB can never fit into 64 KiB, however much the file system needs for itself, so this
    // note fails for certain.
    notes.push_back(tickedNote(QStringLiteral("Big"), QByteArray(256 * 1024, 'b')));
    // Small enough to fit, but a full destination ends the run before them.
    for (int i = 0; i < 20; ++i) {
        notes.push_back(tickedNote(QStringLiteral("Small"), "fits"));
    }
    m_delegate->bindingArray().addObjectsFromArray(std::move(notes));
    ModalAnswers answerer({QStringLiteral("overwriteThis")});
    LogCapture log;
    runExport();

    const QString path = folder + QStringLiteral("/Big.txt");
    // The write fails for lack of space, which ends the run: one failed note, and twenty that are
    // not reached though each would fit. Other failures let the run go on, as "folder in the way"
    // in export_outcomes shows.
    const QMNote &big = m_delegate->arrayContent()[0];
    QCOMPARE(big.status(), QMNoteStatusFailed);
    QCOMPARE(QMNoteListModel::statusText(big),
             QStringLiteral("Failed: Item could not be written: No space left on device"));
    QVERIFY(big.checked());
    QCOMPARE(log.lines,
             QStringList{
                 QStringLiteral("Error - could not write \"%1\" - No space left on device - aborting").arg(path)});
    if (replacing) {
        QCOMPARE(readFile(path), previous);
    }
    // Nothing half-written is left, neither under the note's name nor as a temporary file.
    QCOMPARE(entries(folder), replacing ? QStringList{QStringLiteral("Big.txt")} : QStringList());
    for (std::size_t i = 1; i < m_delegate->arrayContent().size(); ++i) {
        QCOMPARE(m_delegate->arrayContent()[i].status(), QMNoteStatusSelected);
        QVERIFY(m_delegate->arrayContent()[i].checked());
    }
    QCOMPARE(reportText(),
             QStringLiteral(
                 "Export stopped, the destination is full: 0 written, 0 skipped, 1 failed, 20 not reached."));
}

void TestExport::export_caseInsensitiveDestination_data()
{
    addOutcomeColumns();

    const QMNoteStatus success = QMNoteStatusSuccess;
    // Traced on a folding file system: "Shopping.txt" is the run's own "SHOPPING.txt", so the
    // second note takes "Shopping 1.txt". For the third, "shopping.txt" and "shopping 1.txt" are
    // both the run's own files, which leaves "shopping 1 2.txt".
    const QStringList variants = strings({"SHOPPING", "Shopping", "shopping"});
    // The destination takes "Shopping.txt" for the run's own "SHOPPING.txt": the next name is
    // taken, never asked about, never written over.
    const QStringList names = strings({"SHOPPING.txt", "Shopping 1.txt", "shopping 1 2.txt"});
    QTest::newRow("fresh") << variants << QStringList() << QStringList() << QStringList() << names
                           << Statuses{success, success, success};
    // "Other" comes first and its answer covers the rest of the run. Taken for a user's file,
    // "Shopping.txt" would now be skipped without a word and the note lost; in the next row it
    // would replace "SHOPPING.txt".
    QTest::newRow("skip all") << QStringList{QStringLiteral("Other")} + variants << strings({"Other.txt"})
                              << strings({"skipAll"}) << strings({"Other.txt"})
                              << QStringList{QStringLiteral("Other.txt")} + names
                              << Statuses{QMNoteStatusSkipped, success, success, success};
    QTest::newRow("overwrite all") << QStringList{QStringLiteral("Other")} + variants << strings({"Other.txt"})
                                   << strings({"overrideAll"}) << strings({"Other.txt"})
                                   << QStringList{QStringLiteral("Other.txt")} + names
                                   << Statuses{success, success, success, success};
}

void TestExport::export_caseInsensitiveDestination()
{
    QFETCH(QStringList, titles);
    QFETCH(QStringList, existing);
    QFETCH(QStringList, answers);
    QFETCH(QStringList, asked);
    QFETCH(QStringList, names);
    QFETCH(Statuses, statuses);

    const QString folder = m_destination + QStringLiteral("/fat");
    // Lives until the function returns, so it is unmounted before cleanup() removes the temporary
    // folder. Nothing may hold a file open below it by then.
    const FoldingFileSystem fat(folder);
    if (!fat.isMounted()) {
        QSKIP(qPrintable(QStringLiteral("no case-insensitive file system to test on: ") + fat.failure));
    }
    for (const QString &name : existing) {
        QVERIFY(writeFile(folder + QLatin1Char('/') + name, oldContent(name)));
    }
    m_delegate->setDestinationDirectory(QUrl::fromLocalFile(folder));
    setNotes(titles);
    ModalAnswers answerer(answers);
    LogCapture log;
    runExport();

    QCOMPARE(answerer.askedNames(), asked);
    const std::vector<QMNote> &items = m_delegate->arrayContent();
    for (int i = 0; i < statuses.size(); ++i) {
        const QMNote &item = items[std::size_t(i)];
        QCOMPARE(item.status(), statuses[i]);
        QCOMPARE(readFile(folder + QLatin1Char('/') + names[i]),
                 statuses[i] == QMNoteStatusSuccess ? noteText(i) : oldContent(names[i]));
        // The row names the file where the destination made it differ from the title.
        if (statuses[i] == QMNoteStatusSuccess && names[i] != titles[i] + QStringLiteral(".txt")) {
            QCOMPARE(QMNoteListModel::statusText(item),
                     QStringLiteral("Success: Item has been exported as ") + names[i]);
        }
    }
    QStringList expected = names;
    expected.sort();
    QCOMPARE(entries(folder), expected);
    QCOMPARE(log.lines, QStringList());
    QCOMPARE(reportText(), report("finished", statuses));
}

// Where a name leads to a file the run wrote itself, the name is used, even where an entry of
// that name was there before the run: the file system is what decides which names are one. A
// hard link made while the run waits at a question stands in for a file system that folds.
void TestExport::export_ownFileUnderAnotherNameIsAUsedName()
{
    QVERIFY(writeFile(m_destination + QStringLiteral("/X.txt"), oldContent(QStringLiteral("X.txt"))));
    QVERIFY(writeFile(m_destination + QStringLiteral("/B.txt"), oldContent(QStringLiteral("B.txt"))));
    // The order carries the test: A is written first, X brings the question that gives time for
    // the change, and B then meets a name that was the user's file at the start but has become the
    // run's own.
    setNotes(strings({"A", "X", "B"}));
    ModalAnswers answerer({QStringLiteral("overrideAll")});
    // The old file has to go first, as link() refuses a name that exists. The answer to X is
    // "overwrite all", so if B.txt were still taken for the user's file, it would be replaced
    // without a question.
    answerer.onQuestion = [this] {
        QFile::remove(m_destination + QStringLiteral("/B.txt"));
        QVERIFY(::link(QFile::encodeName(m_destination + QStringLiteral("/A.txt")).constData(),
                       QFile::encodeName(m_destination + QStringLiteral("/B.txt")).constData())
                == 0);
    };
    runExport();

    QCOMPARE(answerer.askedNames(), strings({"X.txt"}));
    QCOMPARE(readFile(m_destination + QStringLiteral("/A.txt")), noteText(0));
    QCOMPARE(readFile(m_destination + QStringLiteral("/X.txt")), noteText(1));
    QCOMPARE(readFile(m_destination + QStringLiteral("/B 1.txt")), noteText(2));
    // Equal inode numbers show that both names still lead to one file: the run neither wrote
    // through B.txt nor replaced it.
    QCOMPARE(entryStatus(m_destination + QStringLiteral("/B.txt")).st_ino,
             entryStatus(m_destination + QStringLiteral("/A.txt")).st_ino);
    QCOMPARE(QMNoteListModel::statusText(m_delegate->arrayContent()[2]),
             QStringLiteral("Success: Item has been exported as B 1.txt"));
    QCOMPARE(reportText(), QStringLiteral("Export finished: 3 written, 0 skipped, 0 failed, 0 not reached."));
}

void TestExport::export_entryThatCameAtANewNameIsLeftAlone_data()
{
    // What another program puts at "C.txt" while the question about "X.txt" waits, and the answer.
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("answer");
    QTest::newRow("a file, overwrite this") << "file"
                                            << "overwriteThis";
    QTest::newRow("a folder, overwrite all") << "folder"
                                             << "overrideAll";
    QTest::newRow("a dangling link, skip this") << "dangling link"
                                                << "skipThis";
}

// A name that was free when the run looked at the folder and is taken before its note's file gets
// it: the exclusive link finds the entry, which was never the user's file at that name when the
// run began, so the note takes the next name unasked and the entry stays as it came.
void TestExport::export_entryThatCameAtANewNameIsLeftAlone()
{
    QFETCH(QString, entry);
    QFETCH(QString, answer);

    const QString came = m_destination + QStringLiteral("/C.txt");
    QVERIFY(writeFile(m_destination + QStringLiteral("/X.txt"), oldContent(QStringLiteral("X.txt"))));
    // "C" comes after the note that asks, so the run has looked at the folder already but has not
    // yet named C's file when the question opens.
    setNotes(strings({"X", "C"}));
    ModalAnswers answerer({answer});
    // Stands in for another program. The three kinds need separate care: a folder cannot be
    // replaced by a file, and a dangling link looks like a missing file to a check that follows
    // links.
    answerer.onQuestion = [&] {
        if (entry == QLatin1String("file")) {
            QVERIFY(writeFile(came, oldContent(QStringLiteral("C.txt"))));
        } else if (entry == QLatin1String("folder")) {
            QVERIFY(QDir().mkpath(came));
        } else {
            QVERIFY(makeLink(QStringLiteral("missing.txt"), came));
        }
    };
    runExport();

    // One question only. The entry at "C.txt" is not asked about, whether the answer to X covered
    // one file or all of them.
    QCOMPARE(answerer.askedNames(), strings({"X.txt"}));
    const bool skipped = answer == QLatin1String("skipThis");
    QCOMPARE(readFile(m_destination + QStringLiteral("/X.txt")),
             skipped ? oldContent(QStringLiteral("X.txt")) : noteText(0));
    QCOMPARE(readFile(m_destination + QStringLiteral("/C 1.txt")), noteText(1));
    if (entry == QLatin1String("file")) {
        QCOMPARE(readFile(came), oldContent(QStringLiteral("C.txt")));
    } else if (entry == QLatin1String("folder")) {
        QVERIFY(S_ISDIR(entryStatus(came).st_mode));
    } else {
        // symLinkTarget gives an absolute path, though the link was made with a relative one, so
        // the expected value is built from the destination.
        QCOMPARE(QFile::symLinkTarget(came), m_destination + QStringLiteral("/missing.txt"));
    }
    QCOMPARE(entries(m_destination), strings({"C 1.txt", "C.txt", "X.txt"}));
    QCOMPARE(QMNoteListModel::statusText(m_delegate->arrayContent()[1]),
             QStringLiteral("Success: Item has been exported as C 1.txt"));
    QCOMPARE(reportText(), report("finished", skipped ? Statuses{QMNoteStatusSkipped, QMNoteStatusSuccess}
                                                      : Statuses{QMNoteStatusSuccess, QMNoteStatusSuccess}));
}

void TestExport::export_refusedCharacters_data()
{
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QStringList>("names");
    for (const char *character : {":", "?", "*", "<", ">", "|", "\"", "\\", "\x01", "\x1f"}) {
        const QString title = QStringLiteral("a") + QLatin1String(character) + QStringLiteral("b");
        // Control characters cannot be shown in a row's name, so 0x1f appears there as U+001F:
        // written in hexadecimal, in capitals, filled up to four digits. The printable ones stand
        // for themselves.
        const QByteArray shown
            = character[0] < 0x20
                ? QByteArray("U+") + QByteArray::number(character[0], 16).toUpper().rightJustified(4, '0')
                : QByteArray(character);
        QTest::addRow("a%sb", shown.constData()) << QStringList{title} << QStringList{QStringLiteral("a_b.txt")};
    }
    // The names tried again are names of the run like any other.
    QTest::newRow("two titles meet on one name")
        << strings({"a:b", "a?b", "a_b"}) << strings({"a_b.txt", "a_b 1.txt", "a_b 1 2.txt"});
    QTest::newRow("all of them at once") << strings({"\"Q: <1|2>?\" *\\"}) << strings({"_Q_ _1_2___ __.txt"});
}

// A title the destination refuses for its characters is written once more with them replaced.
void TestExport::export_refusedCharacters()
{
    QFETCH(QStringList, titles);
    QFETCH(QStringList, names);

    const QString folder = m_destination + QStringLiteral("/fat");
    const FoldingFileSystem fat(folder);
    if (!fat.isMounted()) {
        QSKIP(qPrintable(QStringLiteral("no FAT file system to test on: ") + fat.failure));
    }
    m_delegate->setDestinationDirectory(QUrl::fromLocalFile(folder));
    setNotes(titles);
    LogCapture log;
    runExport();

    const std::vector<QMNote> &items = m_delegate->arrayContent();
    for (int i = 0; i < titles.size(); ++i) {
        const QMNote &item = items[std::size_t(i)];
        QCOMPARE(item.status(), QMNoteStatusSuccess);
        QCOMPARE(readFile(folder + QLatin1Char('/') + names[i]), noteText(i));
        // The status has to name the file whenever characters of the title were replaced. "a_b"
        // has nothing to replace and is numbered only because of its neighbours, so it is left out
        // here.
        if (QMExportNames::withPortableCharacters(titles[i]) != titles[i]) {
            QCOMPARE(QMNoteListModel::statusText(item),
                     QStringLiteral("Success: Item has been exported as ") + names[i]);
        }
    }
    QStringList expected = names;
    expected.sort();
    QCOMPARE(entries(folder), expected);
    QCOMPARE(log.lines, QStringList());
}

// The rows share one idea: the name in the destination is what gets replaced, never what it leads
// to, and whatever stands there is not opened to find out.
void TestExport::export_unusualTargets_data()
{
    // What is at "T.txt" in the destination before the run. Beside the destination lies "outside"
    // with "file.txt"; nothing there may change.
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("answer");
    // Overwritten: a regular file with the note's text, with these permission bits (-1: a new file's).
    QTest::addColumn<int>("mode");

    // Writing through the link would create "made.txt" outside the destination; the list of
    // entries there would show it.
    QTest::newRow("dangling link, overwritten") << "dangling link"
                                                << "overwriteThis" << -1;
    QTest::newRow("dangling link, skipped") << "dangling link"
                                            << "skipThis" << -1;
    QTest::newRow("link to a file outside, overwritten") << "outside link"
                                                         << "overwriteThis" << -1;
    QTest::newRow("link to a file outside, skipped") << "outside link"
                                                     << "skipThis" << -1;
    QTest::newRow("file swapped for a link while the dialog waits") << "swapped"
                                                                    << "overwriteThis" << -1;
    // Opening a pipe for writing waits for a reader. No reader comes in this test, so a run that
    // opened it would hang instead of failing.
    QTest::newRow("named pipe, overwritten") << "fifo"
                                             << "overwriteThis" << -1;
    QTest::newRow("named pipe, skipped") << "fifo"
                                         << "skipThis" << -1;
    // Reading the old file, to compare or to save it, would mean 64 GiB of zeros. The bits 0640
    // also show that a replacement takes over the permissions of the regular file it replaces.
    QTest::newRow("sparse 64 GiB file, never read") << "sparse"
                                                    << "overwriteThis" << 0640;
    QTest::newRow("link to /dev/zero, never read") << "zero link"
                                                   << "overwriteThis" << -1;
    // 0604 is a combination no usual umask produces, so finding it afterwards cannot be chance.
    QTest::newRow("plain file keeps its permissions") << "plain"
                                                      << "overwriteThis" << 0604;
}

void TestExport::export_unusualTargets()
{
    QFETCH(QString, target);
    QFETCH(QString, answer);
    QFETCH(int, mode);

    const QString destination = m_destination + QStringLiteral("/dest");
    const QString outside = m_destination + QStringLiteral("/outside");
    const QString path = destination + QStringLiteral("/T.txt");
    const QByteArray outsideText = "outside text";
    QVERIFY(QDir().mkpath(destination));
    QVERIFY(writeFile(outside + QStringLiteral("/file.txt"), outsideText));
    // The first three kinds are links, the fourth a pipe; the rest begin as a regular file. For
    // "swapped" that file turns into a link only while the question is open.
    if (target == QLatin1String("dangling link")) {
        QVERIFY(makeLink(QStringLiteral("../outside/made.txt"), path));
    } else if (target == QLatin1String("outside link")) {
        QVERIFY(makeLink(QStringLiteral("../outside/file.txt"), path));
    } else if (target == QLatin1String("zero link")) {
        QVERIFY(makeLink(QStringLiteral("/dev/zero"), path));
    } else if (target == QLatin1String("fifo")) {
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0644), 0);
    } else {
        QVERIFY(writeFile(path, "old"));
        if (target == QLatin1String("sparse")) {
            // Only the length is set, so the file takes next to no space on the disk.
            QVERIFY(QFile::resize(path, qint64(64) << 30));
        }
        if (mode >= 0) {
            QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode_t(mode)), 0);
        }
    }
    // The full mode includes the type, so a skipped pipe or link is shown to be still a pipe or
    // link. The link's target is kept beside it; for anything that is no link it is empty.
    const mode_t before = entryStatus(path).st_mode;
    const QByteArray linkBefore = QFile::encodeName(QFile::symLinkTarget(path));

    m_delegate->setDestinationDirectory(QUrl::fromLocalFile(destination));
    setNotes({QStringLiteral("T")});
    ModalAnswers answerer({answer});
    // The entry changes after the run has seen it and before it is replaced. A run that relied on
    // its earlier look would write through the new link into the file outside.
    if (target == QLatin1String("swapped")) {
        answerer.onQuestion = [path] {
            QFile::remove(path);
            makeLink(QStringLiteral("../outside/file.txt"), path);
        };
    }
    runExport();

    // Anything at the name counts as there and is asked about, with the path inside the destination.
    QCOMPARE(answerer.askedNames(), QStringList{QStringLiteral("T.txt")});
    QCOMPARE(answerer.questions[0].folder, destination);
    const QMNote &item = m_delegate->arrayContent()[0];
    if (answer == QLatin1String("skipThis")) {
        QCOMPARE(item.status(), QMNoteStatusSkipped);
        QCOMPARE(entryStatus(path).st_mode, before);
        QCOMPARE(QFile::encodeName(QFile::symLinkTarget(path)), linkBefore);
    } else {
        QCOMPARE(item.status(), QMNoteStatusSuccess);
        // entryStatus() does not follow links, so this fails if the link survived and was merely
        // written through.
        QVERIFY(isRegularFile(path));
        QCOMPARE(readFile(path), noteText(0));
        if (mode >= 0) {
            QCOMPARE(int(permissions(path)), mode);
        } else {
            // The process mask can only be read by setting it, so it is set to zero and put back
            // at once. With a mask of 022 a new file gets 0644.
            const mode_t umask = ::umask(0);
            ::umask(umask);
            QCOMPARE(permissions(path), 0666 & ~umask);
        }
    }
    // The destination holds the one name and no temporary file; outside nothing changed.
    QCOMPARE(entries(destination), QStringList{QStringLiteral("T.txt")});
    QCOMPARE(entries(outside), QStringList{QStringLiteral("file.txt")});
    QCOMPARE(readFile(outside + QStringLiteral("/file.txt")), outsideText);
}

// Runs in two processes. The parent starts this same program for this one test with the folder in
// an environment variable; the child finds the variable and takes the first branch. init() has
// given the child a folder of its own, but it writes into the parent's.
void TestExport::writer_killedHalfwayThroughAReplace_leavesTheOldFile()
{
    if (const QByteArray folder = qgetenv(crashChildFolder); !folder.isEmpty()) {
        // The child: a file size limit stops the write halfway, and the signal it raises holds the
        // process there until the parent kills it.
        const rlimit limit{1 << 20, RLIM_INFINITY};
        QCOMPARE(::setrlimit(RLIMIT_FSIZE, &limit), 0);
        struct sigaction action
        {
        };
        action.sa_handler = atTheFileSizeLimit;
        QCOMPARE(::sigaction(SIGXFSZ, &action, nullptr), 0);
        // Works on the writer alone, without delegate or notes, so the child holds nothing but the
        // one temporary file.
        QMNoteFileWriter writer(QFile::decodeName(folder));
        QMNoteFileWriter::Pending file;
        writer.writeReplacement(&file, "T.txt", QByteArray(8 << 20, 'n'), {});
        QFAIL("the write went past the file size limit");
    }

    const QString path = m_destination + QStringLiteral("/T.txt");
    const QByteArray previous = "the user's own text";
    QVERIFY(writeFile(path, previous));
    // These rights are 0640, checked after the kill. They would change if the writer had put its
    // own file in place or had touched the old one.
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    // Entries named like the writer's temporary files that are none of its files.
    const QString lookalike = QStringLiteral(".quillmere-partial-0123456789ab");
    QVERIFY(QDir().mkpath(m_destination + QLatin1Char('/') + lookalike));
    QVERIFY(writeFile(m_destination + QStringLiteral("/.quillmere-partial-mine.txt"), "the user's"));

    QProcess child;
    QProcessEnvironment environment = childEnvironment();
    environment.insert(QString::fromLatin1(crashChildFolder), m_destination);
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("writer_killedHalfwayThroughAReplace_leavesTheOldFile")});
    QByteArray output;
    // The mark may arrive in pieces and Qt Test prints lines of its own, so output is gathered
    // until the mark is in it. The loop also ends when the child exits or stays silent for a
    // minute; the check after it then shows the output.
    while (!output.contains(halfwayMark) && child.waitForReadyRead(60000)) {
        output += child.readAllStandardOutput();
    }
    QVERIFY2(output.contains(halfwayMark), output.constData());
    // Killed without a chance to tidy up, as in a crash or a power cut to the program. The exit
    // status confirms that the child did not end by itself before that.
    child.kill();
    QVERIFY(child.waitForFinished(60000));
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);

    // Killed halfway: the old file whole, its permissions too, and the half-written temporary file.
    QCOMPARE(readFile(path), previous);
    QCOMPARE(permissions(path), mode_t(0640));
    // Twelve digits or small letters after the prefix. The folder made above fits this pattern too
    // and is taken out, so what is left is the child's file.
    QStringList temporaries
        = entries(m_destination).filter(QRegularExpression(QStringLiteral("^\\.quillmere-partial-[0-9a-z]{12}$")));
    temporaries.removeOne(lookalike);
    QCOMPARE(temporaries.size(), 1);
    // Exactly the limit of 1 MiB: the write really was stopped in the middle, not before it began
    // or after it was done.
    QCOMPARE(QFileInfo(m_destination + QLatin1Char('/') + temporaries[0]).size(), qint64(1 << 20));

    // The next export into the folder removes it, and only it.
    setNotes({QStringLiteral("U")});
    runExport();
    QCOMPARE(entries(m_destination), (QStringList{lookalike, QStringLiteral(".quillmere-partial-mine.txt"),
                                                  QStringLiteral("T.txt"), QStringLiteral("U.txt")}));
    QCOMPARE(readFile(path), previous);
}

void TestExport::writer_replacementOfTheSameBytesKeepsTheFile_data()
{
    // What is at "T.txt" before a replacement with the text "text": a file holding these bytes,
    // or a link to a file outside that holds them, or a file that is also named "outside.txt".
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("link");
    // The date the replacement is to have: the note's, or none for the time of the write.
    QTest::addColumn<bool>("dated");
    // The date of the file before: the note's, or an older one.
    QTest::addColumn<bool>("datedAsTheNote");
    // The file there is the same file afterwards (the same inode), else a new one.
    QTest::addColumn<bool>("kept");

    QTest::newRow("the same bytes and date") << QByteArray("text") << "" << true << true << true;
    QTest::newRow("the same bytes, an older date") << QByteArray("text") << "" << true << false << true;
    QTest::newRow("the same bytes, dated at the write") << QByteArray("text") << "" << false << false << true;
    QTest::newRow("a byte differs") << QByteArray("texT") << "" << true << true << false;
    QTest::newRow("the same bytes and more") << QByteArray("text\n") << "" << true << true << false;
    // The comparison has to cover the length as well: here the old bytes are the beginning of the
    // new ones, in the row above it is the other way round.
    QTest::newRow("the same bytes cut short") << QByteArray("tex") << "" << true << true << false;
    // The link's target has the right bytes, yet the name itself must become a regular file.
    // Keeping the link would also set the date of a file outside.
    QTest::newRow("a link to a file of the same bytes") << QByteArray("text") << "symbolic" << true << true << false;
    QTest::newRow("a file of the same bytes with a second name")
        << QByteArray("text") << "hard" << true << true << false;
}

void TestExport::writer_replacementOfTheSameBytesKeepsTheFile()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, link);
    QFETCH(bool, dated);
    QFETCH(bool, datedAsTheNote);
    QFETCH(bool, kept);

    const QString destination = m_destination + QStringLiteral("/dest");
    const QString outside = m_destination + QStringLiteral("/outside.txt");
    const QString path = destination + QStringLiteral("/T.txt");
    QVERIFY(QDir().mkpath(destination));
    // Times are nanoseconds since 1970: whole seconds times a thousand million. noteDate has a
    // fraction of a second, so rounding to seconds or milliseconds on the way to the disk would
    // fail the comparison.
    constexpr qint64 noteDate = qint64(1315255721) * 1'000'000'000 + 21611000;
    constexpr qint64 olderDate = qint64(946684800) * 1'000'000'000;
    const bool symbolic = link == QLatin1String("symbolic");
    // With a symbolic link the bytes lie in the outside file. In the other rows they lie at the
    // path itself, and a hard link then gives that same file its second name.
    QVERIFY(writeFile(symbolic ? outside : path, before));
    QVERIFY(setModificationTime(symbolic ? outside : path, datedAsTheNote ? noteDate : olderDate));
    if (symbolic) {
        QVERIFY(makeLink(QStringLiteral("../outside.txt"), path));
    } else if (!link.isEmpty()) {
        QCOMPARE(::link(QFile::encodeName(path).constData(), QFile::encodeName(outside).constData()), 0);
    }
    // Taken from the entry itself. For a link this is the link's own inode, so a link replaced by
    // a file counts as new.
    const ino_t inodeBefore = entryStatus(path).st_ino;
    // File systems stamp files from a clock that may lag the precise one by a tick.
    const qint64 writeStart = (QDateTime::currentMSecsSinceEpoch() - 1000) * 1'000'000;

    // The three steps belong together in this order: write the replacement, bring its data to the
    // disk, then give it the name. Naming it before the sync could leave a name with incomplete
    // data after a power loss. Each step returns 0 on success.
    QMNoteFileWriter writer(destination);
    QMNoteFileWriter::Pending file;
    QCOMPARE(writer.writeReplacement(&file, "T.txt", "text",
                                     dated ? QMNoteFileWriter::ModificationTime(noteDate) : std::nullopt),
             0);
    QCOMPARE(writer.syncData({&file}), 0);
    QCOMPARE(writer.giveName(&file), 0);

    QVERIFY(isRegularFile(path));
    QCOMPARE(readFile(path), QByteArray("text"));
    QCOMPARE(entryStatus(path).st_ino == inodeBefore, kept);
    // `made` has to describe the file that stands at the name in the end, whether it was newly
    // written or the old one was kept; its second part is the inode number.
    QCOMPARE(file.made.second, quint64(entryStatus(path).st_ino));
    if (dated) {
        QCOMPARE(modificationTime(path), noteDate);
    } else {
        // Without a date from the note, the file must look freshly written even if its bytes were
        // already right and it was kept, so its older time has to be renewed.
        QVERIFY(modificationTime(path) >= writeStart);
    }
    // No temporary file is left, and a link's target, or the file's other name, is never touched.
    QCOMPARE(entries(destination), QStringList{QStringLiteral("T.txt")});
    if (!link.isEmpty()) {
        QCOMPARE(readFile(outside), before);
        QCOMPARE(modificationTime(outside), datedAsTheNote ? noteDate : olderDate);
    }
}

// A name of the right form is not enough to delete a file: the user's file has that form and
// stays. What must go is the file of an export that has ended, and what must stay is that of one
// still at work.
void TestExport::writer_cleanUpRemovesOnlyLeftovers_data()
{
    // What lies in the folder when the next export starts, and whether that export removes it.
    QTest::addColumn<QString>("entry");
    QTest::addColumn<bool>("removed");
    QTest::newRow("a note whose title is a temporary file's name") << "title" << false;
    QTest::newRow("a user's file of a temporary file's shape") << "user's" << false;
    QTest::newRow("the temporary file of an export that was killed") << "killed" << true;
    QTest::newRow("the temporary file of an export that still runs") << "running" << false;
}

void TestExport::writer_cleanUpRemovesOnlyLeftovers()
{
    // Checked before the row's data is fetched. The child is started for the whole test function,
    // but it never gets past this branch and so never reaches a second row.
    if (const QByteArray folder = qgetenv(holdingChildFolder); !folder.isEmpty()) {
        // The child: a replacement written and not yet named, as its export holds it before its
        // group's sync, until the parent kills it.
        QMNoteFileWriter writer(QFile::decodeName(folder));
        QMNoteFileWriter::Pending file;
        QCOMPARE(writer.writeReplacement(&file, "T.txt", "held", {}), 0);
        [[maybe_unused]] const ssize_t told = ::write(STDOUT_FILENO, holdingMark, sizeof(holdingMark) - 1);
        // The writer and its pending file have to stay alive, as they are what marks the export as
        // running. Leaving the block would destroy both.
        for (;;) {
            ::pause();
        }
    }
    QFETCH(QString, entry);
    QFETCH(bool, removed);

    QString name;
    QProcess child;
    // In the "running" row the child has to live through the parent's export, so it is killed only
    // on the way out. The guard also acts after a failed check; for a child never started, kill()
    // does nothing.
    auto killChild = qScopeGuard([&child] {
        child.kill();
        child.waitForFinished(60000);
    });
    if (entry == QLatin1String("title")) {
        // With ".txt" the title gives twelve characters after the prefix, as many as a temporary
        // file has, but one of them is a dot. The note is a real export and must survive the next
        // one.
        setNotes({QStringLiteral(".quillmere-partial-abcdefgh")});
        runExport();
        name = QStringLiteral(".quillmere-partial-abcdefgh.txt");
        QCOMPARE(m_delegate->arrayContent()[0].status(), QMNoteStatusSuccess);
    } else if (entry == QLatin1String("user's")) {
        name = QStringLiteral(".quillmere-partial-0123456789ab");
        QVERIFY(writeFile(m_destination + QLatin1Char('/') + name, "the user's"));
    } else {
        QProcessEnvironment environment = childEnvironment();
        environment.insert(QString::fromLatin1(holdingChildFolder), m_destination);
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("writer_cleanUpRemovesOnlyLeftovers")});
        QByteArray output;
        while (!output.contains(holdingMark) && child.waitForReadyRead(60000)) {
            output += child.readAllStandardOutput();
        }
        QVERIFY2(output.contains(holdingMark), output.constData());
        // The replacement has no final name yet, so the temporary file is the only entry. Its name
        // is random to this test and is read from the folder.
        const QStringList temporaries = entries(m_destination);
        QCOMPARE(temporaries.size(), 1);
        name = temporaries[0];
        if (entry == QLatin1String("killed")) {
            // Waiting for the end matters: until the process is gone, its file would still count
            // as belonging to a running export.
            child.kill();
            QVERIFY(child.waitForFinished(60000));
        }
    }
    const QString path = m_destination + QLatin1Char('/') + name;
    QVERIFY(QFileInfo::exists(path));

    setNotes({QStringLiteral("U")});
    // The export of an unrelated note is what triggers the cleaning. It has to succeed in every
    // row, also beside another export that is still at work in the same folder.
    runExport();
    QCOMPARE(m_delegate->arrayContent()[0].status(), QMNoteStatusSuccess);
    QCOMPARE(QFileInfo::exists(path), !removed);
    QVERIFY(QFileInfo::exists(m_destination + QStringLiteral("/U.txt")));
}

// Notes A and B, then C whose file exists, then D: when the question about C comes, A and B are
// written under their names with their whole texts and shown as such, and D is not written yet;
// Abort keeps it so.
void TestExport::export_questionWaitsForTheNotesBeforeIt()
{
    QVERIFY(writeFile(m_destination + QStringLiteral("/C.txt"), oldContent(QStringLiteral("C.txt"))));
    setNotes({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")});
    ModalAnswers answerer({QStringLiteral("abort")});
    QStringList seen;
    Statuses shown;
    // Runs while the question about C is open, the one moment at which the state halfway through
    // can be seen. The lists are kept for checks after the run, since a failed check in here would
    // leave only the lambda.
    answerer.onQuestion = [&] {
        seen = entries(m_destination);
        for (int i = 0; i < 2; ++i) {
            // 'A' + i gives the names "A" and "B" for notes 0 and 1. Their files must be complete,
            // not just present, as the user may leave the question open for a long time.
            QCOMPARE(readFile(m_destination + QLatin1Char('/') + QString(QLatin1Char('A' + i))
                              + QStringLiteral(".txt")),
                     noteText(i));
        }
        for (const QMNote &note : m_delegate->arrayContent()) {
            shown.append(note.status());
        }
    };
    runExport();
    QCOMPARE(seen, (QStringList{QStringLiteral("A.txt"), QStringLiteral("B.txt"), QStringLiteral("C.txt")}));
    // C has no result while its question is open and still shows as Selected, like D.
    QCOMPARE(shown, (Statuses{QMNoteStatusSuccess, QMNoteStatusSuccess, QMNoteStatusSelected, QMNoteStatusSelected}));
    QCOMPARE(entries(m_destination), seen);
    QCOMPARE(readFile(m_destination + QStringLiteral("/C.txt")), oldContent(QStringLiteral("C.txt")));
}

void TestExport::exportAction_throughTheWindow()
{
    // This lies inside m_destination, which is "out" in the temporary folder. A source beside it
    // would fail the check in cleanup() that "out" is the only entry.
    const QString source = m_dir->filePath(QStringLiteral("out/source"));
    // The "e" after the sharp s is written \x65, because a plain "e" would be read as a third
    // hexadecimal digit of the escape before it.
    QVERIFY(writeFile(source + QStringLiteral("/a.note"), tomboyNote("Café", "Café\n\nStra\xC3\x9F\x65 – 12")));
    QVERIFY(writeFile(source + QStringLiteral("/sub/b.note"), tomboyNote("Plan/2024", "Plan &amp; more")));
    QVERIFY(writeFile(source + QStringLiteral("/c.note"), tomboyNote("Left alone", "not ticked")));
    const QString destination = m_destination + QStringLiteral("/export");
    QVERIFY(writeFile(destination + QStringLiteral("/Plan_2024.txt"), "old plan"));

    // The window owns a delegate of its own. The fixture's is dropped so that only one of them
    // works on settings and dialogs.
    m_delegate.reset();
    QMMainWindow window;
    QMAppDelegate *delegate = window.delegate();
    showLoaded(window, source, destination);
    QCOMPARE(delegate->arrayContent().size(), std::size_t(3));

    // Looks the rows up by title, since the order in which files are found or sorted is no part of
    // this test; -1 means the title is missing.
    auto rowOf = [delegate](const QString &title) {
        for (std::size_t i = 0; i < delegate->arrayContent().size(); ++i) {
            if (delegate->arrayContent()[i].title() == title) {
                return int(i);
            }
        }
        return -1;
    };
    const int cafe = rowOf(QStringLiteral("Café"));
    const int plan = rowOf(QStringLiteral("Plan/2024"));
    const int alone = rowOf(QStringLiteral("Left alone"));
    QVERIFY(cafe >= 0 && plan >= 0 && alone >= 0);
    auto *table = window.findChild<QTableView *>(QStringLiteral("tableView"));
    // Ticks two of the three through the model, as a click on a check box in the list would, so
    // the label and the button have to follow by themselves.
    for (const int row : {cafe, plan}) {
        QVERIFY(table->model()->setData(table->model()->index(row, QMNoteListModel::TitleColumn), Qt::Checked,
                                        Qt::CheckStateRole));
    }

    auto *label = window.findChild<QLabel *>(QStringLiteral("statusLabel"));
    auto *hint = window.findChild<QLabel *>(QStringLiteral("emptyHint"));
    auto *bar = window.findChild<QProgressBar *>(QStringLiteral("progressbar"));
    auto *exportButton = window.findChild<QPushButton *>(QStringLiteral("exportButton"));
    QCOMPARE(label->text(), QStringLiteral("2 of 3 items selected"));
    ModalAnswers answerer({QStringLiteral("overwriteThis")});
    bool waitingAtQuestion = false;
    int barValueAtQuestion = -1;
    int barMaximumAtQuestion = -1;
    // The values are only recorded here and compared after the run. The bar can be read at this
    // moment because the window goes on living behind the question.
    answerer.onQuestion = [&] {
        waitingAtQuestion = delegate->waiting();
        barValueAtQuestion = bar->value();
        barMaximumAtQuestion = bar->maximum();
    };
    // The click only requests the export. The checks below run before the event loop gets its
    // turn, so they see the window as it is between the request and the work.
    QTest::mouseClick(exportButton, Qt::LeftButton);

    // The request: busy at once, the work a second later.
    QCOMPARE(label->text(), QStringLiteral("Exporting…"));
    QVERIFY(hint->isHidden());
    QVERIFY(!exportButton->isEnabled());
    QVERIFY(!table->isEnabled());
    QVERIFY(bar->isVisible());
    QVERIFY(delegate->dirty());
    QTRY_VERIFY_WITH_TIMEOUT(!delegate->loading(), 10000);

    QCOMPARE(answerer.askedNames(), QStringList{QStringLiteral("Plan_2024.txt")});
    QVERIFY(waitingAtQuestion);
    QCOMPARE(barMaximumAtQuestion, 2);
    // The bar counts the ticked notes that are done, so its maximum is 2 and not 3. At the
    // question it stands at 1 if "Café" came before the plan, else at 0.
    QCOMPARE(barValueAtQuestion, cafe < plan ? 1 : 0);
    QCOMPARE(readFile(destination + QStringLiteral("/Café.txt")), QByteArray("Café\n\nStra\xC3\x9F\x65 – 12"));
    // The note's file holds "&amp;", which is XML for a single "&"; the exported text has the
    // character itself.
    QCOMPARE(readFile(destination + QStringLiteral("/Plan_2024.txt")), QByteArray("Plan & more"));
    QCOMPARE(entries(destination), (QStringList{QStringLiteral("Café.txt"), QStringLiteral("Plan_2024.txt")}));
    QCOMPARE(delegate->arrayContent()[std::size_t(cafe)].status(), QMNoteStatusSuccess);
    QCOMPARE(delegate->arrayContent()[std::size_t(plan)].status(), QMNoteStatusSuccess);
    QCOMPARE(delegate->arrayContent()[std::size_t(alone)].status(), QMNoteStatusNotSelected);
    QCOMPARE(table->model()->index(cafe, QMNoteListModel::TitleColumn).data(Qt::CheckStateRole).value<Qt::CheckState>(),
             Qt::Unchecked);
    // Both written notes lost their ticks, so nothing is selected any more and the export button
    // is off until the user ticks again.
    QCOMPARE(label->text(), QStringLiteral("0 of 3 items selected"));
    QVERIFY(!exportButton->isEnabled());
    QVERIFY(hint->isHidden());
    QVERIFY(!delegate->dirty());
    QVERIFY(table->isEnabled());
    QVERIFY(bar->isHidden());
    QCOMPARE(delegate->curProgress(), 2.0);
    QVERIFY(!QMFileExistsAlertController::sharedInstance()->window()->isVisible());

    // The report stays in the window, as text for a screen reader too, with a way to the files.
    auto *report = window.findChild<QLabel *>(QStringLiteral("exportReportLabel"));
    const QString reported = QStringLiteral("Export finished: 2 written, 0 skipped, 0 failed, 0 not reached.");
    QVERIFY(report->isVisible());
    QCOMPARE(report->text(), reported);
    QAccessibleInterface *readOut = QAccessible::queryAccessibleInterface(report);
    QCOMPARE(readOut->text(QAccessible::Name), reported);
    // Said once: the description does not repeat the name.
    QCOMPARE(readOut->text(QAccessible::Description), QString());
    // The panel is a notification, which a screen reader speaks as it shows, by its report.
    QAccessibleInterface *panel = QAccessible::queryAccessibleInterface(report->parentWidget());
    QCOMPARE(panel->role(), QAccessible::Notification);
    QCOMPARE(panel->text(QAccessible::Name), reported);
    // Has to exist before the button is clicked, or the desktop's own file manager would open.
    FileManager fileManager;
    // The chosen folder changes after the export. The button belongs to the report, so it must
    // open the folder the files went to and not the one chosen since.
    delegate->setDestinationDirectory(QUrl::fromLocalFile(m_destination));
    QTest::mouseClick(window.findChild<QPushButton *>(QStringLiteral("openDestinationButton")), Qt::LeftButton);
    QCOMPARE(fileManager.opened, QList<QUrl>{QUrl::fromLocalFile(destination)});
    // Until the next load.
    delegate->setSourceDirectory(QUrl::fromLocalFile(source + QStringLiteral("/sub")));
    QVERIFY(!report->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(!delegate->loading(), 10000);
    QVERIFY(!report->isVisible());
    window.close();
}

// The format and its options as a user chooses them in the window: the files are Markdown in
// their notebooks' folders, the links between them follow the folders, the template is left out,
// and the next window shows the same choices.
void TestExport::exportAction_markdownWithItsOptions()
{
    const QString source = m_dir->filePath(QStringLiteral("out/md-source"));
    // One note in the notebook "Book" with a link and bold text, one outside any notebook, and one
    // template. The link names its target as "other" while the note is titled "Other", so titles
    // are matched without regard to case.
    QVERIFY(writeFile(source + QStringLiteral("/a.note"),
                      tomboyNote("Start", "Start\nsee <link:internal>other</link:internal>, <bold>now</bold>",
                                 "2011-03-04T10:00:00.0000000+01:00", "Book")));
    QVERIFY(writeFile(source + QStringLiteral("/b.note"), tomboyNote("Other", "Other\nthe end")));
    QVERIFY(writeFile(source + QStringLiteral("/c.note"),
                      tomboyNote("Book Template", "Book Template\nnew", "2011-03-04T10:00:00.0000000+01:00")
                          .replace("</note>", "<tags><tag>system:template</tag></tags></note>")));
    const QString destination = m_destination + QStringLiteral("/md");
    QVERIFY(QDir().mkpath(destination));

    m_delegate.reset();
    {
        QMMainWindow window;
        QMAppDelegate *delegate = window.delegate();
        showLoaded(window, source, destination);
        auto *format = window.findChild<QComboBox *>(QStringLiteral("formatChoice"));
        auto *frontMatter = window.findChild<QAction *>(QStringLiteral("actionFrontMatter"));
        QVERIFY(format && frontMatter);
        QCOMPARE(format->currentIndex(), 0);
        QVERIFY(!frontMatter->isEnabled());
        format->setFocus();
        // One step down from plain text is Markdown. The key goes to the list as a user's would,
        // so the change must reach the delegate through the window's own connections.
        QTest::keyClick(format, Qt::Key_Down);
        QCOMPARE(delegate->exportFormat().kind, QMExportFormat::Markdown);
        QVERIFY(frontMatter->isEnabled());
        window.findChild<QAction *>(QStringLiteral("actionNotebookFolders"))->trigger();
        window.findChild<QAction *>(QStringLiteral("actionSkipTemplates"))->trigger();

        auto *table = window.findChild<QTableView *>(QStringLiteral("tableView"));
        int templateRow = -1;
        // Goes through the whole list, so it also checks that no other row is italic; the
        // assignment keeps the row already found when later ones do not match.
        for (int row = 0; row < table->model()->rowCount(); ++row) {
            const QModelIndex index = table->model()->index(row, QMNoteListModel::TitleColumn);
            const bool isTemplate = index.data().toString() == QLatin1String("Book Template");
            templateRow = isTemplate ? row : templateRow;
            // The template stands out in the list.
            QCOMPARE(index.data(Qt::FontRole).value<QFont>().italic(), isTemplate);
        }
        QVERIFY(templateRow >= 0);
        // Ticks the template too. It is then left out by the option, which shows as the status
        // Skipped, and not because it was never selected.
        QTest::mouseClick(window.findChild<QCheckBox *>(QStringLiteral("checkAllSwitch")), Qt::LeftButton);
        QTest::mouseClick(window.findChild<QPushButton *>(QStringLiteral("exportButton")), Qt::LeftButton);
        // Waits for `dirty` as well, so that the files are compared only when the run is over in
        // every respect.
        QTRY_VERIFY_WITH_TIMEOUT(!delegate->loading() && !delegate->dirty(), 10000);

        // "Start" lies in the folder "Book" and "Other" above it, so the link has to climb one
        // level. The first line of the text has become the heading and is not repeated.
        QCOMPARE(readFile(destination + QStringLiteral("/Book/Start.md")),
                 QByteArray("# Start\n\nsee [other](../Other.md), **now**\n"));
        QCOMPARE(readFile(destination + QStringLiteral("/Other.md")), QByteArray("# Other\n\nthe end\n"));
        QCOMPARE(entries(destination), (QStringList{QStringLiteral("Book"), QStringLiteral("Other.md")}));
        QCOMPARE(table->model()->index(templateRow, 0).data(Qt::AccessibleDescriptionRole).toString(),
                 QStringLiteral("Template note\nSkipped: Item has been skipped"));
    }
    // Remembered for the next window.
    QMMainWindow next;
    QCOMPARE(next.findChild<QComboBox *>(QStringLiteral("formatChoice"))->currentIndex(), 1);
    QVERIFY(next.findChild<QAction *>(QStringLiteral("actionNotebookFolders"))->isChecked());
    QVERIFY(next.findChild<QAction *>(QStringLiteral("actionSkipTemplates"))->isChecked());
    QVERIFY(!next.findChild<QAction *>(QStringLiteral("actionFrontMatter"))->isChecked());
}

// HTML as a user chooses it in the window: a page per note, the links between them, the index
// that lists them under a name no note takes (the note titled "Index" gets another), and the next
// window shows the same choice.
void TestExport::exportAction_html()
{
    const QString source = m_dir->filePath(QStringLiteral("out/html-source"));
    // The markup in this note covers what HTML has to carry over: a link, an escaped "&", bold
    // text and a list item written from right to left, whose letter is given as UTF-8 bytes.
    QVERIFY(writeFile(source + QStringLiteral("/a.note"),
                      tomboyNote("Index",
                                 "Index\nsee <link:internal>Other</link:internal> &amp; <bold>more</bold>\n"
                                 "<list><list-item dir=\"rtl\">\xd7\x90</list-item></list>",
                                 "2011-03-04T10:00:00.0000000+01:00", "Book")));
    QVERIFY(writeFile(source + QStringLiteral("/b.note"), tomboyNote("Other", "Other\nthe end")));
    const QString destination = m_destination + QStringLiteral("/html");
    QVERIFY(QDir().mkpath(destination));

    m_delegate.reset();
    {
        QMMainWindow window;
        QMAppDelegate *delegate = window.delegate();
        showLoaded(window, source, destination);
        auto *format = window.findChild<QComboBox *>(QStringLiteral("formatChoice"));
        QVERIFY(format);
        format->setFocus();
        // End selects the last entry of the list, which has to be HTML.
        QTest::keyClick(format, Qt::Key_End);
        QCOMPARE(delegate->exportFormat().kind, QMExportFormat::Html);
        QVERIFY(!window.findChild<QAction *>(QStringLiteral("actionFrontMatter"))->isEnabled());
        // All in one folder, whatever an earlier window left chosen.
        window.findChild<QAction *>(QStringLiteral("actionNotebookFolders"))->setChecked(false);
        // Choices are remembered between windows, so the Markdown test leaves both options on.
        // They are set to a known state rather than toggled, which makes this test independent of
        // the order.
        window.findChild<QAction *>(QStringLiteral("actionSkipTemplates"))->setChecked(false);
        QTest::mouseClick(window.findChild<QCheckBox *>(QStringLiteral("checkAllSwitch")), Qt::LeftButton);
        QTest::mouseClick(window.findChild<QPushButton *>(QStringLiteral("exportButton")), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!delegate->loading() && !delegate->dirty(), 10000);

        // The name "index.html" is kept for the index, also against a note whose name differs only
        // in case, since on some systems the two would be one file. The sorted list has capitals
        // first.
        QCOMPARE(entries(destination), (QStringList{QStringLiteral("Index 1.html"), QStringLiteral("Other.html"),
                                                    QStringLiteral("index.html")}));
        const QByteArray page = readFile(destination + QStringLiteral("/Index 1.html"));
        QVERIFY2(page.contains("<h1>Index</h1>\n<p>see <a href=\"Other.html\">Other</a> &amp; "
                               "<strong>more</strong></p>\n"),
                 page.constData());
        QVERIFY2(page.contains("<meta name=\"notebook\" content=\"Book\">"), page.constData());
        // The item's direction, kept by the list's copy of the markup too.
        QVERIFY2(page.contains("<ul><li dir=\"rtl\">\xd7\x90</li></ul>"), page.constData());
        const QByteArray index = readFile(destination + QStringLiteral("/index.html"));
        // Notes without a notebook come first, then each notebook under a heading. The space in
        // "Index 1.html" is written %20 in the address, while the text shown is the note's title.
        QVERIFY2(index.contains("<li><a href=\"Other.html\">Other</a></li>\n</ul>\n<h2>Book</h2>\n<ul>\n"
                                "<li><a href=\"Index%201.html\">Index</a></li>"),
                 index.constData());
        // The index is not counted: three files were made, but the report speaks of two notes.
        QCOMPARE(delegate->exportReport(),
                 QStringLiteral("Export finished: 2 written, 0 skipped, 0 failed, 0 not reached."));
    }
    QMMainWindow next;
    QCOMPARE(next.findChild<QComboBox *>(QStringLiteral("formatChoice"))->currentIndex(), int(QMExportFormat::Html));
}

// The index comes after every note has its result: its question is put then, and answered as a
// note's would be.
void TestExport::exportAction_htmlIndexThatExistsIsAskedAbout()
{
    const QString source = m_destination + QStringLiteral("/html-source");
    QVERIFY(QDir().mkpath(source));
    QVERIFY(writeFile(source + QStringLiteral("/a.note"), tomboyNote("Other", "Other\nthe end")));
    const QString destination = m_destination + QStringLiteral("/html-again");
    QVERIFY(QDir().mkpath(destination));
    // An index from an earlier export. It is met at the very end, after the note's own file has
    // been written without a question.
    QVERIFY(writeFile(destination + QStringLiteral("/index.html"), "old index"));

    m_delegate.reset();
    QMMainWindow window;
    QMAppDelegate *delegate = window.delegate();
    showLoaded(window, source, destination);
    auto *format = window.findChild<QComboBox *>(QStringLiteral("formatChoice"));
    QVERIFY(format);
    format->setFocus();
    QTest::keyClick(format, Qt::Key_End);
    QCOMPARE(delegate->exportFormat().kind, QMExportFormat::Html);
    window.findChild<QAction *>(QStringLiteral("actionNotebookFolders"))->setChecked(false);
    window.findChild<QAction *>(QStringLiteral("actionSkipTemplates"))->setChecked(false);
    ModalAnswers answerer({QStringLiteral("overwriteThis")});
    QTest::mouseClick(window.findChild<QCheckBox *>(QStringLiteral("checkAllSwitch")), Qt::LeftButton);
    QTest::mouseClick(window.findChild<QPushButton *>(QStringLiteral("exportButton")), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!delegate->loading() && !delegate->dirty(), 10000);

    // Exactly one question, under the index's own name; the answer to it works as for a note, so
    // the old text is gone below.
    QCOMPARE(answerer.askedNames(), QStringList{QStringLiteral("index.html")});
    const QByteArray index = readFile(destination + QStringLiteral("/index.html"));
    QVERIFY2(index.contains("<li><a href=\"Other.html\">Other</a></li>"), index.constData());
    QCOMPARE(entries(destination), (QStringList{QStringLiteral("Other.html"), QStringLiteral("index.html")}));
}

// The accessibility events the window sends, as a screen reader would get them.
QList<std::pair<QObject *, QAccessible::Event>> accessibilityEvents;

// The handler is a plain function without a place for data of its own, which is why it writes to a
// list outside the class. The object pointers are kept only to be compared.
void recordAccessibilityEvent(QAccessibleEvent *event)
{
    accessibilityEvents.append({event->object(), event->type()});
}

void TestExport::exportAction_reportOfUnwrittenNotesWarns_data()
{
    // In the destination before the run, whichever note the run meets first: "A.txt/" a folder
    // in the way of note A, "A.txt B.txt" two files.
    QTest::addColumn<QString>("inTheWay");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("reported");
    QTest::addColumn<bool>("warns");
    QTest::newRow("all written") << ""
                                 << ""
                                 << "Export finished: 2 written, 0 skipped, 0 failed, 0 not reached." << false;
    QTest::newRow("one failed") << "A.txt/"
                                << "overwriteThis"
                                << "Export finished with failures: 1 written, 0 skipped, 1 failed, 0 not reached."
                                << true;
    // Both files exist, so the first note brings the question whichever it is, and Abort leaves
    // both unwritten. The aborted note counts as not reached.
    QTest::newRow("aborted") << "A.txt B.txt"
                             << "abort"
                             << "Export aborted: 0 written, 0 skipped, 0 failed, 2 not reached." << true;
}

void TestExport::exportAction_reportOfUnwrittenNotesWarns()
{
    QFETCH(QString, inTheWay);
    QFETCH(QString, answer);
    QFETCH(QString, reported);
    QFETCH(bool, warns);
    const QString source = m_dir->filePath(QStringLiteral("out/source"));
    QVERIFY(writeFile(source + QStringLiteral("/a.note"), tomboyNote("A", "a")));
    QVERIFY(writeFile(source + QStringLiteral("/b.note"), tomboyNote("B", "b")));
    const QString destination = m_destination + QStringLiteral("/export");
    QVERIFY(QDir().mkpath(destination));
    // A trailing slash means one folder; otherwise the text is a list of files separated by
    // spaces, and an empty one creates nothing.
    if (inTheWay.endsWith(QLatin1Char('/'))) {
        QVERIFY(QDir().mkpath(destination + QLatin1Char('/') + inTheWay));
    } else {
        for (const QString &name : inTheWay.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            QVERIFY(writeFile(destination + QLatin1Char('/') + name, "old"));
        }
    }

    m_delegate.reset();
    QMMainWindow window;
    showLoaded(window, source, destination);
    QAbstractItemModel *model = window.findChild<QTableView *>(QStringLiteral("tableView"))->model();
    for (const int row : {0, 1}) {
        QVERIFY(model->setData(model->index(row, QMNoteListModel::TitleColumn), Qt::Checked, Qt::CheckStateRole));
    }

    // Cleared, and the handler installed, only after the window has loaded, so that the events
    // recorded belong to the export and its report.
    accessibilityEvents.clear();
    // Qt sends these events only while accessibility is active, which normally a screen reader
    // brings about. Here it is switched on through the platform's private interface.
    QPlatformAccessibility *platform = QGuiApplicationPrivate::platformIntegration()->accessibility();
    QVERIFY(platform);
    QAccessible::installUpdateHandler(recordAccessibilityEvent);
    platform->setActive(true);
    // Handler and active state belong to the whole process and would go on recording in later
    // tests, so they are put back even if a check fails.
    auto restore = qScopeGuard([platform] {
        QAccessible::installUpdateHandler(nullptr);
        platform->setActive(false);
    });
    ModalAnswers answerer(answer.isEmpty() ? QStringList() : QStringList{answer});
    LogCapture log;
    QTest::mouseClick(window.findChild<QPushButton *>(QStringLiteral("exportButton")), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!window.delegate()->loading(), 10000);

    auto *report = window.findChild<QLabel *>(QStringLiteral("exportReportLabel"));
    auto *icon = window.findChild<QLabel *>(QStringLiteral("exportReportIcon"));
    QCOMPARE(report->text(), reported);
    QCOMPARE(icon->isVisible(), warns);
    // Looks at the picture besides the visibility, as a visible label without a pixmap would warn
    // nobody.
    QCOMPARE(icon->pixmap().isNull(), !warns);
    // A screen reader hears the warning first, and is told of the new report at once.
    const QString readOut = warns ? QStringLiteral("Warning: ") + reported : reported;
    QAccessibleInterface *label = QAccessible::queryAccessibleInterface(report);
    QCOMPARE(label->text(QAccessible::Name), readOut);
    // Said once: the description does not repeat the name. The panel, a notification, speaks it as
    // it shows.
    QCOMPARE(label->text(QAccessible::Description), QString());
    QCOMPARE(QAccessible::queryAccessibleInterface(report->parentWidget())->text(QAccessible::Name), readOut);
    // The change of name is announced for each report. The alert, which interrupts what a screen
    // reader is saying, comes only when notes were left unwritten.
    QVERIFY(accessibilityEvents.contains(std::pair<QObject *, QAccessible::Event>(report, QAccessible::NameChanged)));
    QCOMPARE(accessibilityEvents.contains(std::pair<QObject *, QAccessible::Event>(report, QAccessible::Alert)), warns);
    window.close();
}

void TestExport::exportAction_keepsTheNotesDatesWhenAsked_data()
{
    QTest::addColumn<bool>("keepDates");
    QTest::addColumn<QByteArray>("lastChange");
    QTest::addColumn<bool>("replacing");
    QTest::addColumn<bool>("keepsTheNotesDate"); // else the time of the export

    const QByteArray tomboy = "2011-09-05T16:48:41.0216110-04:00";
    QTest::newRow("on, new file") << true << tomboy << false << true;
    QTest::newRow("on, replacing a file") << true << tomboy << true << true;
    QTest::newRow("off, new file") << false << tomboy << false << false;
    QTest::newRow("off, replacing a file") << false << tomboy << true << false;
    // An unreadable date is no reason to fail: the note is written and its file carries the time
    // of the export, as with the option off.
    QTest::newRow("on, a date that cannot be read") << true << QByteArray("5 Sept 2011") << false << false;
    // Times before 1970 are negative numbers. The row shows that such a value is kept, with its
    // half second, and is not taken for "no date".
    QTest::newRow("on, a date before 1970") << true << QByteArray("1969-07-20T20:17:40.5Z") << true << true;
}

void TestExport::exportAction_keepsTheNotesDatesWhenAsked()
{
    QFETCH(bool, keepDates);
    QFETCH(QByteArray, lastChange);
    QFETCH(bool, replacing);
    QFETCH(bool, keepsTheNotesDate);
    forgetRememberedFolders();

    const QString source = m_dir->filePath(QStringLiteral("out/source"));
    QVERIFY(writeFile(source + QStringLiteral("/a.note"), tomboyNote("Dated", "text", lastChange)));
    const QString destination = m_destination + QStringLiteral("/export");
    const QString exported = destination + QStringLiteral("/Dated.txt");
    // An older file at the name, of a time neither the note's nor the export's.
    constexpr qint64 olderFile = qint64(946684800) * 1'000'000'000;
    if (replacing) {
        QVERIFY(writeFile(exported, "older"));
        QVERIFY(setModificationTime(exported, olderFile));
    } else {
        QVERIFY(QDir().mkpath(destination));
    }

    m_delegate.reset();
    QMMainWindow window;
    QMAppDelegate *delegate = window.delegate();
    showLoaded(window, source, destination);
    QCOMPARE(delegate->arrayContent().size(), std::size_t(1));

    // The option in the File menu, on until the user turns it off there.
    auto *menu = window.findChild<QMenu *>(QStringLiteral("fileMenu"));
    auto *option = window.findChild<QAction *>(QStringLiteral("actionKeepDates"));
    QVERIFY(menu->actions().contains(option));
    QVERIFY(option->isCheckable());
    QVERIFY(option->isChecked());
    // The option is on at first, as just checked, so a single click in the menu turns it off. It
    // goes through the menu because that is where a user finds it.
    if (!keepDates) {
        clickMenuEntry(&window, menu, option);
    }
    QCOMPARE(option->isChecked(), keepDates);
    QCOMPARE(delegate->keepDates(), keepDates);

    auto *table = window.findChild<QTableView *>(QStringLiteral("tableView"));
    QVERIFY(table->model()->setData(table->model()->index(0, QMNoteListModel::TitleColumn), Qt::Checked,
                                    Qt::CheckStateRole));
    ModalAnswers answerer({QStringLiteral("overwriteThis")});
    // File systems stamp files from a clock that may lag the precise one by a tick.
    const qint64 exportStart = (QDateTime::currentMSecsSinceEpoch() - 1000) * 1'000'000;
    QTest::mouseClick(window.findChild<QPushButton *>(QStringLiteral("exportButton")), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!delegate->loading(), 10000);

    QCOMPARE(answerer.askedNames(), replacing ? QStringList{QStringLiteral("Dated.txt")} : QStringList());
    QCOMPARE(readFile(exported), QByteArray("text"));
    const std::optional<qint64> noteDate = delegate->arrayContent()[0].lastChange();
    // In the "off" rows the date could be read and is simply not used; it is missing only in the
    // row with the unreadable date, where the option is on and yet the note's date is not kept.
    QCOMPARE(noteDate.has_value(), keepsTheNotesDate || !keepDates);
    if (keepsTheNotesDate) {
        QCOMPARE(modificationTime(exported), *noteDate);
    } else {
        QVERIFY2(modificationTime(exported) >= exportStart, qPrintable(QString::number(modificationTime(exported))));
    }
    window.close();
}

void TestExport::names_targetPathIsDirectlyInTheFolder_data()
{
    // Folders no test can export into; the runs above cover the titles.
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QStringList>("paths");
    // A path joined from "/" and a name must not begin with two slashes. The title "/" becomes
    // "_", so it cannot lead back to the folder itself.
    QTest::newRow("root folder") << "/" << strings({"T", "T", "/"}) << strings({"/T.txt", "/T 1.txt", "/_.txt"});
    QTest::newRow("folder path ending in a slash")
        << "/home/u/out/" << strings({"a/b", ""}) << strings({"/home/u/out/a_b.txt", "/home/u/out/(untitled).txt"});
}

void TestExport::names_targetPathIsDirectlyInTheFolder()
{
    QFETCH(QString, folder);
    QFETCH(QStringList, titles);
    QFETCH(QStringList, paths);
    // Names can be settled without anything being written, which allows folders like "/" here. One
    // object serves the whole row, as it has to remember the names it gave out.
    QMExportNames names(folder);
    QStringList settled;
    for (const QString &title : std::as_const(titles)) {
        settled.append(names.settleTarget(title).path);
    }
    QCOMPARE(settled, paths);
}

// The rows stress different limits: a single worker, more files than are prepared at once, files
// of 1 MiB that use up the allowance of bytes, more workers than work, and an end before all files
// were taken.
void TestExport::filesAhead_comeInOrderWhateverFinishesFirst_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("threads");
    QTest::addColumn<int>("fileBytes");
    // Taken up to `taken`; the rest are dropped when the export stops.
    QTest::addColumn<int>("taken");
    QTest::newRow("one thread") << 50 << 1 << 10 << 50;
    QTest::newRow("more notes than are made ahead") << 2000 << 4 << 10 << 2000;
    QTest::newRow("files past the bytes made ahead") << 40 << 3 << (1 << 20) << 40;
    QTest::newRow("more threads than notes") << 3 << 8 << 10 << 3;
    QTest::newRow("the export stops halfway") << 2000 << 4 << 10 << 700;
}

void TestExport::filesAhead_comeInOrderWhateverFinishesFirst()
{
    QFETCH(int, count);
    QFETCH(int, threads);
    QFETCH(int, fileBytes);
    QFETCH(int, taken);
    // Each file begins with its position, so a wrong order or a mixed-up file shows. Position 27
    // with 10 bytes gives "27:" followed by ten letters "b", since 27 % 26 is 1.
    const auto fileOf = [fileBytes](std::size_t position) -> QByteArray {
        return QByteArray::number(qulonglong(position)) + ':' + QByteArray(fileBytes, char('a' + position % 26));
    };
    QStringList wrong;
    {
        // Files are made on other threads, so the function given here uses no Qt Test checks and
        // shares only fileOf, which outlives this block. Positions 0, 7, 14 and so on are slowed
        // down to let later ones overtake them.
        QMFilesAhead files(
            std::size_t(count),
            [&fileOf](std::size_t position) {
                // Some take longer, so that later ones are made first.
                if (position % 7 == 0) {
                    std::this_thread::sleep_for(std::chrono::microseconds(200));
                }
                return fileOf(position);
            },
            threads);
        // Takes from the front up to `taken`. In the last row 1300 files are never asked for; the
        // object is then destroyed at the end of the block with work still to do, and that must
        // not hang.
        for (int position = 0; position < taken; ++position) {
            // The ten seconds bound the wait, so a file that never comes appears as an empty
            // result in the list of wrong positions and not as a test without end.
            const std::optional<QByteArray> file = files.take(std::chrono::seconds(10));
            if (!file || *file != fileOf(std::size_t(position))) {
                wrong.append(QString::number(position));
            }
        }
    }
    QCOMPARE(wrong, QStringList());
}

QTEST_MAIN(TestExport)
#include "tst_export.moc"
