// SPDX-License-Identifier: MIT
#include "QMMainWindow.h"

#include "QMAppDelegate.h"
#include "QMDeferredCall.h"
#include "QMDesktopNotification.h"
#include "QMEventPacer.h"
#include "QMHelpWindow.h"
#include "QMLocalization.h"
#include "ui_QMMainWindow.h"

#include <QAccessible>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMimeData>
#include <QSettings>
#include <QShortcut>
#include <QStyle>
#include <QTimer>
#include <QToolButton>

namespace {

const QString geometrySettingsKey = QStringLiteral("window/geometry");
const QString columnWidthsSettingsKey = QStringLiteral("window/columnWidths");

} // namespace

QMMainWindow::QMMainWindow(QWidget *parent)
    : QMainWindow(parent)
    , m_ui(std::make_unique<Ui::QMMainWindow>())
    , m_delegate(new QMAppDelegate(this))
{
    m_ui->setupUi(this);
    m_ui->actionOpen->setShortcut(QKeySequence::Open);
    m_ui->actionQuit->setShortcut(QKeySequence::Quit);
    // The platform's key for closing a window, and Ctrl+W, which not every platform's list holds
    // (the Windows scheme has Ctrl+F4 alone) but users of every desktop expect.
    QList<QKeySequence> closeKeys = QKeySequence::keyBindings(QKeySequence::Close);
    if (!closeKeys.contains(QKeySequence(Qt::CTRL | Qt::Key_W))) {
        closeKeys.prepend(QKeySequence(Qt::CTRL | Qt::Key_W));
    }
    m_ui->actionClose->setShortcuts(closeKeys);
    m_ui->actionHelp->setShortcut(QKeySequence::HelpContents);
    // No standard key for an export; Ctrl+E is what mail and office programs use.
    m_ui->actionExport->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    // Closing the one window quits; both keys do it.
    connect(m_ui->actionQuit, &QAction::triggered, this, &QWidget::close);
    connect(m_ui->actionClose, &QAction::triggered, this, &QWidget::close);
    connect(m_ui->actionHelp, &QAction::triggered, this, &QMMainWindow::showHelp);
    connect(m_ui->actionAbout, &QAction::triggered, this, &QMMainWindow::showAbout);
    // The menu's entries do what the buttons do, and are enabled and ticked as they are.
    connect(m_ui->actionExport, &QAction::triggered, m_delegate, &QMAppDelegate::exportAction);
    connect(m_ui->actionCheckAll, &QAction::toggled, m_delegate, &QMAppDelegate::toggleCheckAll);
    m_ui->actionExport->setEnabled(false);
    m_ui->actionCheckAll->setEnabled(false);
    connect(m_ui->actionOpen, &QAction::triggered, m_delegate, &QMAppDelegate::openAction);
    connect(m_ui->actionLicense, &QAction::triggered, m_delegate, &QMAppDelegate::showLicense);
    m_ui->actionKeepDates->setChecked(m_delegate->keepDates());
    connect(m_ui->actionKeepDates, &QAction::toggled, m_delegate, &QMAppDelegate::setKeepDates);
    connect(m_delegate, &QMAppDelegate::keepDatesChanged, m_ui->actionKeepDates, &QAction::setChecked);

    // The format beside the destination, its options in the File menu; each change reaches the
    // controller, and what the controller holds is what they show.
    const auto showFormat = [this](const QMExportFormat &format) {
        m_ui->formatChoice->setCurrentIndex(format.kind);
        m_ui->actionNotebookFolders->setChecked(format.notebookFolders);
        m_ui->actionFrontMatter->setChecked(format.frontMatter);
        m_ui->actionFrontMatter->setEnabled(format.isMarkdown());
        m_ui->actionSkipTemplates->setChecked(format.skipTemplates);
    };
    showFormat(m_delegate->exportFormat());
    connect(m_delegate, &QMAppDelegate::exportFormatChanged, this, showFormat);
    const auto changeFormat = [this](const std::function<void(QMExportFormat &)> &change) {
        QMExportFormat format = m_delegate->exportFormat();
        change(format);
        m_delegate->setExportFormat(format);
    };
    connect(m_ui->formatChoice, &QComboBox::currentIndexChanged, this, [changeFormat](int index) {
        changeFormat([index](QMExportFormat &format) { format.kind = QMExportFormat::Kind(index); });
    });
    connect(m_ui->actionNotebookFolders, &QAction::toggled, this,
            [changeFormat](bool on) { changeFormat([on](QMExportFormat &format) { format.notebookFolders = on; }); });
    connect(m_ui->actionFrontMatter, &QAction::toggled, this,
            [changeFormat](bool on) { changeFormat([on](QMExportFormat &format) { format.frontMatter = on; }); });
    connect(m_ui->actionSkipTemplates, &QAction::toggled, this,
            [changeFormat](bool on) { changeFormat([on](QMExportFormat &format) { format.skipTemplates = on; }); });

    QTableView *table = m_ui->tableView;
    table->setModel(&m_delegate->arrangedObjects());
    // A click on a header sorts by that column, a second one reverses, a third one gives the
    // list's own order back; the list starts in its own order.
    table->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    table->horizontalHeader()->setSortIndicatorClearable(true);
    table->setSortingEnabled(true);
    // Fixed row heights keep the table fast with a hundred thousand notes.
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table->verticalHeader()->setDefaultSectionSize(qMax(table->fontMetrics().height(), 16) + 6);
    // The title takes the room the window gives; the folder and the notebook keep widths the
    // user can drag.
    table->horizontalHeader()->setStretchLastSection(false);
    table->horizontalHeader()->setSectionResizeMode(QMNoteListModel::TitleColumn, QHeaderView::Stretch);
    table->horizontalHeader()->resizeSection(QMNoteListModel::FolderColumn, 180);
    table->horizontalHeader()->resizeSection(QMNoteListModel::NotebookColumn, 140);
    // However small the window, the list shows a few rows.
    table->setMinimumHeight(table->horizontalHeader()->sizeHint().height()
                            + 4 * table->verticalHeader()->defaultSectionSize() + 2 * table->frameWidth());
    table->installEventFilter(this);
    table->setEnabled(m_delegate->tableViewEnabled());
    connect(m_delegate, &QMAppDelegate::tableViewEnabledChanged, table, &QWidget::setEnabled);

    // The filter belongs to the list: it takes input when the list does.
    QLineEdit *filter = m_ui->filterField;
    filter->setClearButtonEnabled(true);
    // The clear button shows an icon only; its name is for screen readers and voice control.
    const QString clearName = QMLocalization::localizedString(QT_TRANSLATE_NOOP("Quillmere", "Clear filter"));
    for (QToolButton *button : filter->findChildren<QToolButton *>()) {
        button->setAccessibleName(clearName);
        button->setToolTip(clearName);
    }
    filter->installEventFilter(this);
    filter->setEnabled(m_delegate->tableViewEnabled());
    connect(m_delegate, &QMAppDelegate::tableViewEnabledChanged, filter, &QWidget::setEnabled);
    connect(filter, &QLineEdit::textChanged, m_delegate, &QMAppDelegate::setFilterText);
    auto *find = new QShortcut(QKeySequence::Find, this);
    connect(find, &QShortcut::activated, filter, [filter] {
        filter->setFocus(Qt::ShortcutFocusReason);
        filter->selectAll();
    });

    // The hint lies over the list rather than beside it, as the list's sibling: a table's
    // children are its cells in the accessibility tree, where the hint would be lost.
    m_ui->mainLayout->removeWidget(m_ui->emptyHint);
    m_ui->emptyHint->setAutoFillBackground(true);
    m_ui->emptyHint->setBackgroundRole(QPalette::Base);

    // Each folder tied both ways to its path control: a folder chosen there reaches the
    // controller's setter, and the controller's folder is what the control shows.
    m_ui->sourcePath->setDelegate(m_delegate);
    m_ui->sourcePath->setUrl(m_delegate->sourceDirectory());
    connect(m_delegate, &QMAppDelegate::sourceDirectoryChanged, m_ui->sourcePath, &QMPathControl::setUrl);
    connect(m_ui->sourcePath, &QMPathControl::urlChanged, m_delegate, &QMAppDelegate::setSourceDirectory);
    m_ui->destinationPath->setDelegate(m_delegate);
    m_ui->destinationPath->setUrl(m_delegate->destinationDirectory());
    connect(m_delegate, &QMAppDelegate::destinationDirectoryChanged, m_ui->destinationPath, &QMPathControl::setUrl);
    connect(m_ui->destinationPath, &QMPathControl::urlChanged, m_delegate, &QMAppDelegate::setDestinationDirectory);

    // Whatever the controller's properties and summary say is shown at once (the connections are
    // direct), so that the window is up to date whenever a long step lets it repaint. Until the
    // first load the controls are as the layout has them, but for the hint's text.
    connect(m_delegate, &QMAppDelegate::summaryChanged, this, &QMMainWindow::showSummary);
    m_ui->emptyHint->setText(m_delegate->summary().hintText);
    QProgressBar *bar = m_ui->progressbar;
    connect(m_delegate, &QMAppDelegate::loadingChanged, bar, &QWidget::setVisible);
    // A load or an export disables the list and the buttons, which sends the focus elsewhere (to
    // the source folder, where the next Space would open the chooser); it comes back at the end.
    connect(m_delegate, &QMAppDelegate::loadingChanged, this, [this](bool loading) {
        if (loading) {
            m_workClock.start();
        }
        if (loading && !m_focusToRestore) {
            m_focusBeforeWork = isAncestorOf(QApplication::focusWidget()) ? QApplication::focusWidget() : nullptr;
            m_focusToRestore = true;
        }
    });
    connect(m_delegate, &QMAppDelegate::progressbarMaximumChanged, bar, &QProgressBar::setMaximum);
    connect(m_delegate, &QMAppDelegate::progressbarValueChanged, bar, &QProgressBar::setValue);
    connect(m_delegate, &QMAppDelegate::exportReportChanged, this, &QMMainWindow::showExportReport);
    m_ui->exportReport->hide();
    connect(table->model(), &QAbstractItemModel::dataChanged, this, &QMMainWindow::announceStatusChange);
    m_delegate->connectOutlets({
        .window = this,
        .sourcePathControl = m_ui->sourcePath,
        .tableView = table,
    });
    connect(m_ui->openDestinationButton, &QPushButton::clicked, m_delegate, &QMAppDelegate::openDestinationAction);
    // clicked() alone would miss the toggle of assistive technology, which emits only toggled();
    // showSummary() blocks the switch's signals whenever it sets the state itself.
    connect(m_ui->checkAllSwitch, &QCheckBox::toggled, m_delegate, &QMAppDelegate::toggleCheckAll);
    connect(m_ui->exportButton, &QPushButton::clicked, m_delegate, &QMAppDelegate::exportAction);
    setAcceptDrops(true);
    restoreLayout();
}

