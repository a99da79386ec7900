// SPDX-License-Identifier: MIT
// Choosing the folders through the real path controls and their choosers, and the licence window.
#include "QMAppDelegate.h"
#include "QMLicenseWindowController.h"
#include "QMMainWindow.h"
#include "QMPathControl.h"
#include "testsupport.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResource>
#include <QSignalSpy>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTranslator>
#include <QtTest>

#include <functional>

namespace {

// Types the folder into the chooser and presses its Choose button.
void chooseFolder(QFileDialog *panel, const QString &path)
{
    // The lookup by object name reaches into the widgets of Qt's own file dialog, so it needs the
    // chooser to be that dialog; a platform's dialog has no such children to find.
    child<QLineEdit>(panel, "fileNameEdit")->setText(path);
    // The button is asked for by its standard role and not by its label, so it is found whatever
    // text the chooser gives it.
    click(child<QDialogButtonBox>(panel, "buttonBox")->button(QDialogButtonBox::Open));
}

// Every program text comes back wrapped in «», so that a translated text shows as such.
class MarkingTranslator : public QTranslator
{
public:
    // A text of another context, such as Qt's own, gets a null string, which makes Qt go on to the
    // next translator and in the end to the source text. A "%1" inside the source text survives
    // the wrapping, because arg() puts the text in as it stands, so the caller can still fill it
    // in afterwards.
    QString translate(const char *context, const char *sourceText, const char *, int) const override
    {
        return qstrcmp(context, "Quillmere") == 0 ? QStringLiteral("«%1»").arg(QString::fromUtf8(sourceText))
                                                  : QString();
    }
    // The base class counts as empty while no translation file is loaded, and installTranslator()
    // then returns false. This answer is what lets the QVERIFY around the installation hold.
    bool isEmpty() const override { return false; }
};

// Gives the text the licence window is expected to show, read straight from the program's
// resource. A missing resource gives a text in brackets, which cannot be mistaken for a licence.
QString resourceLicense()
{
    QFile file(QStringLiteral(":/LICENSE"));
    if (!file.open(QIODevice::ReadOnly)) {
        return QStringLiteral("(no licence resource)");
    }
    return QString::fromUtf8(file.readAll());
}

} // namespace

using namespace std::chrono_literals;

// QtTest runs the private slots in the order they are declared here, and two of the tests depend
// on their place. Between tests the home folder, the main window and the log capture are made anew
// by init() and dropped by cleanup(); the licence window is the one thing carried over.
class TestFolders : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    // Runs first: no test before it may open the licence window, which lives as long as the process.
    void licenseWindow_oneInstanceTextReadOnce();
    void licenseWindow_escapeCloses();

    void sourceChooser_reloadsOnlyForAnotherFolder_data();
    void sourceChooser_reloadsOnlyForAnotherFolder();
    void destinationChooser_storesTheFolderWithoutReload();
    void chooser_titleNewFolderButtonAndLogLine_data();
    void chooser_titleNewFolderButtonAndLogLine();
    void missingFolder_alertYesCreatesItWithParentsNoCreatesNothing_data();
    void missingFolder_alertYesCreatesItWithParentsNoCreatesNothing();
    void texts_translatedAlertAnswersToo();
    void openAction_opensTheSourceChooser();
    void popUpMenu_keepsAndRunsOnlyTheFirstEntry();
    void deferredLoad_waitsWhileAModalWindowIsOpen_data();
    void deferredLoad_waitsWhileAModalWindowIsOpen();

    void terminate_closesTheOpenLicenseWindow();
    // Runs last: it ends the application's event loop.
    void quit_whileLicenseWindowIsOpenClosesItFirst();

