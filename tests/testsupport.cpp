// SPDX-License-Identifier: MIT
#include "testsupport.h"

#include "QMAppDelegate.h"
#include "QMFileExistsAlertController.h"
#include "QMLog.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QStyleOptionViewItem>
#include <QTableView>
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
    QStandardPaths::setTestModeEnabled(true);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                       QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
    forgetRememberedFolders();
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(isolateSettings)

void forgetRememberedFolders()
{
    QSettings().clear();
}

LogCapture::LogCapture()
{
    QMLog::setSink([this](const QString &message) { lines.append(message); });
}

LogCapture::~LogCapture()
{
    QMLog::setSink({});
}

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
    std::vector<QByteArray> argumentBytes;
    for (const QString &argument : arguments) {
        argumentBytes.push_back(QFile::encodeName(argument));
    }
    std::vector<QByteArray> environmentBytes;
    for (const QString &variable : childEnvironment().toStringList()) {
        environmentBytes.push_back(variable.toLocal8Bit());
    }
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
    if (::pipe2(output, O_CLOEXEC) != 0) {
        return QStringLiteral("no pipe for the output of %1").arg(arguments.first());
    }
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
    for (ssize_t count; (count = ::read(output[0], piece, sizeof piece)) != 0;) {
        if (count > 0) {
            said.append(piece, count);
        } else if (errno != EINTR) {
            break;
        }
    }
    ::close(output[0]);
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return QString::fromLocal8Bit(said) + QStringLiteral("(%1 failed)").arg(arguments.first());
    }
    return std::nullopt;
}

// Runs `program` with `arguments`, then this program's `function`; its output when it fails.
std::optional<QString> runThisProgramUnder(const QString &program, const QStringList &arguments,
                                           const QString &function)
{
    return runChild(QStringList{program} + arguments + QStringList{QCoreApplication::applicationFilePath(), function});
}

} // namespace

std::optional<QString> runAsNobody(const QString &function)
{
    return runThisProgramUnder(QStringLiteral("setpriv"),
                               {QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"),
                                QStringLiteral("--clear-groups")},
                               function);
}

std::optional<QString> runInOwnMountNamespace(const QString &function, bool *allowed)
{
    const QStringList unshare{QStringLiteral("--user"), QStringLiteral("--map-root-user"), QStringLiteral("--mount")};
    *allowed = !runChild(QStringList{QStringLiteral("unshare")} + unshare + QStringList{QStringLiteral("true")});
    if (!*allowed) {
        return std::nullopt;
    }
    return runThisProgramUnder(QStringLiteral("unshare"), unshare, function);
}

bool writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size() && file.flush();
}

#ifdef Q_OS_UNIX
qsizetype openDescriptorCount()
{
    return QDir(QStringLiteral("/dev/fd")).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).size();
}

bool writeRawFile(const QByteArray &path, const QByteArray &content)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    QFile file;
    return fd >= 0 && file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)
        && file.write(content) == content.size() && file.flush();
}
#endif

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
    const struct timespec times[2]
        = {{0, UTIME_OMIT}, {time_t(nanoseconds / 1'000'000'000), long(nanoseconds % 1'000'000'000)}};
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
}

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

void SourceFolderTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_delegate = std::make_unique<QMAppDelegate>();
    // Tests drive the scan themselves; the deferred load this starts never runs.
    m_delegate->setSourceDirectory(QUrl::fromLocalFile(m_dir->path()));
}

void SourceFolderTest::cleanup()
{
    m_delegate.reset();
    m_dir.reset();
}

QMNote SourceFolderTest::read(const QByteArray &content, const QString &name)
{
    if (!writeFile(m_dir->filePath(name), content)) {
        qFatal("could not write the fixture");
    }
    return m_delegate->noteFromFilename(QFile::encodeName(name));
}

void SourceFolderTest::removeFixturesWithRm()
{
    runChild({QStringLiteral("rm"), QStringLiteral("-rf"), m_dir->path()});
}

std::vector<QMNote> SourceFolderTest::scan()
{
    m_delegate->executeLoadingItemsThread();
    return m_delegate->arrayContent();
}

ModalAnswers::ModalAnswers(QStringList questionAnswers)
    : m_questionAnswers(std::move(questionAnswers))
{
    connect(&m_poll, &QTimer::timeout, this, &ModalAnswers::poll);
    m_poll.start(10);
}

QStringList ModalAnswers::askedNames() const
{
    QStringList names;
    for (const Question &question : questions) {
        names.append(question.name);
    }
    return names;
}

bool ModalAnswers::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Hide) {
        ++m_hides;
    }
    return QObject::eventFilter(watched, event);
}

void ModalAnswers::fail(const QString &what)
{
    m_unexpected.append(what);
    QTest::qFail(qPrintable(QStringLiteral("unexpected: ") + what), __FILE__, __LINE__);
}

