// SPDX-License-Identifier: MIT
#include "QMLicenseWindowController.h"

#include "QMLocalization.h"
#include "QMModalWindow.h"
#include "QMSharedInstance.h"
#include "ui_QMLicenseWindow.h"

#include <QEventLoop>
#include <QFile>
#include <QFontDatabase>
#include <QPushButton>
#include <QStringDecoder>

namespace {

// Shows the licence text in a modal dialog run by one shared controller. showModal() fetches that
// controller, which builds its dialog on first use, fills in the text and runs an event loop for
// the dialog. The text comes from a resource through readLicense(), and only a successful read is
// cached. finalClose() asks for the controller without creating it, so closing at the end builds
// nothing.
std::optional<QString> readLicense()
{
    QFile file(QStringLiteral(":/LICENSE"));
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    // Stateless, so that a sequence cut off at the end of the file counts as an error instead of
    // waiting for more input.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoding happens in the conversion to QString, so hasError() tells something only after
    // this line.
    QString text = decoder.decode(file.readAll());
    if (decoder.hasError()) {
        return std::nullopt;
    }
    return text;
}

} // namespace

QMLicenseWindowController::QMLicenseWindowController() = default;

QMLicenseWindowController::~QMLicenseWindowController() = default;

QMLicenseWindowController *QMLicenseWindowController::sharedInstanceWithAutoCreate(bool create)
{
    return QMSharedInstance<QMLicenseWindowController>::get(create);
}

QMLicenseWindowController *QMLicenseWindowController::sharedInstance()
{
    return sharedInstanceWithAutoCreate(true);
}

void QMLicenseWindowController::showModal()
{
    sharedInstance()->showWindowModal();
}

void QMLicenseWindowController::finalClose()
{
    if (QMLicenseWindowController *controller = sharedInstanceWithAutoCreate(false)) {
        controller->close();
    }
}

QDialog *QMLicenseWindowController::window()
{
    // m_window and m_ui are made together, so testing one is enough.
    if (!m_window) {
        m_window = std::make_unique<QDialog>();
        m_ui = std::make_unique<Ui::QMLicenseWindow>();
        m_ui->setupUi(m_window.get());
        m_ui->licenseTextField->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        // The Close button has the reject role, so a click on it arrives as rejected().
        connect(m_ui->buttonBox, &QDialogButtonBox::rejected, this, &QMLicenseWindowController::close);
        m_ui->buttonBox->button(QDialogButtonBox::Close)
            ->setAccessibleDescription(
                QMLocalization::localizedString(QT_TRANSLATE_NOOP("Quillmere", "Closes the license window")));
    }
    return m_window.get();
}

QString QMLicenseWindowController::licenseText()
{
    // After a failed read this is still empty, and the next call tries again.
    if (!m_licenseText) {
        m_licenseText = readLicense();
    }
    return m_licenseText.value_or(QString());
}

void QMLicenseWindowController::close()
{
    // A window that was never made has nothing to close.
    if (m_window) {
        m_window->close();
    }
}

void QMLicenseWindowController::showWindowModal()
{
    // Must come before any use of m_ui, which window() fills at its first call.
    QDialog *dialog = window();
    // Given at every opening, so that a text that could not be read before shows once it can.
    m_ui->licenseTextField->setPlainText(licenseText());
    QEventLoop loop;
    QMModalWindow::run(dialog, loop);
}