private:
    // The delegate is reached through the window, so this can be called only between init() and
    // cleanup().
    QMAppDelegate *delegate() const { return m_window->delegate(); }
    // Opens the licence window from its menu entry, closes it with `close` and gives the text it
    // showed; a text in brackets when it did not open or close as a user would see it.
    QString showLicense(const std::function<void(QDialog *)> &close);
    QMPathControl *pathControl(const char *name) const { return child<QMPathControl>(m_window.get(), name); }
    QAction *action(const char *name) const { return child<QAction>(m_window.get(), name); }
    // The path is cleaned, so that it can be compared with what the program reports. It must not
    // be used to build a path whose "..", or slash at the end, is the very thing under test.
    QString home(const QString &relative) const { return QDir::cleanPath(m_home->filePath(relative)); }

    // HOME as it was before the first init() replaced it; cleanupTestCase() puts it back.
    QByteArray m_originalHome;
    // Holds the notes and folders of one test; it is deleted from disk when the pointer is reset.
    std::unique_ptr<QTemporaryDir> m_home;
    std::unique_ptr<QMMainWindow> m_window;
    std::unique_ptr<LogCapture> m_log;
};

void TestFolders::initTestCase()
{
    // Test mode sends Qt's standard locations for settings and data to places meant for tests, so
    // that the user's own settings are neither read nor changed.
    QStandardPaths::setTestModeEnabled(true);
    m_originalHome = qgetenv("HOME");
}

void TestFolders::cleanupTestCase()
{
    // By now the last test's home has been deleted, and HOME would otherwise still name it.
    qputenv("HOME", m_originalHome);
}

void TestFolders::init()
{
    // A home of its own per test: the default source is its Documents folder (made at the first
    // read), the default destination Documents/Quillmere, which does not exist.
    m_home = std::make_unique<QTemporaryDir>();
    QVERIFY(m_home->isValid());
    // This must come before the window is made, because the default folders are worked out from
    // HOME. encodeName() gives the bytes in which the system writes file names, which is what the
    // variable holds.
    qputenv("HOME", QFile::encodeName(m_home->path()));
    // Made before the window and dropped after it in cleanup(), so the capture spans the window's
    // whole life.
    m_log = std::make_unique<LogCapture>();
    m_window = std::make_unique<QMMainWindow>();
    // The execute step at the next turn of the event loop, but where a test is about its delay.
    delegate()->setExecuteDelay(0ms);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    // Proves that the default source lies in the new home and not in the user's. The tests that
    // write into Documents or choose it again rely on this.
    QCOMPARE(delegate()->sourceDirectory(), QMPathControl::folderUrl(home(QStringLiteral("Documents"))));
}

void TestFolders::cleanup()
{
    // The window goes first, while the log capture and the home folder that its delegate works
    // with are still there.
    m_window.reset();
    m_log.reset();
    m_home.reset();
    QVERIFY(!QApplication::activeModalWidget());
    QVERIFY(!QApplication::activePopupWidget());
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        // Visibility is checked and not existence, since the licence window stays alive, hidden,
        // from one test to the next. A tool tip may remain, as it goes away by a timer of its own.
        QVERIFY2(!widget->isVisible() || widget->windowType() == Qt::ToolTip, widget->metaObject()->className());
    }
}

QString TestFolders::showLicense(const std::function<void(QDialog *)> &close)
{
    // Stays in place if the answer below does not run, so that a window that failed to open
    // differs from one that opened empty.
    QString shown = QStringLiteral("(not shown)");
    ModalAnswers answers;
    // The answer is prepared before the trigger, because trigger() does not return until the modal
    // window has closed. For the same reason `shown` can be captured by reference. The text is
    // read first and the window closed after it.
    answers.then<QDialog>([&shown, close](QDialog *window) {
        shown = child<QPlainTextEdit>(window, "licenseTextField")->toPlainText();
        close(window);
    });
    action("actionLicense")->trigger();
    // The windows that came up unasked are named in the result, so the caller's QCOMPARE shows
    // them when it fails.
    if (!answers.allAnswered()) {
        return QStringLiteral("(unexpected: %1)").arg(answers.unexpected().join(u','));
    }
    if (QMLicenseWindowController::sharedInstance()->window()->isVisible()) {
        return QStringLiteral("(still open)");
    }
    return shown;
}

