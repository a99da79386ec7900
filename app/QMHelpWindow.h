// SPDX-License-Identifier: MIT
#pragma once

#include <QDialog>

class QTextBrowser;

// The help: the README's "Using it" part, in a window of its own beside the main window. It
// speaks English only, as the README does.
class QMHelpWindow : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(QMHelpWindow)

public:
    explicit QMHelpWindow(QWidget *parent = nullptr);

    // The part of the Markdown `readme` under the heading `## Using it`, up to the next heading
    // of that level, without its images (they lie beside the README, not in the program).
    static QString usingItPart(const QString &readme);

private:
    QTextBrowser *m_text;
};