QMMainWindow::~QMMainWindow() = default;

void QMMainWindow::showAndFinishLaunching()
{
    show();
    QTimer::singleShot(0, this, [this] {
        // The hint lies over the list, framed like a header, in the colours of the current style.
        m_ui->emptyHint->setForegroundRole(QPalette::WindowText);
        m_ui->emptyHint->setFrameShape(QFrame::StyledPanel);
        m_delegate->applicationDidFinishLaunching();
    });
    connect(qApp, &QCoreApplication::aboutToQuit, m_delegate, &QMAppDelegate::applicationWillTerminate);
}

void QMMainWindow::closeEvent(QCloseEvent *event)
{
    // A running load or export holds the window, and the close waits for its end as the user's
    // input does: closing quits, which must not happen in the middle of the run.
    if (QMEventPacer::isRunning()) {
        event->ignore();
        QMDeferredCall::performAfterDelay(this, 0, [this] { close(); });
        return;
    }
    QMainWindow::closeEvent(event);
    if (event->isAccepted()) {
        saveLayout();
    }
}

void QMMainWindow::dragEnterEvent(QDragEnterEvent *event)
{
    if (!QMPathControl::draggedFolder(event->mimeData()).isEmpty()) {
        event->acceptProposedAction();
    }
}

void QMMainWindow::dropEvent(QDropEvent *event)
{
    const QString folder = QMPathControl::draggedFolder(event->mimeData());
    if (!folder.isEmpty()) {
        event->acceptProposedAction();
        m_ui->sourcePath->setUrl(QMPathControl::folderUrl(folder));
    }
}

