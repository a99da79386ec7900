// SPDX-License-Identifier: MIT
#pragma once

#include "QMFileExistsResult.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class QDialog;
class QEventLoop;
class QLineEdit;
template<class T> class QMSharedInstance;
namespace Ui {
class FileExistsAlert;
}

// The question the export asks when a note's target file already exists: it shows the file's
// name and folder and offers to skip or overwrite this file, skip or overwrite every later one,
// or abort. One controller serves the whole process; its window is made from the layout
// "FileExistsAlert" at the first question and reused afterwards. After an answer for this file
// only, the window stays on screen so that the next question appears in the same place.
class QMFileExistsAlertController : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(QMFileExistsAlertController)

public:
    // The shared instance: made at the first call with `create`, kept until the application object
    // goes; nullptr before it is made.
    static QMFileExistsAlertController *sharedInstanceShouldCreate(bool create);
    static QMFileExistsAlertController *sharedInstance();
    // Asks about the existing file at `path` (its full path) and waits for the answer.
    static QMFileExistsResult runModalForFilename(const QString &path);
    // Takes the window off screen if there is one; makes nothing.
    static void finalClose();

    // Loaded from the layout at the first call.
    QDialog *window();
    QMFileExistsResult runModal();

    const QString &filename() const { return m_filename; }
    // Also shows the new path, once the window is loaded.
    void setFilename(const QString &filename);
    QLineEdit *baseFilenameField() const;
    QLineEdit *filePathField() const;
    QMFileExistsResult result() const { return m_result; }

public slots:
    void skipThis();
    void skipAll();
    void overwriteThis();
    void overrideAll();
    void abort();

private:
    friend class QMSharedInstance<QMFileExistsAlertController>;
    QMFileExistsAlertController();
    ~QMFileExistsAlertController() override;

    void windowDidLoad();
    void updateFilepathFields();
    void closeModalWindowWithResult(QMFileExistsResult result, bool closeWindow = true);

    std::unique_ptr<Ui::FileExistsAlert> m_ui;
    std::unique_ptr<QDialog> m_window;
    QString m_filename;
    QPointer<QLineEdit> m_baseFilenameField;
    QPointer<QLineEdit> m_filePathField;
    QMFileExistsResult m_result = QMFileExistsAbort;
    // The loop that serves the window while a question waits for its answer.
    QEventLoop *m_modalLoop = nullptr;
};