void TestFolders::licenseWindow_oneInstanceTextReadOnce()
{
    // With false the call looks the instance up without making one. It finds nothing here, so
    // starting the program and showing the main window have not created the controller.
    QVERIFY(!QMLicenseWindowController::sharedInstanceWithAutoCreate(false));
    // Closing for good must also work when there is nothing to close, and must not create an
    // instance along the way; the same lookup after it checks that.
    QMLicenseWindowController::finalClose();
    QVERIFY(!QMLicenseWindowController::sharedInstanceWithAutoCreate(false));

    // Read while the resource is still registered; after the cleanup below, this would give the
    // text in brackets.
    const QString license = resourceLicense();
    QVERIFY(license.startsWith(QStringLiteral("MIT License")));
    const auto closeButton
        = [](QDialog *window) { click(child<QDialogButtonBox>(window, "buttonBox")->button(QDialogButtonBox::Close)); };
    // As the window manager's close button does it: through the platform window.
    const auto windowCloseButton = [](QDialog *window) { window->windowHandle()->close(); };

    // Without the resource the window opens empty, and nothing else is shown.
    Q_CLEANUP_RESOURCE(quillmere_license);
    // An empty result means that the window opened, showed no text and closed. Each way of failing
    // in showLicense() gives a text in brackets, which would not compare equal.
    QCOMPARE(showLicense(closeButton), QString());
    // The lookup without creation shows that it was the menu entry that made the controller. Both
    // pointers are kept for the comparison at the end.
    QMLicenseWindowController *controller = QMLicenseWindowController::sharedInstanceWithAutoCreate(false);
    QVERIFY(controller);
    QDialog *window = controller->window();

    // A resource that is not UTF-8 gives no text either; each opening tries again.
    QVERIFY(QResource::registerResource(QStringLiteral(LATIN1_LICENSE_RCC)));
    QCOMPARE(showLicense(windowCloseButton), QString());
    QVERIFY(QResource::unregisterResource(QStringLiteral(LATIN1_LICENSE_RCC)));

    Q_INIT_RESOURCE(quillmere_license);
    // The two openings that gave no text have not been remembered as a result: the first one with
    // a readable resource shows the licence.
    QCOMPARE(showLicense(windowCloseButton), license);

    // Once read, the text is kept: the same window shows it although the resource is gone now.
    Q_CLEANUP_RESOURCE(quillmere_license);
    // The text is put aside and the resource registered again before the comparison, because a
    // failing QCOMPARE leaves the function at once and later tests would then run without the
    // licence.
    const QString shownAgain = showLicense(closeButton);
    Q_INIT_RESOURCE(quillmere_license);
    QCOMPARE(shownAgain, license);
    QCOMPARE(QMLicenseWindowController::sharedInstance(), controller);
    // Closing has hidden the window and not replaced it: after four openings, controller and
    // window are still the objects of the first one.
    QCOMPARE(controller->window(), window);
}

void TestFolders::licenseWindow_escapeCloses()
{
    // The key goes to the dialog itself, so this covers the way out that uses neither the button
    // box nor the platform window.
    QCOMPARE(showLicense([](QDialog *window) { QTest::keyClick(window, Qt::Key_Escape); }), resourceLicense());
}

void TestFolders::sourceChooser_reloadsOnlyForAnotherFolder_data()
{
    // `typed` is what goes into the chooser, relative to the home; `folder` is the clean form in
    // which the program must store it.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("reloads");

    QTest::newRow("the same folder") << "Documents"
                                     << "Documents" << false;
    QTest::newRow("the same folder, with a trailing slash") << "Documents/"
                                                            << "Documents" << false;
    QTest::newRow("the same folder, by way of another") << "notes/../Documents"
                                                        << "Documents" << false;
    QTest::newRow("another folder") << "notes"
                                    << "notes" << true;
}

