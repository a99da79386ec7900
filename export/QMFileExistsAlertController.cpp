// SPDX-License-Identifier: MIT
#include "QMFileExistsAlertController.h"

#include "QMModalWindow.h"
#include "QMSharedInstance.h"
#include "ui_FileExistsAlert.h"

#include <QDialog>
#include <QEventLoop>

#include <utility>

QMFileExistsAlertController::QMFileExistsAlertController()
    : m_ui(std::make_unique<Ui::FileExistsAlert>())
{ }

QMFileExistsAlertController::~QMFileExistsAlertController() = default;

QMFileExistsAlertController *QMFileExistsAlertController::sharedInstanceShouldCreate(bool create)
{
    return QMSharedInstance<QMFileExistsAlertController>::get(create);
}

QMFileExistsAlertController *QMFileExistsAlertController::sharedInstance()
{
    return sharedInstanceShouldCreate(true);
}

QMFileExistsResult QMFileExistsAlertController::runModalForFilename(const QString &path)
{
    QMFileExistsAlertController *controller = sharedInstance();
    controller->setFilename(path);
    return controller->runModal();
}

void QMFileExistsAlertController::finalClose()
{
    if (QMFileExistsAlertController *controller = sharedInstanceShouldCreate(false);
        controller && controller->m_window) {
        controller->m_window->close();
    }
}

QDialog *QMFileExistsAlertController::window()
{
    if (!m_window) {
        m_window = std::make_unique<QDialog>();
        m_ui->setupUi(m_window.get());
        m_baseFilenameField = m_ui->baseFilenameField;
        m_filePathField = m_ui->filePathField;
        connect(m_ui->skipThisButton, &QPushButton::clicked, this, &QMFileExistsAlertController::skipThis);
        connect(m_ui->skipAllButton, &QPushButton::clicked, this, &QMFileExistsAlertController::skipAll);
        connect(m_ui->overwriteThisButton, &QPushButton::clicked, this, &QMFileExistsAlertController::overwriteThis);
        connect(m_ui->overrideAllButton, &QPushButton::clicked, this, &QMFileExistsAlertController::overrideAll);
        connect(m_ui->abortButton, &QPushButton::clicked, this, &QMFileExistsAlertController::abort);
        windowDidLoad();
    }
    return m_window.get();
}

void QMFileExistsAlertController::windowDidLoad()
{
    // The first question's path was set before the window existed.
    updateFilepathFields();
}

QMFileExistsResult QMFileExistsAlertController::runModal()
{
    QDialog *dialog = window();
    // The window is reused: without this, Enter would repeat the button pressed at the last
    // question, which may have been an overwrite.
    m_ui->skipThisButton->setFocus(Qt::OtherFocusReason);
    // Stays the answer when the window goes without a button: closed, or Escape (the dialog's reject).
    m_result = QMFileExistsAbort;
    QEventLoop loop;
    QEventLoop *const outer = std::exchange(m_modalLoop, &loop);
    QMModalWindow::run(dialog, loop);
    m_modalLoop = outer;
    return m_result;
}

void QMFileExistsAlertController::setFilename(const QString &filename)
{
    m_filename = filename;
    updateFilepathFields();
}

QLineEdit *QMFileExistsAlertController::baseFilenameField() const
{
    return m_baseFilenameField;
}

QLineEdit *QMFileExistsAlertController::filePathField() const
{
    return m_filePathField;
}

void QMFileExistsAlertController::updateFilepathFields()
{
    const qsizetype slash = m_filename.lastIndexOf(QLatin1Char('/'));
    // A file in the root folder has "/" as its folder.
    const QString folder = slash == 0 ? QStringLiteral("/") : m_filename.left(qMax(slash, qsizetype(0)));
    if (QLineEdit *field = m_baseFilenameField) {
        field->setText(m_filename.mid(slash + 1));
        field->setCursorPosition(0);
    }
    if (QLineEdit *field = m_filePathField) {
        field->setText(folder);
        field->setCursorPosition(0);
    }
}

void QMFileExistsAlertController::closeModalWindowWithResult(QMFileExistsResult result, bool closeWindow)
{
    m_result = result;
    if (closeWindow && m_window) {
        m_window->close();
    }
    // The answer goes back in m_result. An answer given while no question is asked (the window
    // stays on screen after "skip this") ends nothing.
    if (m_modalLoop) {
        m_modalLoop->quit();
    }
}

void QMFileExistsAlertController::skipThis()
{
    closeModalWindowWithResult(QMFileExistsSkipThis, false);
}

void QMFileExistsAlertController::skipAll()
{
    closeModalWindowWithResult(QMFileExistsSkipAll);
}

void QMFileExistsAlertController::overwriteThis()
{
    closeModalWindowWithResult(QMFileExistsOverwriteThis, false);
}

void QMFileExistsAlertController::overrideAll()
{
    closeModalWindowWithResult(QMFileExistsOverwriteAll);
}

void QMFileExistsAlertController::abort()
{
    closeModalWindowWithResult(QMFileExistsAbort);
}
