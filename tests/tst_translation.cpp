// SPDX-License-Identifier: MIT
// The program under a German locale (set by CTest, as a German desktop session sets it): its own
// texts and Qt's come in German, except the summary line and the alert's two answers.
#include "QMAppDelegate.h"
#include "QMApplication.h"
#include "QMFileExistsAlertController.h"
#include "QMMainWindow.h"
#include "QMNote.h"
#include "QMPathControl.h"
#include "testsupport.h"

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Where the notes to load are planted. In Qt's test mode this is a directory kept apart from the
// user's own data, so the path is right only after initTestCase() has switched that mode on.
QDir dataHome()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
}

// The folder the window exports to as long as a test chooses no other. A file planted here under a
// note's name makes the export ask its question.
QString destination()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
        .filePath(QStringLiteral("Quillmere"));
}

// The letter that Alt and the letter reach, lower case; none without a single "&".
QChar mnemonic(const QString &text)
{
    // Stops one character early, so text[i + 1] is always in range and a trailing "&" counts for
    // nothing. An empty text never enters the loop.
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] == QLatin1Char('&')) {
            if (text[i + 1] != QLatin1Char('&')) {
                return text[i + 1].toLower();
            }
            // "&&" shows a plain ampersand, so both are stepped over. In "A && &B" the scan goes
            // on at the blank after the pair and gives b; without the step the second "&" would be
            // paired with that blank.
            ++i;
        }
    }
    // A null QChar, which clashingMnemonics() tests for with isNull().
    return {};
}

// Each text whose mnemonic an earlier one has already, paired with that one.
QStringList clashingMnemonics(const QStringList &texts)
{
    QStringList clashes;
    // Holds, for a letter, the last text that used it.
    QHash<QChar, QString> seen;
    for (const QString &text : texts) {
        const QChar key = mnemonic(text);
        // Texts without a mnemonic would otherwise all share the null key and be reported as
        // clashing with each other.
        if (key.isNull()) {
            continue;
        }
        if (seen.contains(key)) {
            // Both texts go in with one arg() call, so a "%1" inside the first of them is not
            // taken for a placeholder.
            clashes.append(QStringLiteral("%1 / %2").arg(seen[key], text));
        }
        // Overwrites on a clash, so a third text is paired with the second: "&Datei", "&Datum",
        // "&Dritte" give "&Datei / &Datum" and "&Datum / &Dritte".
        seen.insert(key, text);
    }
    return clashes;
}

// The texts that carry a mnemonic in a window: its buttons and the labels that lead to a control.
QStringList windowMnemonicTexts(QWidget *window)
{
    QStringList texts;
    // The search goes through all levels below the window and takes hidden buttons too, so a
    // button that appears only later is checked as well. Buttons without text add an empty string,
    // which has no mnemonic.
    for (const QAbstractButton *button : window->findChildren<QAbstractButton *>()) {
        texts.append(button->text());
    }
    for (const QLabel *label : window->findChildren<QLabel *>()) {
        // In a label "&" works as a mnemonic only when there is a buddy to pass the focus to.
        if (label->buddy()) {
            texts.append(label->text());
        }
    }
    return texts;
}

// Takes the widget's own actions only. For a menu these include the entries that open submenus,
// but not what is inside those submenus.
QStringList actionTexts(const QWidget *widget)
{
    QStringList texts;
    for (const QAction *action : widget->actions()) {
        texts.append(action->text());
    }
    return texts;
}

// A button or label whose text is wider than the room it got is cut off on screen.
QStringList cutOffTexts(QWidget *window)
{
    QStringList cut;
    // isVisible() is true only while the window itself is shown, so this must be called with the
    // window on screen; on a hidden one the list is empty whatever the widths are. Labels that
    // wrap are left out, as they break a long text over lines instead of needing its full width.
    for (QWidget *widget : window->findChildren<QWidget *>()) {
        if (widget->isVisible() && (qobject_cast<QAbstractButton *>(widget) || qobject_cast<QLabel *>(widget))
            && !(qobject_cast<QLabel *>(widget) && qobject_cast<QLabel *>(widget)->wordWrap())
            && widget->width() < widget->sizeHint().width()) {
            // A widget without an object name adds an empty string, but the list is then still not
            // empty, and that is what the callers test.
            cut.append(widget->objectName());
        }
    }
    return cut;
}

} // namespace