void TestFolders::sourceChooser_reloadsOnlyForAnotherFolder()
{
    QFETCH(QString, typed);
    QFETCH(QString, folder);
    QFETCH(bool, reloads);

    // Written in each row, since "notes/../Documents" passes through this folder too, and in the
    // last row the note is what the load must find.
    QVERIFY(writeFile(home(QStringLiteral("notes/a.note")), tomboyNote("Shopping", "milk")));
    QSignalSpy loading(delegate(), &QMAppDelegate::loadingChanged);
    ModalAnswers answers;
    // The path is put together by hand and not with home(), which would clean it: "Documents/" and
    // "notes/../Documents" would both arrive as "Documents" and the rows would test nothing of
    // their own.
    answers.then<QFileDialog>(
        [this, typed](QFileDialog *panel) { chooseFolder(panel, m_home->path() + u'/' + typed); });
    // The click returns only after the chooser has been answered, so what follows sees the state
    // after the choice.
    QTest::mouseClick(pathControl("sourcePath"), Qt::LeftButton);
    VERIFY_ALL_ANSWERED(answers);
    // The click led straight to the chooser: no menu is left over.
    QVERIFY(!QApplication::activePopupWidget());

    const QUrl expected = QMPathControl::folderUrl(home(folder));
    QCOMPARE(delegate()->sourceDirectory(), expected);
    // Delegate and control hold the folder separately, so both must have taken the clean form.
    QCOMPARE(pathControl("sourcePath")->url(), expected);
    // A load request sets loading, its execute step clears it.
    QCOMPARE(loading.count(), reloads ? 1 : 0);
    if (reloads) {
        // The expected size is spelled as std::size_t because QCOMPARE wants the same type on both
        // sides.
        QTRY_COMPARE_WITH_TIMEOUT(delegate()->arrayContent().size(), std::size_t(1), 5000);
        QCOMPARE(delegate()->arrayContent().front().title(), QStringLiteral("Shopping"));
        QCOMPARE(loading.count(), 2);
    }
}

void TestFolders::destinationChooser_storesTheFolderWithoutReload()
{
    QVERIFY(QDir().mkpath(home(QStringLiteral("out folder"))));
    // The default destination does not exist and would bring up the alert before the chooser. An
    // existing folder leads straight to the chooser.
    delegate()->setDestinationDirectory(QMPathControl::folderUrl(home(QStringLiteral("Documents"))));
    // The spy is made after the folder is set, so it counts what the choice itself causes.
    QSignalSpy loading(delegate(), &QMAppDelegate::loadingChanged);
    ModalAnswers answers;
    answers.then<QFileDialog>([this](QFileDialog *panel) { chooseFolder(panel, home(QStringLiteral("out folder"))); });
    QMPathControl *control = pathControl("destinationPath");
    QTest::mouseClick(control, Qt::LeftButton);
    VERIFY_ALL_ANSWERED(answers);

    QCOMPARE(delegate()->destinationDirectory(), QMPathControl::folderUrl(home(QStringLiteral("out folder"))));
    QCOMPARE(loading.count(), 0);
    // The control shows just the folder's own name, while the full path is left to the tool tip
    // and the accessible description.
    QCOMPARE(control->text(), QStringLiteral("out folder"));
    QCOMPARE(control->toolTip(), QDir::toNativeSeparators(home(QStringLiteral("out folder"))));
    QCOMPARE(control->accessibleDescription(), control->toolTip());
    // The label and the shown name, the words a voice control user says.
    QCOMPARE(control->accessibleName(), QStringLiteral("Destination folder: out folder"));
    QCOMPARE(pathControl("sourcePath")->accessibleName(), "Source folder: " + pathControl("sourcePath")->text());

    // Cancelling changes nothing.
    answers.then<QFileDialog>([](QFileDialog *panel) { cancel(panel); });
    QTest::mouseClick(control, Qt::LeftButton);
    VERIFY_ALL_ANSWERED(answers);
    QCOMPARE(delegate()->destinationDirectory(), QMPathControl::folderUrl(home(QStringLiteral("out folder"))));
}

