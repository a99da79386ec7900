// SPDX-License-Identifier: MIT
#pragma once

#include "QMNote.h"
#include "QMNoteFileParser.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QPointer>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QAbstractButton;
class QMAppDelegate;
class QAction;
class QMenu;
class QFileDialog;
class QMessageBox;
class QTableView;

// Collects the program's log lines while it exists.
class LogCapture
{
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    QStringList lines;
};

// Forgets the folders and the options that an earlier test chose: the program remembers them in
// its settings.
// Every test program starts without any (and keeps its settings in test mode's own folder,
// never in the user's).
void forgetRememberedFolders();

// This process's environment for a child that runs this program again: offscreen as under ctest,
// also when this program was started with "-platform offscreen" instead.
QProcessEnvironment childEnvironment();

// Runs one test function (or data row, "function:row") of this program as the user nobody, the
// way a user meets permissions that do not apply to root; its output when it fails.
std::optional<QString> runAsNobody(const QString &function);

// Runs one test function (or data row) of this program as root of a user and mount namespace of
// its own, where it may mount what a plain user may not; its output when it fails. Nothing when
// the system allows no such namespace (then `*allowed` is false).
std::optional<QString> runInOwnMountNamespace(const QString &function, bool *allowed);

// Writes `content` to `path`, making missing parent folders; false when that fails.
bool writeFile(const QString &path, const QByteArray &content);

#ifdef Q_OS_UNIX
// The descriptors this process has open.
qsizetype openDescriptorCount();

// Writes a file at a path of any bytes, which QFile would decode and encode again.
bool writeRawFile(const QByteArray &path, const QByteArray &content);
#endif

// The modification time of the file at `path` in nanoseconds since 1970 UTC; -1 when it has none.
qint64 modificationTime(const QString &path);
// Sets it; false when that fails.
bool setModificationTime(const QString &path, qint64 nanoseconds);

// A Tomboy note of that title whose note-content is `content` as written (its markup included),
// with `extra` elements after the text.
QByteArray noteFile(const QByteArray &title, const QByteArray &content, const QByteArray &extra = {});

// The folder of real notes kept beside the repository (never copied into it).
QString sharedFixtures();
// Its notes (the files of the folder itself), one row each of a "path" column of the test data
// being made; false where there are none.
bool addRealNoteRows();
// The note at `path` read with its markup; nothing for one without a title or text.
std::optional<QMNoteFileParser::Content> readRealNote(const QString &path);

// A minimal well-formed Tomboy note with the given title, text, last change and notebook (all
// already XML-escaped); in no notebook for an empty name.
QByteArray tomboyNote(const QByteArray &title, const QByteArray &text,
                      const QByteArray &lastChange = "2011-03-04T10:00:00.0000000+01:00",
                      const QByteArray &notebook = {});

// The tests of the reader and the scan: each test function has a source folder of its own,
// chosen as the controller's.
class SourceFolderTest : public QObject
{
    Q_OBJECT

protected:
    SourceFolderTest();
    ~SourceFolderTest() override;

    // Writes `content` as the note file `name` and reads it as the scan does.
    QMNote read(const QByteArray &content, const QString &name = QStringLiteral("n.note"));
    // The execute step of a load, at once; the result seen through the list.
    std::vector<QMNote> scan();
    // For names QDir cannot remove: not UTF-8, or past PATH_MAX. rm walks by descriptor.
    void removeFixturesWithRm();

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QMAppDelegate> m_delegate;

private slots:
    void init();
    void cleanup();
};

// Answers the program's modal windows as a user would. Each step waits until a modal window of its
// kind is on screen, then acts on it; the file-exists questions are answered in turn whenever one is
// asked, by clicking the answer's button ("skipThis", "skipAll", "overwriteThis", "overrideAll",
// "abort"), by closing the window ("close") or by a key ("escape", "enter"). It polls from a timer,
// so it runs inside the modal window's own loop. A window that nothing here expects fails the test
// by its name: a question beyond the answers at once (it is aborted, which ends the export), any
// other modal window after a few seconds (it is closed), a pop-up menu at once (it is closed).
class ModalAnswers : public QObject
{
public:
    // What a file-exists question showed, and what became of its window.
    struct Question
    {
        QString name;
        QString folder;
        // Times the window went off screen between the previous answer and this question.
        int hidesBefore = 0;
        bool visibleAfterAnswer = false;
    };

    explicit ModalAnswers(QStringList questionAnswers = {});

    template<class Window> ModalAnswers &then(std::function<void(Window *)> act)
    {
        m_steps.push_back({[](QWidget *w) { return qobject_cast<Window *>(w) != nullptr; },
                           [act](QWidget *w) { act(qobject_cast<Window *>(w)); }});
        return *this;
    }

    // For a flow that opens menus itself: pop-up menus are then left alone.
    ModalAnswers &allowingMenus()
    {
        m_allowMenus = true;
        return *this;
    }

    bool allAnswered() const { return m_steps.empty() && m_unexpected.isEmpty(); }
    QStringList unexpected() const { return m_unexpected; }
    // The names of the files the questions were about, in the order asked.
    QStringList askedNames() const;

    QList<Question> questions;
    // Called at each question before it is answered.
    std::function<void()> onQuestion;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Step
    {
        std::function<bool(QWidget *)> matches;
        std::function<void(QWidget *)> act;
    };

    void poll();
    // Answers the file-exists question that `window` asks now.
    void answerQuestion(QDialog *window);
    void fail(const QString &what);

    QTimer m_poll;
    QElapsedTimer m_waiting;
    std::deque<Step> m_steps;
    QStringList m_questionAnswers;
    QStringList m_unexpected;
    QPointer<QWidget> m_watched;
    int m_hides = 0;
    bool m_allowMenus = false;
};

#define VERIFY_ALL_ANSWERED(answers) QVERIFY2((answers).allAnswered(), qPrintable((answers).unexpected().join(u',')))

// The child of that name; ends the test program when there is none.
template<class Child> Child *child(QWidget *parent, const char *name)
{
    auto *found = parent->findChild<Child *>(QString::fromLatin1(name));
    if (!found) {
        qFatal("%s has no %s", parent->metaObject()->className(), name);
    }
    return found;
}

void click(QAbstractButton *button);

// Clicks the check box of the table's row `row`, scrolled into view first.
void clickBox(QTableView *table, int row);

// Opens `menu` over `window` and clicks its entry `action`, as a user picks it.
void clickMenuEntry(QWidget *window, QMenu *menu, QAction *action);

// Presses the chooser's Cancel button.
void cancel(QFileDialog *panel);

// The alert's button with that title; ends the test program when there is none.
QAbstractButton *buttonTitled(QMessageBox *alert, const QString &title);

// What an alert showed: its message, its informative text and its buttons' titles, sorted.
struct AlertTexts
{
    QString text;
    QString informativeText;
    QStringList buttons;
};

// Notes in `seen` what the alert shows, then clicks its button titled `answer`.
void answerAlert(QMessageBox *alert, const QString &answer, AlertTexts *seen);
