// SPDX-License-Identifier: MIT
// What a screen reader and a keyboard user meet: every control named and described in the
// accessibility tree, and the whole flow done with the keyboard alone.
#include "QMAppDelegate.h"
#include "QMFileExistsAlertController.h"
#include "QMLicenseWindowController.h"
#include "QMMainWindow.h"
#include "testsupport.h"

#include <QAccessible>
#include <QCheckBox>
#include <QDialog>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The roles a user acts on; static texts and layout containers need no description.
bool isControl(QAccessible::Role role)
{
    switch (role) {
    case QAccessible::PushButton:
    case QAccessible::CheckBox:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
    case QAccessible::Table:
    case QAccessible::EditableText:
        return true;
    default:
        return false;
    }
}

// "role name" for every control below `root` that lacks a name or a description.
QStringList unnamedControls(QAccessibleInterface *root)
{
    QStringList missing;
    for (int i = 0; i < root->childCount(); ++i) {
        QAccessibleInterface *child = root->child(i);
        if (!child || child->state().invisible) {
            continue;
        }
        if (isControl(child->role())
            && (child->text(QAccessible::Name).isEmpty() || child->text(QAccessible::Description).isEmpty())) {
            missing.append(QStringLiteral("%1 \"%2\"").arg(int(child->role())).arg(child->text(QAccessible::Name))
                           + (child->object() ? QLatin1Char(' ') + child->object()->objectName() : QString()));
        }
        if (child->role() != QAccessible::Table) {
            missing += unnamedControls(child);
        }
    }
    return missing;
}

QStringList unnamedControls(QWidget *window)
{
    return unnamedControls(QAccessible::queryAccessibleInterface(window));
}

void key(int key, Qt::KeyboardModifiers modifiers = {})
{
    QWidget *target = QApplication::focusWidget();
    if (!target) {
        qFatal("no widget has the focus");
    }
    QTest::keyClick(target, Qt::Key(key), modifiers);
}

// Presses Tab until `widget` has the focus; false when the focus chain never reaches it.
bool tabTo(QWidget *widget)
{
    for (int i = 0; i < 20 && !widget->hasFocus(); ++i) {
        key(Qt::Key_Tab);
    }
    return widget->hasFocus();
}

} // namespace

using namespace std::chrono_literals;

class TestAccessibility : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init() { forgetRememberedFolders(); }
    void everyControlIsNamedAndDescribed();
    void wholeFlowWorksWithTheKeyboardAlone();
    void hintAndStatusLineAreInTheTree();
    void headersTellTheSortOrder_data();
    void headersTellTheSortOrder();
    void folderControlsPressReturnsBeforeTheChooser_data();
    void folderControlsPressReturnsBeforeTheChooser();

private:
    // Shows `window` on the three notes, once they are loaded.
    bool showLoaded(QMMainWindow &window);

    QTemporaryDir m_dir;
};

void TestAccessibility::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_dir.isValid());
    for (int i = 0; i < 3; ++i) {
        QVERIFY(writeFile(m_dir.filePath(QStringLiteral("notes/%1.note").arg(i)),
                          tomboyNote("Note " + QByteArray::number(i), "text " + QByteArray::number(i))));
    }
}

bool TestAccessibility::showLoaded(QMMainWindow &window)
{
    window.delegate()->setExecuteDelay(0ms);
    window.delegate()->setSourceDirectory(QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("notes"))));
    window.show();
    return QTest::qWaitForWindowExposed(&window)
        && QTest::qWaitFor([&window] { return !window.delegate()->loading(); }, 5000);
}

void TestAccessibility::everyControlIsNamedAndDescribed()
{
    QMMainWindow window;
    QVERIFY(showLoaded(window));
    QCOMPARE(unnamedControls(&window), QStringList());

    // The table's cells: the title is the name of the box, its status text the description.
    QAccessibleInterface *table = QAccessible::queryAccessibleInterface(window.findChild<QTableView *>());
    QAccessibleInterface *cell = table->tableInterface()->cellAt(1, 0);
    QVERIFY(cell);
    QCOMPARE(cell->text(QAccessible::Name), window.delegate()->arrayContent()[1].title());
    QCOMPARE(cell->text(QAccessible::Description), QStringLiteral("Not selected: Item will be ignored on next export"));
    QVERIFY(cell->state().checkable);

    QDialog *dialog = QMFileExistsAlertController::sharedInstance()->window();
    QCOMPARE(unnamedControls(dialog), QStringList());
    QVERIFY(!QAccessible::queryAccessibleInterface(dialog)->text(QAccessible::Name).isEmpty());

    ModalAnswers answers;
    QStringList licenseUnnamed;
    answers.then<QWidget>([&licenseUnnamed](QWidget *license) {
        licenseUnnamed = unnamedControls(license);
        license->close();
    });
    QMLicenseWindowController::showModal();
    VERIFY_ALL_ANSWERED(answers);
    QCOMPARE(licenseUnnamed, QStringList());
}