// The notes on disk are written once for the whole run and only read by the tests, while the main
// window is made anew for each of them. The file exists dialog is one shared instance that
// outlives the windows. Tests that open a modal dialog first queue callbacks in ModalAnswers, then
// click, and compare what the callbacks collected once the dialogs are gone.
class TestTranslation : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void windowTexts_data();
    void windowTexts();
    void statusTexts_data();
    void statusTexts();
    void loadAndExport_busyTextsDialogAndRowStatuses();
    void folderChoosers_titlesQtTextsAndAlertAnswers();
    void filter_matchingNothingSaysSo();
    void window_minimumSizeKeepsTheTextsWhole();
    void licenseWindow_titleAndQtCloseButton();
    void mnemonics_uniqueInEachWindowAndMenu();

private:
    // Looked up at each call, because init() replaces the window and a kept pointer would dangle.
    QLabel *status() const { return m_window->findChild<QLabel *>(QStringLiteral("statusLabel")); }
    QString toolTip(int row) const;

    // Set from init() to cleanup() and null outside of them, so initTestCase() cannot use it.
    std::unique_ptr<QMMainWindow> m_window;
};

// The order matters: test mode first, as dataHome() depends on it, then the locale, then the
// translators, and the files last. A check that fails here makes QtTest skip all the tests, so a
// run under another language stops with one message instead of a failure for every text.
void TestTranslation::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY2(QLocale::system().language() == QLocale::German,
             qPrintable(QStringLiteral("run with LANG/LC_ALL=de_DE.UTF-8, not %1").arg(QLocale::system().name())));
    // Done before init() makes the first window, so that texts set while a window is built are
    // already looked up in German.
    QMApplication::installTranslators(*qApp);

    QVERIFY(dataHome().removeRecursively() || !dataHome().exists());
    // Files left by an earlier run would change the export: an "Einkaufsliste.txt" already there
    // would bring up a second question, for which no answer is queued, and the counts of written
    // and skipped notes would be off.
    QVERIFY(QDir(destination()).removeRecursively() || !QFileInfo::exists(destination()));
    const QString notes = dataHome().filePath(QStringLiteral("tomboy"));
    // Three notes, one of them in a subfolder. The "3" in the summary, in the export report and in
    // the filter's hint all rest on this number, so a note added here changes those texts.
    QVERIFY(writeFile(notes + QStringLiteral("/a.note"), tomboyNote("Einkaufsliste", "Milch")));
    QVERIFY(writeFile(notes + QStringLiteral("/b.note"), tomboyNote("Rezepte", "Apfelkuchen")));
    QVERIFY(writeFile(notes + QStringLiteral("/Archiv/c.note"), tomboyNote("Urlaub", "Ostsee")));
}

// QtTest calls this before each test function and again before each data row, so no selection,
// filter or chosen folder is carried over through the window.
void TestTranslation::init()
{
    m_window = std::make_unique<QMMainWindow>();
}

void TestTranslation::cleanup()
{
    m_window.reset();
    // A dialog still open here would catch the input of the next test, so leaving one behind fails
    // the test that opened it.
    QVERIFY(!QApplication::activeModalWidget());
}

// Asks the model that the table view itself uses, so the row counts what that model lists at the
// moment, in its order.
QString TestTranslation::toolTip(int row) const
{
    const QAbstractItemModel *model = m_window->findChild<QTableView *>(QStringLiteral("tableView"))->model();
    return model->index(row, 0).data(Qt::ToolTipRole).toString();
}