void QMMainWindow::showHelp()
{
    if (!m_help) {
        m_help = new QMHelpWindow(this);
    }
    m_help->show();
    m_help->raise();
    m_help->activateWindow();
}

void QMMainWindow::showAbout()
{
    const QString text
        = QMLocalization::localizedString(
              QT_TRANSLATE_NOOP("Quillmere",
                                "<p><b>Quillmere %1</b></p><p>Exports Tomboy notes as text, Markdown or HTML files.</p>"
                                "<p>Notes are read from: %2<br>and written to: %3</p>"
                                "<p>Distributed under the MIT licence (Help &gt; License).</p>"))
              .arg(QStringLiteral(QUILLMERE_VERSION),
                   QDir::toNativeSeparators(m_delegate->sourceDirectory().toLocalFile()).toHtmlEscaped(),
                   QDir::toNativeSeparators(m_delegate->destinationDirectory().toLocalFile()).toHtmlEscaped());
    QMessageBox::about(this, QMLocalization::localizedString(QT_TRANSLATE_NOOP("Quillmere", "About Quillmere")), text);
}

void QMMainWindow::restoreLayout()
{
    const QSettings settings;
    restoreGeometry(settings.value(geometrySettingsKey).toByteArray());
    // The title column takes the room that is left; the others keep the widths given them.
    const QVariantList widths = settings.value(columnWidthsSettingsKey).toList();
    QHeaderView *header = m_ui->tableView->horizontalHeader();
    for (const int column : {QMNoteListModel::FolderColumn, QMNoteListModel::NotebookColumn}) {
        const int width = widths.value(column).toInt();
        if (width > 0) {
            header->resizeSection(column, width);
        }
    }
}