void TestFolders::chooser_titleNewFolderButtonAndLogLine_data()
{
    // The control is given by object name, which here serves as its identifier; an empty name
    // stands for a control that has none.
    QTest::addColumn<QByteArray>("control");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("offersNewFolder");

    QTest::newRow("source") << QByteArray("sourcePath") << "Please select source path" << false;
    QTest::newRow("destination") << QByteArray("destinationPath") << "Please select destination path" << true;
    // Only the exact identifier makes a source control; any other control is a destination.
    QTest::newRow("no identifier") << QByteArray() << "Please select destination path" << true;
    QTest::newRow("identifier in other case") << QByteArray("SourcePath") << "Please select destination path" << true;
}

void TestFolders::chooser_titleNewFolderButtonAndLogLine()
{
    QFETCH(QByteArray, control);
    QFETCH(QString, title);
    QFETCH(bool, offersNewFolder);

    const QString start = home(QStringLiteral("Documents"));
    // Gives the folder a plain file next to the folders, which the count of folders at the end
    // must not include.
    QVERIFY(writeFile(start + QStringLiteral("/loose.txt"), "a file"));
    // The destination is pointed at a folder that exists, as the alert would otherwise come first
    // and no answer is prepared for it.
    delegate()->setDestinationDirectory(QMPathControl::folderUrl(start));
    // The answer just notes down what it sees, and the checks come after the chooser has closed. A
    // failing QCOMPARE inside the lambda would merely return from the lambda, before the panel is
    // cancelled.
    struct
    {
        QString title;
        QString directory;
        bool foldersOnly = false;
        bool newFolderShown = false;
        bool newFolderEnabled = false;
    } seen;
    ModalAnswers answers;
    answers.then<QFileDialog>([&seen](QFileDialog *panel) {
        seen.title = panel->windowTitle();
        seen.directory = panel->directory().absolutePath();
        seen.foldersOnly = panel->fileMode() == QFileDialog::Directory && panel->testOption(QFileDialog::ShowDirsOnly);
        auto *newFolder = child<QToolButton>(panel, "newFolderButton");
        seen.newFolderShown = newFolder->isVisible();
        seen.newFolderEnabled = newFolder->isEnabled();
        // The press makes a folder on disk at once, and cancelling the panel does not take it
        // back; that is how the count below can see it.
        if (seen.newFolderShown && seen.newFolderEnabled) {
            click(newFolder);
        }
        cancel(panel);
    });
    // The window's own control of that identifier, else one more control.
    QMPathControl *pathControl
        = control.isEmpty() ? nullptr : m_window->findChild<QMPathControl *>(QString::fromLatin1(control));
    // Owned here although it gets the central widget as parent: it is deleted at the end of the
    // test, before cleanup() drops the window, and a deleted child takes itself off its parent.
    std::unique_ptr<QMPathControl> otherControl;
    // The search by name minds the case, so "SourcePath" finds nothing in the window and gets a
    // new control, as the row without a name does.
    if (!pathControl) {
        otherControl = std::make_unique<QMPathControl>(m_window->centralWidget());
        otherControl->setObjectName(QString::fromLatin1(control));
        otherControl->setDelegate(delegate());
        otherControl->setUrl(QMPathControl::folderUrl(start));
        // A widget added to a window that is already showing stays hidden until it is shown, and a
        // hidden one cannot be clicked.
        otherControl->show();
        pathControl = otherControl.get();
    }
    QTest::mouseClick(pathControl, Qt::LeftButton);
    VERIFY_ALL_ANSWERED(answers);

    QCOMPARE(seen.title, title);
    QCOMPARE(seen.directory, start);
    QVERIFY(seen.foldersOnly);
    QCOMPARE(seen.newFolderShown, offersNewFolder);
    QCOMPARE(seen.newFolderEnabled, offersNewFolder);
    // The button works where it is offered.
    const QStringList folders = QDir(start).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // Documents holds no folder at the start, since the default destination inside it is not made
    // by looking at it. So 1 is the folder the button made, and 0 means that none appeared.
    QCOMPARE(folders.size(), offersNewFolder ? 1 : 0);
    // The whole log is compared, so opening the chooser must write this one line and nothing else.
    QCOMPARE(m_log->lines, QStringList{QStringLiteral("willDisplayOpenPanel")});
}

