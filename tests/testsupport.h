// SPDX-License-Identifier: MIT
#pragma once

#include "notesupport.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <deque>
#include <functional>

class QAbstractButton;
class QAction;
class QMenu;
class QFileDialog;
class QMessageBox;
class QTableView;

// The user's hands on the window, for the tests of the whole program.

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
