// SPDX-License-Identifier: MIT
#pragma once

#include <QDialog>

class QTextBrowser;

// The help: the README's parts for users ("Using it" and the formats' own parts), in a window of
// its own beside the main window. It speaks English only, as the README does.
class QMHelpWindow : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(QMHelpWindow)

public:
    explicit QMHelpWindow(QWidget *parent = nullptr);

    // The parts of the Markdown `readme` for users: what lies under the heading `## Using it`, up
    // to the next heading of that level, then the `## Markdown` and `## HTML` parts with their
    // headings (the first part links to them), all without their images (they lie beside the
    // README, not in the program).
    static QString usersPart(const QString &readme);

private:
    QTextBrowser *m_text;
};