void TestAccessibility::wholeFlowWorksWithTheKeyboardAlone()
{
    const QString destination = m_dir.filePath(QStringLiteral("out"));
    QVERIFY(writeFile(destination + QStringLiteral("/Note 0.txt"), "kept"));
    QMMainWindow window;
    QMAppDelegate *delegate = window.delegate();
    delegate->setExecuteDelay(0ms);
    delegate->setSourceDirectory(QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("notes"))));
    delegate->setDestinationDirectory(QUrl::fromLocalFile(destination));
    window.show();
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QTRY_VERIFY_WITH_TIMEOUT(!delegate->loading(), 5000);
    window.findChild<QWidget *>(QStringLiteral("sourcePath"))->setFocus(Qt::TabFocusReason);

    // Tick: into the list, Space on the first note and on the third.
    auto *table = window.findChild<QTableView *>(QStringLiteral("tableView"));
    QVERIFY(tabTo(table));
    key(Qt::Key_Space);
    key(Qt::Key_Down);
    key(Qt::Key_Down);
    key(Qt::Key_Space);
    QCOMPARE(delegate->getCheckedItemsSet(), (std::vector<int>{0, 2}));

    // The status line is the next stop: it can be read again at any time.
    auto *status = window.findChild<QWidget *>(QStringLiteral("statusLabel"));
    QVERIFY(tabTo(status));
    QVERIFY(QAccessible::queryAccessibleInterface(status)->text(QAccessible::Name).contains(u"2 of 3"));

    // Check all, then clear all, then check all again, with Space on the switch.
    auto *checkAll = window.findChild<QCheckBox *>(QStringLiteral("checkAllSwitch"));
    QVERIFY(tabTo(checkAll));
    key(Qt::Key_Space);
    QCOMPARE(delegate->getCheckedItemsCount(), quint64(3));
    key(Qt::Key_Space);
    QCOMPARE(delegate->getCheckedItemsCount(), quint64(0));
    key(Qt::Key_Space);
    QCOMPARE(delegate->getCheckedItemsCount(), quint64(3));

    // Export, answering the question for the existing file with the keyboard: Tab from Skip
    // to the next button in the dialog's focus chain and press it.
    auto *exportButton = window.findChild<QPushButton *>(QStringLiteral("exportButton"));
    QVERIFY(tabTo(exportButton));
    ModalAnswers answers;
    QString answeredWith;
    answers.then<QDialog>([&answeredWith](QDialog *dialog) {
        QTRY_VERIFY(dialog->findChild<QPushButton *>(QStringLiteral("skipThisButton"))->hasFocus());
        key(Qt::Key_Space);
        answeredWith = QStringLiteral("skip");
    });
    key(Qt::Key_Space);
    QTRY_VERIFY_WITH_TIMEOUT(!delegate->loading(), 10000);
    VERIFY_ALL_ANSWERED(answers);
    QCOMPARE(answeredWith, QStringLiteral("skip"));
    // What the window manager does when a dialog has closed (the offscreen platform has none).
    const auto backToWindow = [&window] {
        QApplication::setActiveWindow(&window);
        return QTest::qWaitFor([] { return QApplication::focusWidget() != nullptr; });
    };
    QVERIFY(backToWindow());
    for (const QMNote &note : delegate->arrayContent()) {
        QCOMPARE(note.status(), note.title() == QStringLiteral("Note 0") ? QMNoteStatusSkipped : QMNoteStatusSuccess);
    }

    // Choose the destination folder from its control: Space opens the chooser straight away.
    const QString other = m_dir.filePath(QStringLiteral("other"));
    QVERIFY(QDir().mkpath(other));
    QVERIFY(tabTo(window.findChild<QWidget *>(QStringLiteral("destinationPath"))));
    answers.then<QFileDialog>([other](QFileDialog *chooser) {
        QLineEdit *name = chooser->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        // Typed (as pasted: the completer's pop-up is Qt's own business), then Return.
        name->setFocus();
        name->setText(other);
        QTest::keyClick(name, Qt::Key_Return);
    });
    key(Qt::Key_Space);
    QTRY_COMPARE(delegate->destinationDirectory(), QUrl::fromLocalFile(other));
    VERIFY_ALL_ANSWERED(answers);
    QVERIFY(backToWindow());

    // The source chooser through the standard Open shortcut; Escape cancels it.
    answers.then<QFileDialog>([](QFileDialog *chooser) { QTest::keyClick(chooser, Qt::Key_Escape); });
    key(Qt::Key_O, Qt::ControlModifier);
    QTRY_VERIFY(answers.allAnswered());
    QVERIFY(backToWindow());

    // The licence through the Help menu, closed with Escape.
    answers.allowingMenus().then<QDialog>([](QDialog *license) { QTest::keyClick(license, Qt::Key_Escape); });
    key(Qt::Key_H, Qt::AltModifier);
    QTRY_VERIFY(QApplication::activePopupWidget());
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_L);
    QTRY_VERIFY(answers.allAnswered());
    QVERIFY(!QMLicenseWindowController::sharedInstanceWithAutoCreate(false)->window()->isVisible());
}

