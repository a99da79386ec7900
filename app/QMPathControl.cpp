// SPDX-License-Identifier: MIT
#include "QMPathControl.h"

#include <QDir>
#include <QFileInfo>
#include <QStyle>

QMPathControl::QMPathControl(QWidget *parent)
    : QToolButton(parent)
{
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setIcon(style()->standardIcon(QStyle::SP_DirIcon));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void QMPathControl::setUrl(const QUrl &url)
{
    if (url == m_url) {
        return;
    }
    m_url = url;
    const QString path = QDir::toNativeSeparators(url.toLocalFile());
    const QString name = QFileInfo(url.toLocalFile()).fileName();
    setText(name.isEmpty() ? path : name);
    setToolTip(path);
    setAccessibleDescription(path);
    emit urlChanged(url);
}
