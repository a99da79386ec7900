// SPDX-License-Identifier: MIT
#include "testsupport.h"

#include "QMFileExistsAlertController.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTest>

// Answers modal windows while a test's own code is blocked inside them, and offers helpers that
// press buttons, check boxes and menu entries through simulated mouse clicks. A timer looks at the
// active window every 10 ms: a queued step that matches it goes first, then the file-exists
// question takes the next prepared answer, and a window nobody claims is failed and closed after a
// wait. What was asked is kept in `questions` for the test to check.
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
    // Only counts; the event still goes on to the window. The count tells whether the question
    // window was hidden between two questions.
    if (event->type() == QEvent::Hide) {
        ++m_hides;
    }
    return QObject::eventFilter(watched, event);
}

void ModalAnswers::fail(const QString &what)
{
    m_unexpected.append(what);
    // qFail records the failure and returns, so callers still have to close the window or answer
    // it, or the test would stay blocked in it.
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
        // Answers name buttons by object name: "abort" finds "abortButton".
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
    // Reset before the answer is given, so a hide that the answer causes counts towards the next
    // question.
    m_hides = 0;
    if (onQuestion) {
        onQuestion();
    }
    if (m_questionAnswers.isEmpty()) {
        fail(QStringLiteral("the file-exists question about %1").arg(question.name));
    }
    // With no answer left the export is aborted, so that the failed test can end.
    answerWith(window, m_questionAnswers.isEmpty() ? QStringLiteral("abort") : m_questionAnswers.takeFirst());
    question.visibleAfterAnswer = window->isVisible();
    questions.append(question);
}

void ModalAnswers::poll()
{
    // Popups come first, since activeModalWidget does not report them.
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
        // Installs the filter once per window rather than at every tick. m_watched also marks the
        // window as the question for the check below the steps.
        if (m_watched != modal) {
            modal->installEventFilter(this);
            m_watched = modal;
        }
    }
    if (!m_steps.empty() && m_steps.front().matches(modal)) {
        // Copied because pop_front destroys the original; the queue has already moved on when the
        // step acts.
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
    // The first sight of an unclaimed window only starts the clock. It has 3 seconds to match a
    // step before it counts as unexpected.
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
    // A row outside the visible part has no place to click, so it is scrolled in before its
    // rectangle is taken.
    table->scrollTo(index);
    // The check box sits at the start of the cell.
    QStyleOptionViewItem option;
    option.initFrom(table);
    option.rect = table->visualRect(index);
    // Without this feature the style reserves no room for a check box and the rectangle is of no
    // use.
    option.features = QStyleOptionViewItem::HasCheckIndicator;
    const QRect box = table->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, table);
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, box.center());
}

void clickMenuEntry(QWidget *window, QMenu *menu, QAction *action)
{
    // popup returns at once, unlike exec, so the click can follow. A ModalAnswers that does not
    // allow menus would close this one and fail the test.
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
        // The text must match exactly, including any "&" of a shortcut. Without a match qFatal
        // ends the program, so callers never get null.
        if (button->text() == title) {
            return button;
        }
    }
    qFatal("the alert has no button %s", qPrintable(title));
}

void answerAlert(QMessageBox *alert, const QString &answer, AlertTexts *seen)
{
    // The texts are copied before the click, which may close the alert.
    seen->text = alert->text();
    seen->informativeText = alert->informativeText();
    seen->buttons.clear();
    for (QAbstractButton *button : alert->buttons()) {
        seen->buttons.append(button->text());
    }
    // Button order differs between platforms, so the titles are sorted to compare alike.
    seen->buttons.sort();
    click(buttonTitled(alert, answer));
}