void TestFolders::missingFolder_alertYesCreatesItWithParentsNoCreatesNothing_data()
{
    QTest::addColumn<QByteArray>("control");
    QTest::addColumn<bool>("yes");

    QTest::newRow("destination, Yes") << QByteArray("destinationPath") << true;
    QTest::newRow("destination, No") << QByteArray("destinationPath") << false;
    // The source chooser cannot make folders itself, but its alert can.
    QTest::newRow("source, Yes") << QByteArray("sourcePath") << true;
    QTest::newRow("source, No") << QByteArray("sourcePath") << false;
}

void TestFolders::missingFolder_alertYesCreatesItWithParentsNoCreatesNothing()
{
    QFETCH(QByteArray, control);
    QFETCH(bool, yes);

    // Three levels are missing, so a plain mkdir of the last one would fail; the space checks that
    // the path comes through the URL unharmed.
    const QString missing = home(QStringLiteral("a/b/c d"));
    // The local variable hides the method of the same name, which is why the call needs this->.
    QMPathControl *pathControl = this->pathControl(control.constData());
    pathControl->setUrl(QMPathControl::folderUrl(missing));
    struct
    {
        AlertTexts alert;
        QString chooserDirectory;
    } seen;
    ModalAnswers answers;
    // The order of the answers is part of the test: the alert comes first, and the chooser follows
    // it after No as well as after Yes.
    answers
        .then<QMessageBox>([&seen, yes](QMessageBox *alert) {
            answerAlert(alert, yes ? QStringLiteral("Yes") : QStringLiteral("No"), &seen.alert);
        })
        .then<QFileDialog>([&seen](QFileDialog *panel) {
            seen.chooserDirectory = panel->directory().absolutePath();
            cancel(panel);
        });
    QTest::mouseClick(pathControl, Qt::LeftButton);
    VERIFY_ALL_ANSWERED(answers);

    QCOMPARE(seen.alert.text, QStringLiteral("Selected path does not exist"));
    QCOMPARE(seen.alert.informativeText, QStringLiteral("Path \"%1\" does not exist. Create it?").arg(missing));
    QCOMPARE(seen.alert.buttons, (QStringList{QStringLiteral("No"), QStringLiteral("Yes")}));
    QCOMPARE(QFileInfo(missing).isDir(), yes);
    // The topmost of the three folders tells whether a refusal left part of the path behind.
    QCOMPARE(QFileInfo::exists(home(QStringLiteral("a"))), yes);
    // Where the chooser starts after No is left open on purpose; after Yes it must be the folder
    // just made.
    if (yes) {
        QCOMPARE(seen.chooserDirectory, missing);
    }
    // Cancelled: the control still shows the folder it had.
    QCOMPARE(pathControl->url(), QMPathControl::folderUrl(missing));
}

void TestFolders::texts_translatedAlertAnswersToo()
{
    MarkingTranslator translator;
    QVERIFY(QCoreApplication::installTranslator(&translator));
    struct
    {
        AlertTexts alert;
        QString title;
    } seen;
    ModalAnswers answers;
    // The alert is answered through its translated label. The chooser has to follow as it does
    // after a plain No, so the program must not recognise its answer by the English text.
    answers.then<QMessageBox>([&seen](QMessageBox *alert) { answerAlert(alert, QStringLiteral("«No»"), &seen.alert); })
        .then<QFileDialog>([&seen](QFileDialog *panel) {
            seen.title = panel->windowTitle();
            cancel(panel);
        });
    // The default destination does not exist, so its chooser starts with the alert.
    QTest::mouseClick(pathControl("destinationPath"), Qt::LeftButton);
    // Removed as soon as the windows have closed, so that nothing read after this line is wrapped.
    QCoreApplication::removeTranslator(&translator);
    VERIFY_ALL_ANSWERED(answers);

    QCOMPARE(seen.alert.text, QStringLiteral("«Selected path does not exist»"));
    // The path stands inside the marks: the pattern is translated first, with its "%1", and filled
    // in afterwards. Filled in first, the text would be unknown to a real translation.
    QCOMPARE(seen.alert.informativeText, QStringLiteral("«Path \"%1\" does not exist. Create it?»")
                                             .arg(home(QStringLiteral("Documents/Quillmere"))));
    QCOMPARE(seen.alert.buttons, (QStringList{QStringLiteral("«No»"), QStringLiteral("«Yes»")}));
    QCOMPARE(seen.title, QStringLiteral("«Please select destination path»"));
}