// One row for each text: which window to look in, the object's name, the property that holds the
// text, and the German expected, including the "&" of its mnemonic.
void TestTranslation::windowTexts_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("object");
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<QString>("german");

    // QtTest stores a bare literal as a QString read from UTF-8, which keeps the umlauts and the
    // German quotation marks whole. The property column holds a QByteArray, so its literals have
    // to be wrapped or the type would not match the column.
    QTest::newRow("File menu") << "main"
                               << "fileMenu" << QByteArray("title") << "&Datei";
    QTest::newRow("Open") << "main"
                          << "actionOpen" << QByteArray("text") << "&Quellordner öffnen…";
    QTest::newRow("Keep dates") << "main"
                                << "actionKeepDates" << QByteArray("text") << "&Datum der Notizen beibehalten";
    QTest::newRow("Quit") << "main"
                          << "actionQuit" << QByteArray("text") << "&Beenden";
    QTest::newRow("Help menu") << "main"
                               << "helpMenu" << QByteArray("title") << "&Hilfe";
    QTest::newRow("License") << "main"
                             << "actionLicense" << QByteArray("text") << "&Lizenz";
    QTest::newRow("source label") << "main"
                                  << "sourceLabel" << QByteArray("text") << "&Quellordner:";
    QTest::newRow("destination label") << "main"
                                       << "destinationLabel" << QByteArray("text") << "&Zielordner:";
    QTest::newRow("check all") << "main"
                               << "checkAllSwitch" << QByteArray("text") << "&Alle auswählen";
    QTest::newRow("check all, for screen readers") << "main"
                                                   << "checkAllSwitch" << QByteArray("accessibleDescription")
                                                   << "Kreuzt alle Notizen an oder entfernt alle Häkchen";
    QTest::newRow("Export") << "main"
                            << "exportButton" << QByteArray("text") << "&Exportieren";
    QTest::newRow("hint") << "main"
                          << "emptyHint" << QByteArray("text")
                          << "Kreuzen Sie die Notizen an, die Sie exportieren möchten, oder mit „Alle auswählen“ "
                             "alle auf einmal. Klicken Sie dann auf „Exportieren“.";
    QTest::newRow("table, for screen readers") << "main"
                                               << "tableView" << QByteArray("accessibleName") << "Notizen";
    QTest::newRow("filter") << "main"
                            << "filterField" << QByteArray("placeholderText")
                            << "Nach Titel, Ordner oder Notizbuch filtern";
    QTest::newRow("filter, for screen readers")
        << "main"
        << "filterField" << QByteArray("accessibleDescription")
        << "Zeigt nur die Notizen, deren Titel, Ordner oder Notizbuch den Text enthält; Esc leert das Feld";

    QTest::newRow("dialog title") << "fileExists"
                                  << "FileExistsAlert" << QByteArray("windowTitle") << "Datei existiert bereits";
    QTest::newRow("dialog message")
        << "fileExists"
        << "messageLabel" << QByteArray("text")
        << "Im Zielordner gibt es schon eine Datei mit diesem Namen. Soll sie mit dem Text der Notiz überschrieben "
           "werden, oder soll sie erhalten bleiben und die Notiz übersprungen werden?";
    QTest::newRow("dialog file label") << "fileExists"
                                       << "baseFilenameLabel" << QByteArray("text") << "&Datei:";
    QTest::newRow("dialog folder label") << "fileExists"
                                         << "filePathLabel" << QByteArray("text") << "&Ordner:";
    // The letters sit in the middle of some words to stay distinct within the dialog: d and o for
    // its two labels, then r, l, s, b and a for the five buttons. Moving one has to keep
    // mnemonics_uniqueInEachWindowAndMenu() satisfied.
    QTest::newRow("Skip") << "fileExists"
                          << "skipThisButton" << QByteArray("text") << "Übe&rspringen";
    QTest::newRow("Skip All") << "fileExists"
                              << "skipAllButton" << QByteArray("text") << "A&lle überspringen";
    QTest::newRow("Overwrite") << "fileExists"
                               << "overwriteThisButton" << QByteArray("text") << "Über&schreiben";
    QTest::newRow("Overwrite All") << "fileExists"
                                   << "overrideAllButton" << QByteArray("text") << "Alle ü&berschreiben";
    QTest::newRow("Abort") << "fileExists"
                           << "abortButton" << QByteArray("text") << "&Abbrechen";
    QTest::newRow("Abort, for screen readers")
        << "fileExists"
        << "abortButton" << QByteArray("accessibleDescription") << "Beendet den Export bei dieser Notiz (Esc)";
}