namespace {

// The accessible objects below `root`, depth first, without the table's cells.
QList<QAccessibleInterface *> accessibleTree(QAccessibleInterface *root)
{
    QList<QAccessibleInterface *> found;
    for (int i = 0; i < root->childCount(); ++i) {
        if (QAccessibleInterface *child = root->child(i)) {
            found.append(child);
            if (child->role() != QAccessible::Table) {
                found += accessibleTree(child);
            }
        }
    }
    return found;
}

} // namespace

void TestAccessibility::hintAndStatusLineAreInTheTree()
{
    QMMainWindow window;
    QVERIFY(showLoaded(window));
    QStringList shown;
    QStringList all;
    for (QAccessibleInterface *node : accessibleTree(QAccessible::queryAccessibleInterface(&window))) {
        all.append(node->text(QAccessible::Name));
        if (!node->state().invisible) {
            shown.append(node->text(QAccessible::Name));
        }
    }
    // Read by the texts they show.
    QVERIFY2(shown.contains(window.delegate()->summary().hintText), qPrintable(shown.join(u'|')));
    QVERIFY2(shown.contains(QStringLiteral("0 of 3 items selected")), qPrintable(shown.join(u'|')));
    QVERIFY(QAccessible::queryAccessibleInterface(window.findChild<QWidget *>(QStringLiteral("statusLabel")))
                ->state()
                .focusable);
    // The filter's clear button, which shows only an icon (and only while there is text).
    QVERIFY2(all.contains(QStringLiteral("Clear filter")), qPrintable(all.join(u'|')));
}

void TestAccessibility::headersTellTheSortOrder_data()
{
    QTest::addColumn<int>("clicks");
    QTest::addColumn<QStringList>("descriptions");
    QTest::newRow("unsorted") << 0 << QStringList{{}, {}, {}};
    QTest::newRow("ascending") << 1 << QStringList{{}, QStringLiteral("Sorted ascending"), {}};
    QTest::newRow("descending") << 2 << QStringList{{}, QStringLiteral("Sorted descending"), {}};
    QTest::newRow("back to the list's order") << 3 << QStringList{{}, {}, {}};
}

void TestAccessibility::headersTellTheSortOrder()
{
    QFETCH(int, clicks);
    QFETCH(QStringList, descriptions);
    QMMainWindow window;
    QVERIFY(showLoaded(window));
    auto *table = window.findChild<QTableView *>();
    QHeaderView *header = table->horizontalHeader();
    for (int i = 0; i < clicks; ++i) {
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(1) + 5, header->height() / 2));
    }
    // The header cells as the table's children in the tree (the cell's own list of its headers
    // makes interfaces that nobody owns).
    QAccessibleInterface *tree = QAccessible::queryAccessibleInterface(table);
    QStringList seen;
    for (int i = 0; i < tree->childCount(); ++i) {
        QAccessibleInterface *child = tree->child(i);
        if (child && child->role() == QAccessible::ColumnHeader) {
            seen.append(child->text(QAccessible::Description));
        }
    }
    QCOMPARE(seen, descriptions);
}

void TestAccessibility::folderControlsPressReturnsBeforeTheChooser_data()
{
    QTest::addColumn<QString>("control");
    QTest::newRow("source") << QStringLiteral("sourcePath");
    QTest::newRow("destination") << QStringLiteral("destinationPath");
}

void TestAccessibility::folderControlsPressReturnsBeforeTheChooser()
{
    QFETCH(QString, control);
    QMMainWindow window;
    window.delegate()->setDestinationDirectory(QUrl::fromLocalFile(m_dir.path()));
    QVERIFY(showLoaded(window));
    QAccessibleInterface *button = QAccessible::queryAccessibleInterface(window.findChild<QWidget *>(control));
    QAccessibleActionInterface *actions = button->actionInterface();
    QVERIFY(actions);
    QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
    bool chooserDuringPress = false;
    ModalAnswers answers;
    answers.then<QFileDialog>([](QFileDialog *chooser) { QTest::keyClick(chooser, Qt::Key_Escape); });
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&chooserDuringPress] {
        chooserDuringPress = chooserDuringPress || QApplication::activeModalWidget() != nullptr;
    });
    probe.start(10);
    // The action has returned before the chooser shows: nothing modal ran inside it.
    actions->doAction(QAccessibleActionInterface::pressAction());
    probe.stop();
    QVERIFY(!chooserDuringPress);
    QVERIFY(!QApplication::activeModalWidget());
    // Then it opens, at the next turn of the event loop.
    QTRY_VERIFY(answers.allAnswered());
}

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