void TestFolders::openAction_opensTheSourceChooser()
{
    // Shortcuts reach only the active window, and being exposed, which init() waits for, does not
    // yet make it active.
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    QString title;
    ModalAnswers answers;
    answers.then<QFileDialog>([&title](QFileDialog *panel) {
        title = panel->windowTitle();
        cancel(panel);
    });
    // The File menu's entry, through its standard shortcut.
    QTest::keySequence(m_window.get(), QKeySequence::Open);
    VERIFY_ALL_ANSWERED(answers);
    QCOMPARE(title, QStringLiteral("Please select source path"));
    // One line in the log, so the shortcut has opened one chooser.
    QCOMPARE(m_log->lines.size(), 1);
}

void TestFolders::popUpMenu_keepsAndRunsOnlyTheFirstEntry()
{
    QMenu menu;
    QStringList run;
    // Guarded pointers, because the delegate takes entries out of the menu; should it delete one,
    // the pointer turns null instead of dangling.
    QPointer<QAction> first
        = menu.addAction(QStringLiteral("Choose…"), [&run] { run.append(QStringLiteral("first")); });
    QPointer<QAction> second
        = menu.addAction(QStringLiteral("Documents"), [&run] { run.append(QStringLiteral("second")); });
    menu.addSeparator();
    // The delegate is called directly with a menu that is not on screen, so what happens to the
    // entries can be seen without a popup.
    delegate()->pathControlWillPopUpMenu(pathControl("destinationPath"), &menu);

    QCOMPARE(menu.actions(), QList<QAction *>{first.data()});
    // The first entry has run within the call, without anyone choosing it. This is what lets a
    // click lead straight to the chooser.
    QCOMPARE(run, QStringList{QStringLiteral("first")});
    // The second entry has left the menu but has not been deleted; it still belongs to the menu
    // and goes with it.
    QVERIFY(second);
}

void TestFolders::deferredLoad_waitsWhileAModalWindowIsOpen_data()
{
    QTest::addColumn<QString>("modal");

    QTest::newRow("alert") << "alert";
    QTest::newRow("chooser") << "chooser";
    QTest::newRow("licence window") << "licence window";
}

