// SPDX-License-Identifier: MIT
// Arbitrary bytes as a note file, in memory and on disk. The input's first bytes choose the kind of
// file and its name (any bytes, "/" making subfolders); the rest is its content.
//
// The reader must not crash, must hand on the text as UTF-8, and may put U+FFFD into a title or a
// notebook only where the file itself holds that character: anywhere else it means that bytes
// were lost in decoding. From disk, the scan must list the file under exactly its name, the
// reader must give what the same bytes give in memory (or the placeholders with one reason for
// what is no regular file), and the log line must stay one line.
#include "QMHtmlWriter.h"
#include "QMLog.h"
#include "QMMarkdownWriter.h"
#include "QMNoteFileParser.h"
#include "QMNoteFileReader.h"
#include "QMSourceEnumerator.h"

#include <QByteArrayView>
#include <QFile>
#include <QList>
#include <QStringDecoder>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Whether `characters` (UTF-8) refer to U+FFFD as "&#65533;" or "&#xFFFD;", leading zeros and all.
bool refersToReplacementCharacter(QByteArrayView characters)
{
    for (qsizetype at = characters.indexOf("&#"); at >= 0; at = characters.indexOf("&#", at + 2)) {
        const qsizetype end = characters.indexOf(';', at);
        if (end < 0) {
            break;
        }
        const QByteArrayView number = characters.sliced(at + 2, end - at - 2);
        const bool hex = number.startsWith('x') || number.startsWith('X');
        bool ok = false;
        if ((hex ? number.sliced(1) : number).toUInt(&ok, hex ? 16 : 10) == 0xFFFD && ok) {
            return true;
        }
    }
    return false;
}

// Whether the file holds U+FFFD, read as UTF-8 or as the UTF-16 or UTF-32 it may be.
bool holdsReplacementCharacter(QByteArrayView bytes)
{
    QList<QByteArray> readings{bytes.toByteArray()};
    const auto encoding = QStringConverter::encodingForData(bytes, u'<');
    QStringDecoder decoder(encoding.value_or(QStringConverter::Utf16));
    const QString decoded = decoder.decode(bytes);
    if (!decoder.hasError()) {
        readings.append(decoded.toUtf8());
    }
    return std::any_of(readings.cbegin(), readings.cend(), [](const QByteArray &characters) {
        return characters.contains("\xEF\xBF\xBD") || refersToReplacementCharacter(characters);
    });
}

void check(bool condition)
{
    if (!condition) {
        std::abort();
    }
}