void TestTranslation::windowTexts()
{
    QFETCH(QString, window);
    QFETCH(QString, object);
    QFETCH(QByteArray, property);
    QFETCH(QString, german);

    // The windows as the program makes them; the dialog is the one every question of an export shows.
    QWidget *top = window == QLatin1String("main") ? static_cast<QWidget *>(m_window.get())
                                                   : QMFileExistsAlertController::sharedInstance()->window();
    // findChild() searches only below the widget it is called on, so a row that names the window
    // itself, such as "dialog title", needs the comparison first.
    QObject *found = top->objectName() == object ? top : top->findChild<QObject *>(object);
    QVERIFY(found);
    // An unknown property gives an invalid QVariant and so an empty string. No row expects an
    // empty text, so a misspelt property name fails here.
    QCOMPARE(found->property(property.constData()).toString(), german);
}

void TestTranslation::statusTexts_data()
{
    QTest::addColumn<QMNoteStatus>("status");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("german");

    // The cast gives the value exactly the type the column was declared with, which QtTest checks
    // when the row is filled.
    QTest::newRow("not selected") << QMNoteStatus(QMNoteStatusNotSelected) << QString()
                                  << "Nicht ausgewählt: Wird beim nächsten Export ignoriert";
    QTest::newRow("selected") << QMNoteStatus(QMNoteStatusSelected) << QString()
                              << "Ausgewählt: Wird beim nächsten Export exportiert";
    QTest::newRow("skipped") << QMNoteStatus(QMNoteStatusSkipped) << QString()
                             << "Übersprungen: Die Notiz wurde übersprungen";
    QTest::newRow("success") << QMNoteStatus(QMNoteStatusSuccess) << QString()
                             << "Erfolgreich: Die Notiz wurde exportiert";
    QTest::newRow("aborted") << QMNoteStatus(QMNoteStatusAborted) << QString()
                             << "Abgebrochen: Export vom Benutzer abgebrochen";
    QTest::newRow("failed") << QMNoteStatus(QMNoteStatusFailed) << QString()
                            << "Fehlgeschlagen: Die Notiz konnte nicht geschrieben werden";
    // The reason follows the sentence after a colon; the row above, with an empty reason, makes
    // sure that no colon is left dangling.
    QTest::newRow("failed, with the reason")
        << QMNoteStatus(QMNoteStatusFailed) << "Keine Berechtigung"
        << "Fehlgeschlagen: Die Notiz konnte nicht geschrieben werden: Keine Berechtigung";
}

// The text is made from a bare note, with no model, table or export involved, so all states can be
// checked, also those that are hard to bring about in a real export.
void TestTranslation::statusTexts()
{
    QFETCH(QMNoteStatus, status);
    QFETCH(QString, reason);
    QFETCH(QString, german);

    QMNote note;
    note.setStatus(status, reason);
    QCOMPARE(QMNoteListModel::statusText(note), german);
}

