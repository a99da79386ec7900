// SPDX-License-Identifier: MIT
#pragma once

#include "QMNote.h"
#include "QMNoteFileParser.h"

#include <QByteArray>
#include <QObject>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <optional>
#include <vector>

// What the tests of the notes share with every other test: fixtures, temporary folders, the log,
// runs as another user. Qt Core only, as the notes are.

// Collects the program's log lines while it exists.
class LogCapture
{
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    QStringList lines;
};

// Forgets the folders and the options that an earlier test chose: the program remembers them in
// its settings.
// Every test program starts without any (and keeps its settings in test mode's own folder,
// never in the user's).
void forgetRememberedFolders();

// This process's environment for a child that runs this program again: offscreen as under ctest,
// also when this program was started with "-platform offscreen" instead.
QProcessEnvironment childEnvironment();

// Runs one test function (or data row, "function:row") of this program as the user nobody, the
// way a user meets permissions that do not apply to root; its output when it fails.
std::optional<QString> runAsNobody(const QString &function);

// Runs one test function (or data row) of this program as root of a user and mount namespace of
// its own, where it may mount what a plain user may not; its output when it fails. Nothing when
// the system allows no such namespace (then `*allowed` is false).
std::optional<QString> runInOwnMountNamespace(const QString &function, bool *allowed);

// Writes `content` to `path`, making missing parent folders; false when that fails.
bool writeFile(const QString &path, const QByteArray &content);

#ifdef Q_OS_UNIX
// The descriptors this process has open.
qsizetype openDescriptorCount();

// Writes a file at a path of any bytes, which QFile would decode and encode again.
bool writeRawFile(const QByteArray &path, const QByteArray &content);
#endif

// The modification time of the file at `path` in nanoseconds since 1970 UTC; -1 when it has none.
qint64 modificationTime(const QString &path);
// Sets it; false when that fails.
bool setModificationTime(const QString &path, qint64 nanoseconds);

// A Tomboy note of that title whose note-content is `content` as written (its markup included),
// with `extra` elements after the text.
QByteArray noteFile(const QByteArray &title, const QByteArray &content, const QByteArray &extra = {});

// The folder of real notes kept beside the repository (never copied into it).
QString sharedFixtures();
// Its notes (the files of the folder itself), one row each of a "path" column of the test data
// being made; false where there are none.
bool addRealNoteRows();
// The note at `path` read with its markup; nothing for one without a title or text.
std::optional<QMNoteFileParser::Content> readRealNote(const QString &path);

// A minimal well-formed Tomboy note with the given title, text, last change and notebook (all
// already XML-escaped); in no notebook for an empty name.
QByteArray tomboyNote(const QByteArray &title, const QByteArray &text,
                      const QByteArray &lastChange = "2011-03-04T10:00:00.0000000+01:00",
                      const QByteArray &notebook = {});

// The tests of the reader and the scan: each test function has a source folder of its own.
class SourceFolderTest : public QObject
{
    Q_OBJECT

protected:
    SourceFolderTest();
    ~SourceFolderTest() override;

    // Reads the note file at `relativePath` below the source folder as a load does, its markup
    // included; writes the reader's log line.
    QMNote readNote(const QByteArray &relativePath) const;
    // Writes `content` as the note file `name` and reads it.
    QMNote read(const QByteArray &content, const QString &name = QStringLiteral("n.note"));
    // The notes below `folder` (the source folder when empty) as a load reads them, in the
    // listing's order.
    std::vector<QMNote> scan(const QString &folder = {}) const;
    // For names QDir cannot remove: not UTF-8, or past PATH_MAX. rm walks by descriptor.
    void removeFixturesWithRm();

    std::unique_ptr<QTemporaryDir> m_dir;

protected slots:
    void init();
    void cleanup();
};

// Writes one of the trees of notes that the loads' tests read below `root`: "mixed" (notes
// well-formed, broken, empty, large, without title or text, in subfolders, and, on Unix, a named
// pipe and a link to a device), "large first" (a note of 8 MiB, large.note, and 200 small ones) or
// "many" (2,000 notes in five folders); false when a file could not be made.
bool writeNoteTree(const QString &root, const QString &kind);
