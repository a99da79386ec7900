// SPDX-License-Identifier: MIT
#include "QMHelpWindow.h"

#include "QMLocalization.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QRegularExpression>
#include <QTextBrowser>
#include <QVBoxLayout>

QMHelpWindow::QMHelpWindow(QWidget *parent)
    : QDialog(parent)
    , m_text(new QTextBrowser(this))
{
    setObjectName(QStringLiteral("helpWindow"));
    setWindowTitle(QMLocalization::localizedString(QT_TRANSLATE_NOOP("Quillmere", "Quillmere Help")));
    m_text->setObjectName(QStringLiteral("helpText"));
    m_text->setAccessibleName(QMLocalization::localizedString(QT_TRANSLATE_NOOP("Quillmere", "Help text")));
    m_text->setAccessibleDescription(
        QMLocalization::localizedString(QT_TRANSLATE_NOOP("Quillmere", "How to use Quillmere")));
    m_text->setOpenExternalLinks(true);
    QFile readme(QStringLiteral(":/README.md"));
    if (readme.open(QIODevice::ReadOnly)) {
        m_text->setMarkdown(usingItPart(QString::fromUtf8(readme.readAll())));
    }
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->setObjectName(QStringLiteral("buttonBox"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_text);
    layout->addWidget(buttons);
    resize(720, 600);
}

QString QMHelpWindow::usingItPart(const QString &readme)
{
    static const QRegularExpression part(QStringLiteral("^## Using it\\n(.*?)(?=^## |\\z)"),
                                         QRegularExpression::MultilineOption
                                             | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression image(QStringLiteral("^!\\[[^\\n]*\\n?"), QRegularExpression::MultilineOption);
    QString text = part.match(readme).captured(1);
    return text.remove(image).trimmed();
}
