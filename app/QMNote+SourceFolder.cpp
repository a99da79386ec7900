// SPDX-License-Identifier: MIT
// The note's reader as the list loads it: it asks the controller for the source folder each
// time, so that the notes live in notes/ without knowing the controller.
#include "QMNote.h"

#include "QMAppDelegate.h"

QMNote QMNote::noteFromFilename(const QByteArray &relativePath)
{
    return noteFromReading(relativePath, QMNoteFileReader::read(sourceDirectory().toLocalFile(), relativePath,
                                                                QMNoteFileReader::Text::KeptWithMarkup));
}

QMAppDelegate *QMNote::appDelegate()
{
    return QMAppDelegate::sharedInstance();
}

QUrl QMNote::sourceDirectory()
{
    QMAppDelegate *delegate = appDelegate();
    return delegate ? delegate->sourceDirectory() : QUrl();
}
