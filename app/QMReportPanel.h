// SPDX-License-Identifier: MIT
#pragma once

#include <QFrame>

// The panel below the list that tells what the last export did. Assistive technology sees it as
// a notification: it speaks a notification as it shows (AT-SPI's showing state), whichever control
// has the focus, so the report is heard without taking the focus from where the user works.
class QMReportPanel : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(QMReportPanel)

public:
    explicit QMReportPanel(QWidget *parent = nullptr);
};