void QMMainWindow::saveLayout() const
{
    QSettings settings;
    settings.setValue(geometrySettingsKey, saveGeometry());
    QVariantList widths;
    const QHeaderView *header = m_ui->tableView->horizontalHeader();
    for (int column = 0; column < QMNoteListModel::ColumnCount; ++column) {
        widths.append(header->sectionSize(column));
    }
    settings.setValue(columnWidthsSettingsKey, widths);
}

bool QMMainWindow::eventFilter(QObject *watched, QEvent *event)
{
    // The filter field takes Ctrl+E for itself (the end of the line, as in Emacs); the export's
    // key goes to the export there too.
    if (watched == m_ui->filterField && event->type() == QEvent::ShortcutOverride
        && QKeySequence(static_cast<QKeyEvent *>(event)->keyCombination()) == m_ui->actionExport->shortcut()) {
        event->ignore();
        return true;
    }
    if (watched == m_ui->filterField && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape && !m_ui->filterField->text().isEmpty()) {
        m_ui->filterField->clear();
        return true;
    }
    if (watched == m_ui->tableView) {
        // A layout request follows a new hint text, which may need another height.
        const QEvent::Type type = event->type();
        if (type == QEvent::Resize || type == QEvent::Move || type == QEvent::Show || type == QEvent::LayoutRequest) {
            placeEmptyHint();
        } else if (type == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Space
                   && static_cast<QKeyEvent *>(event)->modifiers() == Qt::NoModifier) {
            // Space ticks the current row's box wherever in the row the focus is.
            const QModelIndex current = m_ui->tableView->currentIndex();
            if (current.isValid()) {
                const QModelIndex box = current.siblingAtColumn(QMNoteListModel::TitleColumn);
                const bool checked = box.data(Qt::CheckStateRole).value<Qt::CheckState>() == Qt::Checked;
                m_ui->tableView->model()->setData(box, checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
                return true;
            }
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void QMMainWindow::showSummary(const QMAppDelegate::Summary &summary)
{
    m_ui->statusLabel->setText(summary.statusText);
    {
        // Set by the program: the switch's toggled signal must not run toggleCheckAll() here.
        const QSignalBlocker blocker(m_ui->checkAllSwitch);
        m_ui->checkAllSwitch->setChecked(summary.checkAllChecked);
    }
    {
        const QSignalBlocker blocker(m_ui->actionCheckAll);
        m_ui->actionCheckAll->setChecked(summary.checkAllChecked);
    }
    m_ui->exportButton->setEnabled(summary.exportEnabled);
    m_ui->actionExport->setEnabled(summary.exportEnabled);
    m_ui->checkAllSwitch->setEnabled(summary.checkAllEnabled);
    m_ui->actionCheckAll->setEnabled(summary.checkAllEnabled);
    m_ui->emptyHint->setText(summary.hintText);
    m_ui->emptyHint->setVisible(summary.hintShown);
    if (m_focusToRestore && !m_delegate->loading()) {
        restoreFocus();
    }
}

void QMMainWindow::restoreFocus()
{
    m_focusToRestore = false;
    QWidget *target = m_focusBeforeWork;
    m_focusBeforeWork = nullptr;
    // Export is disabled once its notes are written; the list is where the next step starts.
    if (!target || !target->isEnabled() || !target->isVisible()) {
        target = m_ui->tableView;
    }
    target->setFocus(Qt::OtherFocusReason);
}

void QMMainWindow::showExportReport(const QString &report)
{
    // A report that goes keeps its text until the next one replaces it.
    if (!report.isEmpty()) {
        const bool incomplete = m_delegate->exportIncomplete();
        m_ui->exportReportLabel->setText(report);
        // A report of notes left unwritten says so before its text, to a screen reader too.
        const QString name
            = incomplete ? QMLocalization::localizedString(QT_TRANSLATE_NOOP("Quillmere", "Warning: %1")).arg(report)
                         : report;
        // Said once: the label's name, which its description does not repeat; the panel is
        // announced by it as it shows.
        m_ui->exportReportLabel->setAccessibleName(name);
        m_ui->exportReport->setAccessibleName(name);
        m_ui->exportReportIcon->setPixmap(
            incomplete ? style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(QSize(16, 16), devicePixelRatioF())
                       : QPixmap());
        m_ui->exportReportIcon->setVisible(incomplete);
        // The new report is announced; one that leaves notes unwritten as an alert.
        QAccessibleEvent changed(m_ui->exportReportLabel, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&changed);
        if (incomplete) {
            QAccessibleEvent alert(m_ui->exportReportLabel, QAccessible::Alert);
            QAccessible::updateAccessibility(&alert);
        }
        // A long export that ends while the user works elsewhere: the window asks for attention
        // (the task bar's entry flashes) and the desktop says what the report says.
        if (m_delegate->loading() && m_workClock.isValid()
            && std::chrono::milliseconds(m_workClock.elapsed()) >= m_attentionAfter && !isActiveWindow()) {
            QApplication::alert(this);
            QMDesktopNotification::show(QMLocalization::localizedString(
                                            QT_TRANSLATE_NOOP("Quillmere", "Quillmere export ended")),
                                        name);
        }
    }
    m_ui->exportReport->setVisible(!report.isEmpty());
}

void QMMainWindow::placeEmptyHint()
{
    // Near the foot of the list, where it hides the fewest titles.
    QLabel *hint = m_ui->emptyHint;
    const QWidget *viewport = m_ui->tableView->viewport();
    const QRect area(viewport->mapTo(hint->parentWidget(), QPoint()), viewport->size());
    const int width = qMin(area.width() - 40, 460);
    const int height = hint->heightForWidth(width) > 0 ? hint->heightForWidth(width) : hint->sizeHint().height();
    hint->setGeometry(area.center().x() - width / 2, area.bottom() - height - 16, width, height);
    hint->raise();
}

void QMMainWindow::announceStatusChange(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                                        const QList<int> &roles)
{
    // A tick (the model's change of the check state alone) and the new status of one note, told
    // as a screen reader expects it of a check box: its checked state changed, and its
    // description. Check all is heard through its own switch, the export through its report.
    if (!QAccessible::isActive() || topLeft.row() != bottomRight.row()) {
        return;
    }
    const bool tick = roles == QList<int>{Qt::CheckStateRole};
    if (!tick && !roles.contains(Qt::AccessibleDescriptionRole)) {
        return;
    }
    QAccessibleInterface *table = QAccessible::queryAccessibleInterface(m_ui->tableView);
    QAccessibleInterface *cell
        = table && table->tableInterface() ? table->tableInterface()->cellAt(topLeft.row(), topLeft.column()) : nullptr;
    if (!cell) {
        return;
    }
    if (tick) {
        QAccessible::State checked;
        checked.checked = true;
        QAccessibleStateChangeEvent stateChange(cell, checked);
        QAccessible::updateAccessibility(&stateChange);
    } else {
        QAccessibleEvent descriptionChange(cell, QAccessible::DescriptionChanged);
        QAccessible::updateAccessibility(&descriptionChange);
    }
}
