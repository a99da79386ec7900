// SPDX-License-Identifier: MIT
#include "QMReportPanel.h"

#include <QAccessibleWidget>

namespace {

QAccessibleInterface *reportPanelInterface(const QString &className, QObject *object)
{
    if (className == QLatin1String("QMReportPanel") && object && object->isWidgetType()) {
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Notification);
    }
    // Null lets Qt ask the other factories, so every other class keeps its usual interface.
    return nullptr;
}

} // namespace

QMReportPanel::QMReportPanel(QWidget *parent)
    : QFrame(parent)
{
    // Factories serve the whole process: the static's initializer installs this one with the first
    // panel, and later panels skip it.
    static const bool installed = [] {
        QAccessible::installFactory(reportPanelInterface);
        return true;
    }();
    Q_UNUSED(installed);
}