void removeContents(int folderFd)
{
    DIR *folder = ::fdopendir(folderFd);
    if (!folder) {
        ::close(folderFd);
        return;
    }
    while (const dirent *entry = ::readdir(folder)) {
        const QByteArray name(entry->d_name);
        if (name == "." || name == "..") {
            continue;
        }
        if (::unlinkat(folderFd, entry->d_name, 0) != 0) {
            const int subfolder = ::openat(folderFd, entry->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (subfolder >= 0) {
                removeContents(subfolder);
            }
            ::unlinkat(folderFd, entry->d_name, AT_REMOVEDIR);
        }
    }
    ::closedir(folder);
}

// The input's name bytes as a relative path: no NUL, no empty, "." or ".." component, each
// component within the system's limit, and ".note" at the end.
QByteArray relativePath(QByteArrayView name)
{
    QList<QByteArray> components;
    for (const QByteArrayView component : QByteArray(name.toByteArray()).replace('\0', "").split('/')) {
        if (!component.isEmpty() && component != "." && component != "..") {
            components.append(component.first(std::min<qsizetype>(component.size(), 200)).toByteArray());
        }
    }
    if (components.isEmpty()) {
        components.append(QByteArray());
    }
    components.last() += ".note";
    return components.join('/');
}

enum Kind { Regular, Sparse, NamedPipe, Folder, LinkToDevice, LinkToRegular, Kinds };

const qint64 sparseSizes[] = {QMNoteFileReader::sizeCeiling + 1, qint64(64) << 30};

// Makes the file; false when the system takes no such name.
bool make(const QByteArray &root, const QByteArray &relative, Kind kind, QByteArrayView content, std::uint8_t choice)
{
    const QByteArray path = root + '/' + relative;
    for (qsizetype slash = relative.indexOf('/'); slash >= 0; slash = relative.indexOf('/', slash + 1)) {
        const QByteArray folder = root + '/' + relative.first(slash);
        if (::mkdir(folder.constData(), 0700) != 0 && errno != EEXIST) {
            return false;
        }
    }
    const auto writeAt = [&](const QByteArray &target) {
        const int fd = ::open(target.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        const bool written = fd >= 0 && ::write(fd, content.data(), std::size_t(content.size())) == content.size();
        if (fd >= 0) {
            ::close(fd);
        }
        return written;
    };
    switch (kind) {
    case Regular:
        return writeAt(path);
    case Sparse:
        return writeAt(path) && ::truncate(path.constData(), off_t(sparseSizes[choice % 2])) == 0;
    case NamedPipe:
        return ::mkfifo(path.constData(), 0600) == 0;
    case Folder:
        return ::mkdir(path.constData(), 0700) == 0;
    case LinkToDevice:
        return ::symlink("/dev/zero", path.constData()) == 0;
    case LinkToRegular: {
        const QByteArray target = root + "/target";
        return writeAt(target) && ::symlink(target.constData(), path.constData()) == 0;
    }
    default:
        return false;
    }
}

void checkContent(const QMNoteFileParser::Content &content, QByteArrayView bytes)
{
    check(!content.text || QByteArrayView(*content.text).isValidUtf8());
    check(!content.title || !content.title->contains(QChar::ReplacementCharacter) || holdsReplacementCharacter(bytes));
    check(!content.notebook.contains(QChar::ReplacementCharacter) || holdsReplacementCharacter(bytes));
}

// The markup from the same parse leaves the text as it is, covers it in order, names only its
// own links, and gives Markdown that is valid UTF-8, and a page whose only markup is its own: one
// heading of the first rank whatever the note's text holds.
void checkMarkup(QByteArrayView bytes, const QMNoteFileParser::Content &plain)
{
    const QMNoteFileParser::Content marked = QMNoteFileParser::parse(bytes, QMNoteFileParser::Markup::Kept);
    check(marked.text == plain.text && marked.title == plain.title);
    if (!marked.text) {
        return;
    }
    check(marked.markup != nullptr);
    quint32 end = 0;
    for (const QMNoteMarkup::Run &run : marked.markup->runs()) {
        check(run.end >= end && run.end <= quint32(marked.text->size()));
        check(run.link <= marked.markup->linkCount());
        end = run.end;
    }
    const QByteArray markdown
        = QMMarkdownWriter::write({marked.title.value_or(QString()), *marked.text, marked.markup.get(), marked.notebook,
                                   QStringLiteral("n.md")},
                                  {QMMarkdownWriter::Flavour::CommonMark, true}, [](const QString &title) {
                                      return std::optional<QString>(title + QStringLiteral(".md"));
                                  });
    check(QByteArrayView(markdown).isValidUtf8());
    const QByteArray page = QMHtmlWriter::write({marked.title.value_or(QString()), *marked.text, marked.markup.get(),
                                                 marked.notebook, QStringLiteral("n.html")},
                                                [](const QString &title) {
                                                    return std::optional<QString>(title + QStringLiteral(".html"));
                                                });
    check(QByteArrayView(page).isValidUtf8() && page.count("<h1>") == 1 && page.count("<script") == 0);
}

void checkFile(QByteArrayView input)
{
    static QTemporaryDir dir;
    check(dir.isValid());
    const QByteArray root = QFile::encodeName(dir.path());
    const auto clear = [&] { removeContents(::open(root.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)); };
    clear();

    const auto kind = Kind(static_cast<std::uint8_t>(input[0]) % Kinds);
    const std::uint8_t choice = static_cast<std::uint8_t>(input[1]);
    const qsizetype nameLength = std::min<qsizetype>(static_cast<std::uint8_t>(input[2]) % 64, input.size() - 3);
    const QByteArray relative = relativePath(input.sliced(3, nameLength));
    const QByteArrayView content = input.sliced(3 + nameLength);
    if (!make(root, relative, kind, content, choice)) {
        clear();
        return;
    }

    // Listed under exactly its own bytes.
    const QList<QByteArray> entries = QMSourceEnumerator::entries(dir.path());
    check(entries.contains(relative));

    const QMNoteFileReader::Note note = QMNoteFileReader::read(dir.path(), relative);
    check(QByteArrayView(note.text).isValidUtf8());
    const QMNoteFileParser::Content inMemory = QMNoteFileParser::parse(content);
    if (kind == Regular || kind == LinkToRegular) {
        const bool whole = inMemory.title && inMemory.text;
        check(note.logLine.isEmpty() == whole);
        check(note.title == inMemory.title.value_or(QStringLiteral("(ERROR)")));
        check(note.text == inMemory.text.value_or("(ERROR)"));
        check(note.notebook == inMemory.notebook && note.lastChange == inMemory.lastChange);
    } else {
        check(note.title == QStringLiteral("(ERROR)") && note.text == "(ERROR)");
        check(note.logLine.endsWith(QLatin1Char(')')));
    }
    if (!note.logLine.isEmpty()) {
        QStringList lines;
        QMLog::setSink([&lines](const QString &line) { lines.append(line); });
        QMLog::line(note.logLine);
        QMLog::setSink({});
        check(lines.size() == 1);
        check(std::none_of(lines.first().cbegin(), lines.first().cend(),
                           [](QChar c) { return c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() <= 0x9F); }));
    }
    clear();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArrayView bytes(data, qsizetype(size));
    const QMNoteFileParser::Content content = QMNoteFileParser::parse(bytes);
    checkContent(content, bytes);
    checkMarkup(bytes, content);
    if (bytes.size() >= 3) {
        checkFile(bytes);
    }
    return 0;
}
