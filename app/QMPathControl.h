// SPDX-License-Identifier: MIT
#pragma once

#include <QToolButton>
#include <QUrl>

// Shows one folder: its icon and name, with the full path as tool tip and as accessible
// description, so that a screen reader can say which folder is chosen.
class QMPathControl : public QToolButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(QMPathControl)
    Q_PROPERTY(QUrl url READ url WRITE setUrl NOTIFY urlChanged)

public:
    explicit QMPathControl(QWidget *parent = nullptr);

    QUrl url() const { return m_url; }
    void setUrl(const QUrl &url);

signals:
    void urlChanged(const QUrl &url);

private:
    QUrl m_url;
};
