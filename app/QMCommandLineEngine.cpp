// SPDX-License-Identifier: MIT
#include "QMCommandLineEngine.h"

#include "QMFileContents.h"
#include "QMNoteFileParser.h"
#include "QMSourceEnumerator.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace QMCommandLineEngine {

// Reads the notes under a source folder into memory and writes their text out, one file per note.
// readNotes() gives a Note for each entry it keeps, unreadable ones included, and an Exporter
// turns each Note into a Result. The Exporter carries one piece of state between calls: once it
// has stopped, exportNote() answers NotReached and leaves the disk alone.
std::vector<Note> readNotes(const QString &source, const std::function<void(qsizetype, qsizetype)> &progress)
{
    QStringList entries = QMSourceEnumerator::entries(source);
    // The name after the last slash must be more than the suffix: "a/b.note" stays, "a/.note"
    // goes. Without a slash lastIndexOf() gives -1, so the whole entry is compared.
    entries.removeIf([](const QString &e) {
        return !e.endsWith(QStringLiteral(".note")) || e.mid(e.lastIndexOf(u'/') + 1) == QStringLiteral(".note");
    });
    std::vector<Note> notes;
    for (const QString &entry : std::as_const(entries)) {
        Note note;
        note.relativePath = QFile::encodeName(entry);
        QMNoteFileParser::Content content;
        if (auto data = QMFileContents::read(source + u'/' + entry)) {
            content = QMNoteFileParser::parse(std::move(*data));
        }
        // One missing part makes the note unreadable, yet the part that was found is kept.
        note.readable = content.title && content.text;
        note.title = content.title.value_or(QStringLiteral("(ERROR)"));
        note.text = content.text.value_or(QByteArray("(ERROR)"));
        notes.push_back(note);
        progress(qsizetype(notes.size()), entries.size());
    }
    return notes;
}

QByteArray outcomeWord(Outcome outcome)
{
    // Indexed by Outcome, so the words must keep the order of the enum.
    static const char *const words[] = {"exported", "skipped", "failed", "aborted", "not-reached"};
    return words[outcome];
}

Exporter::Exporter(const QString &destination, qsizetype count, Existing existing)
    : m_destination(destination)
    , m_names(destination, count)
    , m_existing(existing)
{
}

Result Exporter::exportNote(const Note &note)
{
    if (m_stopped) {
        return {NotReached, {}};
    }
    const auto path = m_names.settleTargetPath(note.title);
    if (!path) {
        m_stopped = true;
        return {Failed, QStringLiteral("no free file name for this title")};
    }
    const QString name = QFileInfo(*path).fileName();
    // O_EXCL makes the call fail with EEXIST when the name is taken, even by a symbolic link, so
    // m_existing is consulted only then.
    int fd = ::open(QFile::encodeName(*path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0 && errno == EEXIST) {
        if (m_existing == Existing::Skip) {
            return {Skipped, name};
        }
        if (m_existing == Existing::Abort) {
            m_stopped = true;
            return {Aborted, name};
        }
        ::unlink(QFile::encodeName(*path).constData());
        fd = ::open(QFile::encodeName(*path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    }
    // Reached by either open. The exporter does not stop here, so the next note is still tried.
    if (fd < 0) {
        return {Failed, QString::fromLocal8Bit(std::strerror(errno))};
    }
    const bool ok = ::write(fd, note.text.constData(), std::size_t(note.text.size())) == note.text.size();
    ::close(fd);
    return ok ? Result{Exported, name} : Result{Failed, QStringLiteral("write failed")};
}

} // namespace QMCommandLineEngine