void TestTranslation::loadAndExport_busyTextsDialogAndRowStatuses()
{
    // One note's file is there already, so the export asks about it.
    QVERIFY(writeFile(destination() + QStringLiteral("/Rezepte.txt"), "ältere Fassung"));
    m_window->showAndFinishLaunching();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    // The load starts at the next turn of the event loop and runs a second later.
    QTRY_COMPARE_WITH_TIMEOUT(status()->text(), QStringLiteral("Wird geladen…"), 1000);
    // The summary, in German too.
    QTRY_COMPARE_WITH_TIMEOUT(status()->text(), QStringLiteral("0 von 3 Notizen ausgewählt"), 5000);
    const QAbstractItemModel *model = m_window->findChild<QTableView *>(QStringLiteral("tableView"))->model();
    QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Titel"));
    QCOMPARE(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Ordner"));
    QCOMPARE(model->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Notizbuch"));
    // Freshly loaded notes start out unselected, in line with the "0 von 3" of the summary.
    QCOMPARE(toolTip(0), QStringLiteral("Nicht ausgewählt: Wird beim nächsten Export ignoriert"));

    click(child<QCheckBox>(m_window.get(), "checkAllSwitch"));
    QCOMPARE(status()->text(), QStringLiteral("3 von 3 Notizen ausgewählt"));
    QCOMPARE(toolTip(0), QStringLiteral("Ausgewählt: Wird beim nächsten Export exportiert"));
    QVERIFY2(cutOffTexts(m_window.get()).isEmpty(), qPrintable(cutOffTexts(m_window.get()).join(u',')));

    QStringList cutInDialog;
    // Queued before the click that starts the export, as the question is modal and must find its
    // answer waiting. The cut off texts are only collected in the callback, while the dialog is
    // visible, and checked later: a failing QVERIFY in there would leave just the callback, before
    // the button is clicked.
    ModalAnswers answers;
    answers.then<QDialog>([&cutInDialog](QDialog *dialog) {
        cutInDialog = cutOffTexts(dialog);
        click(child<QPushButton>(dialog, "skipThisButton"));
    });
    click(child<QPushButton>(m_window.get(), "exportButton"));
    // The click returns with the export still under way, so the busy text can be read here; the
    // question comes up during the wait below.
    QCOMPARE(status()->text(), QStringLiteral("Wird exportiert…"));
    // loading() covers the export too. Once it is false, the row statuses and the report are
    // final.
    QTRY_VERIFY_WITH_TIMEOUT(!m_window->delegate()->loading(), 10000);
    VERIFY_ALL_ANSWERED(answers);
    QVERIFY2(cutInDialog.isEmpty(), qPrintable(cutInDialog.join(u',')));

    QStringList statuses;
    for (int row = 0; row < model->rowCount(); ++row) {
        statuses.append(toolTip(row));
    }
    // Sorted so that the result does not depend on which row holds which note. "E" comes before
    // "Ü" in code point order, which puts the skipped note last.
    statuses.sort();
    QCOMPARE(statuses, QStringList({QStringLiteral("Erfolgreich: Die Notiz wurde exportiert"),
                                    QStringLiteral("Erfolgreich: Die Notiz wurde exportiert"),
                                    QStringLiteral("Übersprungen: Die Notiz wurde übersprungen")}));
    // The four numbers add up to the notes selected, 2 + 1 + 0 + 0 = 3; the one skipped is
    // "Rezepte", whose file was there before.
    QCOMPARE(child<QLabel>(m_window.get(), "exportReportLabel")->text(),
             QStringLiteral("Export beendet: 2 geschrieben, 1 übersprungen, 0 fehlgeschlagen, 0 nicht erreicht."));
    QCOMPARE(child<QPushButton>(m_window.get(), "openDestinationButton")->text(), QStringLiteral("&Ordner öffnen"));
    // Measured again, since the report and the button beside it have their texts only now and take
    // room from the rest.
    QVERIFY2(cutOffTexts(m_window.get()).isEmpty(), qPrintable(cutOffTexts(m_window.get()).join(u',')));
}

void TestTranslation::folderChoosers_titlesQtTextsAndAlertAnswers()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Only named, never created: a destination that does not exist is what makes the alert come up
    // before the folder panel.
    const QString missing = dir.filePath(QStringLiteral("Export"));
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    child<QMPathControl>(m_window.get(), "destinationPath")->setUrl(QMPathControl::folderUrl(missing));

    struct
    {
        AlertTexts alert;
        QStringList titles;
        QString lookIn;
        QString cancel;
    } seen;
    // Three answers for two clicks. The destination brings the alert and, although that is
    // answered with "Nein", its panel; the source brings a panel alone. The callbacks run in the
    // order given, so the titles arrive destination first.
    ModalAnswers answers;
    answers.then<QMessageBox>([&seen](QMessageBox *alert) { answerAlert(alert, QStringLiteral("Nein"), &seen.alert); })
        .then<QFileDialog>([&seen](QFileDialog *panel) {
            seen.titles.append(panel->windowTitle());
            // Qt's own texts, from its German catalogue.
            seen.lookIn = child<QLabel>(panel, "lookInLabel")->text();
            seen.cancel = child<QDialogButtonBox>(panel, "buttonBox")->button(QDialogButtonBox::Cancel)->text();
            cancel(panel);
        })
        .then<QFileDialog>([&seen](QFileDialog *panel) {
            seen.titles.append(panel->windowTitle());
            cancel(panel);
        });
    click(child<QMPathControl>(m_window.get(), "destinationPath"));
    click(child<QMPathControl>(m_window.get(), "sourcePath"));
    VERIFY_ALL_ANSWERED(answers);

    QCOMPARE(seen.alert.text, QStringLiteral("Der gewählte Ordner existiert nicht"));
    QCOMPARE(seen.alert.informativeText, QStringLiteral("Der Ordner „%1“ existiert nicht. Soll er erstellt werden?")
                                             .arg(QDir::toNativeSeparators(missing)));
    QCOMPARE(seen.alert.buttons, QStringList({QStringLiteral("Ja"), QStringLiteral("Nein")}));
    QCOMPARE(seen.titles, QStringList({QStringLiteral("Bitte den Zielordner wählen"),
                                       QStringLiteral("Bitte den Quellordner wählen")}));
    QCOMPARE(seen.lookIn, QStringLiteral("Suchen in:"));
    QCOMPARE(seen.cancel, QStringLiteral("Abbrechen"));
}

void TestTranslation::filter_matchingNothingSaysSo()
{
    m_window->showAndFinishLaunching();
    // The load starts only at a later turn of the event loop. Waiting straight away for loading()
    // to be false would succeed before it had begun, with no notes in the table.
    QTRY_VERIFY_WITH_TIMEOUT(m_window->delegate()->loading(), 1000);
    QTRY_VERIFY_WITH_TIMEOUT(!m_window->delegate()->loading(), 5000);
    // A word that none of the planted notes contains, in title, folder or text, so all 3 are
    // hidden.
    child<QLineEdit>(m_window.get(), "filterField")->setText(QStringLiteral("Nordsee"));
    // The same label that tells the user to tick notes when no filter is in the way.
    QCOMPARE(child<QLabel>(m_window.get(), "emptyHint")->text(),
             QStringLiteral("Keine Notiz passt zum Filter. Der Filter „Nordsee“ verbirgt alle 3 Notizen."));
}

// Asks for a size smaller than the texts need and checks that the window stays wider than the 300
// pixels requested. The notes are loaded first, so that the status line already holds its summary
// when the widths are measured.
void TestTranslation::window_minimumSizeKeepsTheTextsWhole()
{
    m_window->showAndFinishLaunching();
    QTRY_VERIFY_WITH_TIMEOUT(m_window->delegate()->loading(), 1000);
    QTRY_VERIFY_WITH_TIMEOUT(!m_window->delegate()->loading(), 5000);
    // The longer German texts widen the smallest window the user can make.
    m_window->resize(300, 200);
    // As wide as the texts need, which the layout works out as they change.
    QTRY_VERIFY(m_window->width() > 300 && cutOffTexts(m_window.get()).isEmpty());
}

void TestTranslation::licenseWindow_titleAndQtCloseButton()
{
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    // Filled inside the callback, because the dialog need not exist any more once the answers have
    // run.
    QString title;
    QString closeText;
    ModalAnswers answers;
    answers.then<QDialog>([&title, &closeText](QDialog *window) {
        title = window->windowTitle();
        // Found by its standard role and not by its text, so that a missing translation shows up
        // as a wrong text below and not as a button that cannot be found.
        QAbstractButton *close = child<QDialogButtonBox>(window, "buttonBox")->button(QDialogButtonBox::Close);
        closeText = close->text();
        click(close);
    });
    child<QAction>(m_window.get(), "actionLicense")->trigger();
    VERIFY_ALL_ANSWERED(answers);
    QCOMPARE(title, QStringLiteral("Lizenz"));
    QCOMPARE(closeText, QStringLiteral("Schließen"));
}

// A letter has to be unique only among what can be reached at the same time. The main window's
// controls and the menu bar's titles form one group, the entries of each menu another, and the
// dialog a third kind, so a menu entry may share its letter with a button of the window.
void TestTranslation::mnemonics_uniqueInEachWindowAndMenu()
{
    // The menu bar's titles are reached with Alt like the window's controls.
    QStringList mainWindow = windowMnemonicTexts(m_window.get());
    for (const QAction *menu : m_window->menuBar()->actions()) {
        mainWindow.append(menu->text());
    }
    QStringList clashes = clashingMnemonics(mainWindow);
    // Finds submenus as well, and each menu is compared only within itself.
    for (const QMenu *menu : m_window->menuBar()->findChildren<QMenu *>()) {
        clashes += clashingMnemonics(actionTexts(menu));
    }
    clashes += clashingMnemonics(windowMnemonicTexts(QMFileExistsAlertController::sharedInstance()->window()));
    QVERIFY2(clashes.isEmpty(), qPrintable(clashes.join(u',')));
}

// Makes the QApplication before the test object runs, which initTestCase() needs for installing
// the translators.
QTEST_MAIN(TestTranslation)
#include "tst_translation.moc"
