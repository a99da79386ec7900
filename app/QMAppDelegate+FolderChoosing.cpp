// SPDX-License-Identifier: MIT
// Choosing the two folders: a click on a path control leads straight to its folder chooser,
// which first offers to create the shown folder when it is missing.
#include "QMAppDelegate.h"

#include "QMLocalization.h"
#include "QMLog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>

bool QMAppDelegate::askToCreateFolder(QWidget *parent, const QString &path)
{
    QMessageBox alert(QMessageBox::Question, QString(),
                      QMLocalization::localizedString(QT_TRANSLATE_NOOP("Quillmere", "Selected path does not exist")),
                      QMessageBox::NoButton, parent);
    alert.setInformativeText(
        QMLocalization::localizedString(QT_TRANSLATE_NOOP("Quillmere", "Path \"%1\" does not exist. Create it?"))
            .arg(QDir::toNativeSeparators(path)));
    QPushButton *yes
        = alert.addButton(QMLocalization::localizedString(QT_TRANSLATE_NOOP("Quillmere", "Yes")), QMessageBox::YesRole);
    QPushButton *no
        = alert.addButton(QMLocalization::localizedString(QT_TRANSLATE_NOOP("Quillmere", "No")), QMessageBox::NoRole);
    alert.setDefaultButton(yes);
    alert.setEscapeButton(no);
    alert.exec();
    return alert.clickedButton() == yes;
}

void QMAppDelegate::openAction()
{
    if (QMPathControl *control = m_outlets.sourcePathControl) {
        control->click();
    }
}

void QMAppDelegate::pathControlWillPopUpMenu(QMPathControl *, QMenu *menu)
{
    const QList<QAction *> entries = menu->actions();
    if (entries.isEmpty()) {
        return;
    }
    // One by one: clear() would delete the entries the menu owns, the first one included.
    for (QAction *entry : entries) {
        menu->removeAction(entry);
    }
    menu->addAction(entries.constFirst());
    menu->actions().constFirst()->trigger();
}

void QMAppDelegate::pathControlWillDisplayOpenPanel(QMPathControl *control, QFileDialog *panel)
{
    QMLog::line(QStringLiteral("willDisplayOpenPanel"));
    panel->setFileMode(QFileDialog::Directory);
    panel->setOption(QFileDialog::ShowDirsOnly);

    const QString path = control->url().toLocalFile();
    // Without a path there is nothing that could be created.
    if (!path.isEmpty() && !QFileInfo::exists(path) && askToCreateFolder(control->window(), path)) {
        // A folder that cannot be made is not reported; the chooser starts there all the same.
        QDir().mkpath(path);
        panel->setDirectoryUrl(control->url());
    }

    const bool isSource = control->objectName() == QLatin1String("sourcePath");
    // The source chooser leaves the disk as it is: no new folders, no renaming or deleting.
    panel->setOption(QFileDialog::ReadOnly, isSource);
    // ReadOnly only disables Qt's "Create New Folder" button; the source chooser does not show it.
    if (auto *newFolderButton = panel->findChild<QWidget *>(QStringLiteral("newFolderButton"))) {
        newFolderButton->setVisible(!isSource);
    }
    panel->setWindowTitle(
        isSource ? QMLocalization::localizedString(QT_TRANSLATE_NOOP("Quillmere", "Please select source path"))
                 : QMLocalization::localizedString(QT_TRANSLATE_NOOP("Quillmere", "Please select destination path")));
}