void TestFolders::deferredLoad_waitsWhileAModalWindowIsOpen()
{
    QFETCH(QString, modal);

    QVERIFY(writeFile(home(QStringLiteral("notes/a.note")), tomboyNote("Shopping", "milk")));
    // Started before the request, so the time it measures is never shorter than the time since the
    // request.
    QElapsedTimer sinceRequest;
    sinceRequest.start();
    // The load falls due a second after this request; the window is closed well after that.
    delegate()->setExecuteDelay(1s);
    delegate()->setSourceDirectory(QMPathControl::folderUrl(home(QStringLiteral("notes"))));
    // Leaves 300 ms between the moment the load falls due and the closing, enough for a load that
    // does not wait to show itself.
    constexpr int closeAfterMs = 1300;
    bool loadingAtClose = false;
    // A value the test cannot expect, so that the check for 0 fails if the closing step has not
    // run.
    std::size_t listedAtClose = 99;
    // Notes the delegate's state at the last moment the modal window is open, then closes it. The
    // locals may be captured by reference because the test stays in the modal call until then, but
    // `close` is copied, as the parameter is gone when the timer fires.
    const auto closeLater = [&](QWidget *window, std::function<void()> close) {
        // Counts from the request and not from the opening: a window that appears after 200 ms is
        // closed 1100 ms later. If the time has already passed, 0 closes it at the next turn. With
        // the window as context, the timer dies with it.
        QTimer::singleShot(std::max<qint64>(0, closeAfterMs - sinceRequest.elapsed()), window, [&, close] {
            loadingAtClose = delegate()->loading();
            listedAtClose = delegate()->arrayContent().size();
            close();
        });
    };

    ModalAnswers answers;
    if (modal == QLatin1String("alert")) {
        answers
            .then<QMessageBox>([&](QMessageBox *alert) {
                closeLater(alert, [alert] { click(buttonTitled(alert, QStringLiteral("No"))); });
            })
            .then<QFileDialog>([](QFileDialog *panel) { cancel(panel); });
        // The destination does not exist here, so the click brings the alert; the chooser that
        // follows the No is cancelled without delay.
        QTest::mouseClick(pathControl("destinationPath"), Qt::LeftButton);
    } else if (modal == QLatin1String("chooser")) {
        answers.then<QFileDialog>([&](QFileDialog *panel) { closeLater(panel, [panel] { cancel(panel); }); });
        QTest::mouseClick(pathControl("sourcePath"), Qt::LeftButton);
    } else {
        answers.then<QDialog>([&](QDialog *window) { closeLater(window, [window] { window->close(); }); });
        action("actionLicense")->trigger();
    }
    VERIFY_ALL_ANSWERED(answers);
    QVERIFY(sinceRequest.elapsed() >= closeAfterMs);
    // The load has been due for some 300 ms at this point, and is still pending with nothing
    // listed. The request is thus put off and not dropped, as the wait below confirms.
    QVERIFY(loadingAtClose);
    QCOMPARE(listedAtClose, std::size_t(0));
    // Once the window has closed, the load runs.
    QTRY_COMPARE_WITH_TIMEOUT(delegate()->arrayContent().size(), std::size_t(1), 5000);
    QVERIFY(!delegate()->loading());
}

void TestFolders::terminate_closesTheOpenLicenseWindow()
{
    ModalAnswers answers;
    // The answer closes nothing itself. If the delegate did not close the window, the trigger
    // below would not return.
    answers.then<QDialog>([this](QDialog *) { delegate()->applicationWillTerminate(); });
    action("actionLicense")->trigger();
    VERIFY_ALL_ANSWERED(answers);
    QVERIFY(!QMLicenseWindowController::sharedInstance()->window()->isVisible());
}

void TestFolders::quit_whileLicenseWindowIsOpenClosesItFirst()
{
    m_window->showAndFinishLaunching();
    ModalAnswers answers;
    bool licenseWasOpen = false;
    answers.then<QDialog>([&licenseWasOpen](QDialog *window) {
        licenseWasOpen = window->isVisible();
        // Called from inside the dialog's own event loop, which must end before exec() below can
        // return.
        QCoreApplication::quit();
    });
    QSignalSpy aboutToQuit(qApp, &QCoreApplication::aboutToQuit);
    // Triggered from the running event loop. A direct call would block here with the dialog open,
    // before exec() has started.
    QTimer::singleShot(0, action("actionLicense"), &QAction::trigger);
    QCOMPARE(QApplication::exec(), 0);

    VERIFY_ALL_ANSWERED(answers);
    QVERIFY(licenseWasOpen);
    // Closing the licence window and then the main window must not make the application quit a
    // second time.
    QCOMPARE(aboutToQuit.count(), 1);
    QVERIFY(!QMLicenseWindowController::sharedInstance()->window()->isVisible());
    QVERIFY(!m_window->isVisible());
}

QTEST_MAIN(TestFolders)
#include "tst_folders.moc"
