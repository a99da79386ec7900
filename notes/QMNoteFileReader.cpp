// SPDX-License-Identifier: MIT
#include "QMNoteFileReader.h"

#include "QMFileNames.h"
#include "QMLog.h"
#include "QMNoteFileParser.h"
#include "QMNoteFolder.h"

#include <QFile>

#include <algorithm>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#else
#include <QFileInfo>

#include <cerrno>
#endif

namespace {

const QString errorPlaceholder = QStringLiteral("(ERROR)");

// The bytes of the text that hold the characters its log line quotes and tell whether more
// follow, however many bytes each of them takes: all a read that leaves the text out needs of it.
constexpr qsizetype loggedTextBytes = 4 * (QMLog::excerptLength + 1);

// A file smaller than largestWhole is read in one piece of about its size (at least
// smallestPiece), which the plain XML scanner reads several times faster than expat reads the
// pieces of a document; a larger one in pieces of largestPiece, which the parser takes straight
// into its own buffer, so that a large note's bytes are never held whole beside its text.
constexpr qint64 smallestPiece = 16 << 10;
constexpr qint64 largestPiece = 256 << 10;
constexpr qint64 largestWhole = 4 << 20;

QString ceilingText()
{
    return QStringLiteral("%1 MiB").arg(QMNoteFileReader::sizeCeiling >> 20);
}

// The start of `text` (valid UTF-8) that the log line quotes. Only the bytes that can hold it
// are decoded; a character they cut short lies past the quoted ones.
QString loggedText(const QByteArray &text)
{
    return QMLog::excerpt(QString::fromUtf8(text.first(std::min(text.size(), loggedTextBytes))));
}

// What the file gave, and why it was not read when it was not.
struct Reading
{
    QMNoteFileParser::Content content;
    QString failure;
};

// Feeds the parser from `readPiece(room, size)`, which answers the bytes it read, 0 at the end or
// -1 on an error; gives up past the ceiling, whatever the file's size claimed.
template<typename ReadPiece>
Reading parseFile(qint64 sizeHint, qsizetype textLimit, QMNoteFileParser::Markup markup, ReadPiece &&readPiece)
{
    const int piece = int(sizeHint < largestWhole ? std::max(sizeHint + 1, smallestPiece) : largestPiece);
    QMNoteFileParser parser(textLimit, markup);
    qint64 total = 0;
    for (;;) {
        char *room = parser.buffer(piece);
        if (!room) {
            // Not well-formed already, or no memory for the piece.
            return {};
        }
        const qint64 count = readPiece(room, piece);
        if (count < 0) {
            return {{}, QStringLiteral("the file cannot be read: %1").arg(qt_error_string(errno))};
        }
        total += count;
        if (total > QMNoteFileReader::sizeCeiling) {
            return {{}, QStringLiteral("the file is larger than %1").arg(ceilingText())};
        }
        if (!parser.parseBuffer(int(count), count == 0) || count == 0) {
            return {parser.content(), QString()};
        }
    }
}

#ifdef Q_OS_UNIX

QString kindOf(mode_t mode)
{
    if (S_ISDIR(mode)) {
        return QStringLiteral("a folder");
    }
    if (S_ISFIFO(mode)) {
        return QStringLiteral("a named pipe");
    }
    if (S_ISCHR(mode) || S_ISBLK(mode)) {
        return QStringLiteral("a device");
    }
    if (S_ISSOCK(mode)) {
        return QStringLiteral("a socket");
    }
    return QStringLiteral("not a regular file");
}

Reading readFile(QMNoteFolder &source, const QByteArray &relativePath, qsizetype textLimit,
                 QMNoteFileParser::Markup markup)
{
    const qsizetype slash = relativePath.lastIndexOf('/');
    const QMFileDescriptor *folder
        = source.folder(slash < 0 ? QByteArrayView() : QByteArrayView(relativePath).first(slash));
    if (!folder) {
        return {{}, QStringLiteral("its folder cannot be opened: %1").arg(qt_error_string(errno))};
    }
    // Non-blocking, so that opening a named pipe cannot hold the load; a final link is followed,
    // as for any file the user points at a note.
    const QMFileDescriptor file = QMFileDescriptor::openAt(*folder, relativePath.constData() + slash + 1,
                                                           O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (!file.isValid()) {
        return {{}, QStringLiteral("the file cannot be opened: %1").arg(qt_error_string(errno))};
    }
    const int fd = file.get();
    struct stat status
    {
    };
    if (::fstat(fd, &status) != 0) {
        return {{}, QStringLiteral("the file cannot be read: %1").arg(qt_error_string(errno))};
    }
    if (!S_ISREG(status.st_mode)) {
        return {{}, QStringLiteral("the file is %1").arg(kindOf(status.st_mode))};
    }
    if (status.st_size > QMNoteFileReader::sizeCeiling) {
        return {{},
                QStringLiteral("the file is larger than %1 (%2 bytes)").arg(ceilingText()).arg(qint64(status.st_size))};
    }
    return parseFile(qint64(status.st_size), textLimit, markup, [fd](char *room, int size) -> qint64 {
        for (;;) {
            const ssize_t count = ::read(fd, room, std::size_t(size));
            if (count >= 0 || errno != EINTR) {
                return qint64(count);
            }
        }
    });
}

#else

Reading readFile(QMNoteFolder &source, const QByteArray &relativePath, qsizetype textLimit,
                 QMNoteFileParser::Markup markup)
{
    // Names are UTF-8 where the system keeps them as UTF-16.
    QFile file(source.path() + QLatin1Char('/') + QString::fromUtf8(relativePath));
    const QFileInfo info(file);
    if (info.isDir()) {
        return {{}, QStringLiteral("the file is a folder")};
    }
    if (info.exists() && !info.isFile()) {
        return {{}, QStringLiteral("the file is not a regular file")};
    }
    if (info.size() > QMNoteFileReader::sizeCeiling) {
        return {{}, QStringLiteral("the file is larger than %1 (%2 bytes)").arg(ceilingText()).arg(info.size())};
    }
    if (!file.open(QIODevice::ReadOnly)) {
        return {{}, QStringLiteral("the file cannot be opened: %1").arg(file.errorString())};
    }
    return parseFile(info.size(), textLimit, markup, [&file](char *room, int size) {
        const qint64 count = file.read(room, size);
        if (count < 0) {
            errno = EIO;
        }
        return count;
    });
}

#endif

} // namespace

QMNoteFileReader::Note QMNoteFileReader::read(const QString &sourceFolder, const QByteArray &relativePath, Text text)
{
    QMNoteFolder source(sourceFolder);
    return read(source, relativePath, text);
}

QMNoteFileReader::Note QMNoteFileReader::read(QMNoteFolder &source, const QByteArray &relativePath, Text text)
{
    Reading reading
        = readFile(source, relativePath, text == Text::LeftOut ? loggedTextBytes : QMNoteFileParser::wholeText,
                   text == Text::KeptWithMarkup ? QMNoteFileParser::Markup::Kept : QMNoteFileParser::Markup::LeftOut);
    QMNoteFileParser::Content &content = reading.content;
    Note note;
    note.title = content.title ? std::move(*content.title) : errorPlaceholder;
    note.text = content.text ? std::move(*content.text) : errorPlaceholder.toUtf8();
    note.notebook = std::move(content.notebook);
    note.lastChange = content.lastChange;
    note.isTemplate = content.isTemplate;
    note.markup = std::move(content.markup);
    if (!content.title || !content.text) {
        const QString path = source.path() + QLatin1Char('/') + QMFileNames::displayName(relativePath);
        note.logLine
            = QStringLiteral("(ERROR) Item: %1 - could not get title or rawNote correctly (\"%2\"/\"%3\")- ignored")
                  .arg(path, QMLog::excerpt(note.title), loggedText(note.text));
        if (!reading.failure.isEmpty()) {
            note.logLine += QStringLiteral(" (%1)").arg(reading.failure);
        }
    }
    if (!content.text) {
        note.textFailure = !reading.failure.isEmpty() ? reading.failure
                         : !content.wellFormed        ? QStringLiteral("the file is not well-formed XML")
                                                      : QStringLiteral("the note has no text");
    }
    if (text == Text::LeftOut) {
        // Its start served the log line only.
        note.text.clear();
    }
    return note;
}