namespace {

// How a modal window is named in a failure: its class, its object name and its title.
QString windowName(const QWidget *window)
{
    QString name = QString::fromLatin1(window->metaObject()->className());
    if (!window->objectName().isEmpty()) {
        name += u' ' + window->objectName();
    }
    if (!window->windowTitle().isEmpty()) {
        name += QStringLiteral(" “%1”").arg(window->windowTitle());
    }
    return name;
}

void answerWith(QDialog *window, const QString &answer)
{
    // Keys go where the user's keys go: to the widget with the focus, then up to the window.
    QWidget *keyTarget = window->focusWidget() ? window->focusWidget() : window;
    if (answer == QLatin1String("close")) {
        window->close();
    } else if (answer == QLatin1String("escape")) {
        QTest::keyClick(keyTarget, Qt::Key_Escape);
    } else if (answer == QLatin1String("enter")) {
        QTest::keyClick(keyTarget, Qt::Key_Return);
    } else if (auto *button = window->findChild<QPushButton *>(answer + QLatin1String("Button"))) {
        QTest::mouseClick(button, Qt::LeftButton);
    } else {
        qFatal("no button for the answer %s", qPrintable(answer));
    }
}

} // namespace

void ModalAnswers::answerQuestion(QDialog *window)
{
    const QMFileExistsAlertController *controller = QMFileExistsAlertController::sharedInstanceShouldCreate(false);
    Question question{controller->baseFilenameField()->text(), controller->filePathField()->text(), m_hides};
    m_hides = 0;
    if (onQuestion) {
        onQuestion();
    }
    if (m_questionAnswers.isEmpty()) {
        fail(QStringLiteral("the file-exists question about %1").arg(question.name));
    }
    answerWith(window, m_questionAnswers.isEmpty() ? QStringLiteral("abort") : m_questionAnswers.takeFirst());
    question.visibleAfterAnswer = window->isVisible();
    questions.append(question);
}

void ModalAnswers::poll()
{
    if (QWidget *menu = QApplication::activePopupWidget(); menu && !m_allowMenus) {
        // No step answers a menu: the path controls are to go straight to their chooser.
        fail(windowName(menu));
        menu->close();
        return;
    }
    QWidget *modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible()) {
        m_waiting.invalidate();
        return;
    }
    QMFileExistsAlertController *controller = QMFileExistsAlertController::sharedInstanceShouldCreate(false);
    // The fields exist once the window is loaded; asking for the window before that would load it.
    if (controller && controller->baseFilenameField() && modal == controller->window()) {
        m_waiting.invalidate();
        // After an answer for this file only the window stays on screen, asking nothing, while the
        // export goes on.
        if (controller->result() != QMFileExistsAbort) {
            return;
        }
        if (m_watched != modal) {
            modal->installEventFilter(this);
            m_watched = modal;
        }
    }
    if (!m_steps.empty() && m_steps.front().matches(modal)) {
        const Step step = m_steps.front();
        m_steps.pop_front();
        m_waiting.invalidate();
        step.act(modal);
        return;
    }
    if (modal == m_watched) {
        answerQuestion(controller->window());
        return;
    }
    if (!m_waiting.isValid()) {
        m_waiting.start();
    } else if (m_waiting.elapsed() > 3000) {
        fail(windowName(modal));
        modal->close();
    }
}

void click(QAbstractButton *button)
{
    QTest::mouseClick(button, Qt::LeftButton);
}

void clickBox(QTableView *table, int row)
{
    const QModelIndex index = table->model()->index(row, 0);
    table->scrollTo(index);
    // The check box sits at the start of the cell.
    QStyleOptionViewItem option;
    option.initFrom(table);
    option.rect = table->visualRect(index);
    option.features = QStyleOptionViewItem::HasCheckIndicator;
    const QRect box = table->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, table);
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, box.center());
}

void clickMenuEntry(QWidget *window, QMenu *menu, QAction *action)
{
    menu->popup(window->mapToGlobal(QPoint(10, 10)));
    QVERIFY(QTest::qWaitForWindowExposed(menu));
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
    QTRY_VERIFY(!menu->isVisible());
}

void cancel(QFileDialog *panel)
{
    click(child<QDialogButtonBox>(panel, "buttonBox")->button(QDialogButtonBox::Cancel));
}

QAbstractButton *buttonTitled(QMessageBox *alert, const QString &title)
{
    for (QAbstractButton *button : alert->buttons()) {
        if (button->text() == title) {
            return button;
        }
    }
    qFatal("the alert has no button %s", qPrintable(title));
}

void answerAlert(QMessageBox *alert, const QString &answer, AlertTexts *seen)
{
    seen->text = alert->text();
    seen->informativeText = alert->informativeText();
    seen->buttons.clear();
    for (QAbstractButton *button : alert->buttons()) {
        seen->buttons.append(button->text());
    }
    seen->buttons.sort();
    click(buttonTitled(alert, answer));
}
