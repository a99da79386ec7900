// SPDX-License-Identifier: MIT
#include "QMHelpWindow.h"

#include "QMLocalization.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QRegularExpression>
#include <QTextBrowser>
#include <QVBoxLayout>

// Builds the help dialog around a text browser and fills it from the README compiled into the
// program. The constructor passes the whole README through usersPart(), which cuts out the
// sections to show, and gives the result to the browser as Markdown. If the resource cannot be
// opened, the window still appears, with no text.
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
    // Without this the browser would try to load a clicked web link as a document of its own.
    m_text->setOpenExternalLinks(true);
    QFile readme(QStringLiteral(":/README.md"));
    if (readme.open(QIODevice::ReadOnly)) {
        m_text->setMarkdown(usersPart(QString::fromUtf8(readme.readAll())));
    }
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->setObjectName(QStringLiteral("buttonBox"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_text);
    layout->addWidget(buttons);
    resize(720, 600);
}

QString QMHelpWindow::usersPart(const QString &readme)
{
    // Matches a whole line that starts with an image, its newline included; an image further along
    // a line stays.
    static const QRegularExpression image(QStringLiteral("^!\\[[^\\n]*\\n?"), QRegularExpression::MultilineOption);
    const auto part = [&readme](const QString &heading) {
        // The lazy capture ends before the next line starting with "## " or at the end of the
        // text. A "### " line does not end it, since its third character is no space, so
        // subsections stay in.
        const QRegularExpression body(QStringLiteral("^## ") + QRegularExpression::escape(heading)
                                          + QStringLiteral("\\n(.*?)(?=^## |\\z)"),
                                      QRegularExpression::MultilineOption
                                          | QRegularExpression::DotMatchesEverythingOption);
        return body.match(readme).captured(1).remove(image).trimmed();
    };
    QString text = part(QStringLiteral("Using it"));
    for (const QString &heading : {QStringLiteral("Markdown"), QStringLiteral("HTML")}) {
        const QString body = part(heading);
        // A heading that is not in the README gives an empty body, and its title is then left out
        // too.
        if (!body.isEmpty()) {
            text += QStringLiteral("\n\n## ") + heading + QStringLiteral("\n\n") + body;
        }
    }
    return text;
}
