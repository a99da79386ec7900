// SPDX-License-Identifier: MIT
// The scan of the source folder and the loader that reads its notes. What the controller's load
// makes of them is tst_rows's.
#include "QMNote.h"
#include "QMNoteFileReader.h"
#include "QMNoteLoader.h"
#include "QMSourceEnumerator.h"
#include "notesupport.h"
#include "sourcerows.h"

#include <QDirIterator>
#include <QScopeGuard>
#include <QtTest>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

class TestScan : public SourceFolderTest
{
    Q_OBJECT

private slots:
    void scan_findsNoteFilesAtAnyDepthInEnumerationOrder();
    void scan_missingOrEmptyFolderGivesEmptyList_data();
    void scan_missingOrEmptyFolderGivesEmptyList();
    void scan_skipsUnlistableSubfolder();
    void scan_namesThatAreNotUtf8AreReadAsTheirOwnFiles();
    void scan_deepTreeUnderALowDescriptorLimit();
    void loader_givesWhatReadingOneByOneGives_data();
    void loader_givesWhatReadingOneByOneGives();
    void loader_loadInsideALoadHasWorkersOfItsOwn();
};

void TestScan::scan_findsNoteFilesAtAnyDepthInEnumerationOrder()
{
    LogCapture log;
    QVERIFY(writeFile(m_dir->filePath(QStringLiteral("a.note")), tomboyNote("A", "a")));
    QVERIFY(writeFile(m_dir->filePath(QStringLiteral("b.txt")), "not a note"));
    QVERIFY(writeFile(m_dir->filePath(QStringLiteral("sub/c.note")), tomboyNote("C", "c")));
    QVERIFY(writeFile(m_dir->filePath(QStringLiteral("sub/deeper/still/d.note")), tomboyNote("D", "d")));
    QVERIFY(writeFile(m_dir->filePath(QStringLiteral(".hidden/e.note")), tomboyNote("E", "e")));
    QVERIFY(writeFile(m_dir->filePath(QStringLiteral("CAPS.NOTE")), tomboyNote("no", "no")));
    QVERIFY(writeFile(m_dir->filePath(QStringLiteral("x.note.bak")), tomboyNote("no", "no")));
    QVERIFY(writeFile(m_dir->filePath(QStringLiteral(".note")), tomboyNote("no", "no")));
    QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("folder.note")));
    QVERIFY(QFile::link(m_dir->filePath(QStringLiteral("sub")), m_dir->filePath(QStringLiteral("link"))));

    // These, in the order the file system lists each folder in, a folder's contents right after
    // its entry.
    const QStringList notes
        = {QStringLiteral("a.note"), QStringLiteral("sub/c.note"), QStringLiteral("sub/deeper/still/d.note"),
           QStringLiteral(".hidden/e.note"), QStringLiteral("folder.note")};
    QStringList expected;
    const std::function<void(const QString &)> walk = [&](const QString &prefix) {
        QDirIterator it(m_dir->filePath(prefix), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        while (it.hasNext()) {
            it.next();
            const QString entry = prefix.isEmpty() ? it.fileName() : prefix + QLatin1Char('/') + it.fileName();
            if (notes.contains(entry)) {
                expected.append(entry);
            }
            if (it.fileInfo().isDir() && !it.fileInfo().isSymLink()) {
                walk(entry);
            }
        }
    };
    walk(QString());

    const std::vector<QMNote> items = scan();
    QStringList found;
    for (const QMNote &note : items) {
        found.append(QFile::decodeName(note.relativePath()));
    }
    QCOMPARE(found, expected);
    QCOMPARE(found.size(), 5); // a, c, d, e and the folder
    QCOMPARE(log.lines.size(), 1);
    QVERIFY(log.lines.first().contains(QStringLiteral("folder.note")));
}

void TestScan::scan_missingOrEmptyFolderGivesEmptyList_data()
{
    addEmptySourceRows();
}

void TestScan::scan_missingOrEmptyFolderGivesEmptyList()
{
    QFETCH(QString, folder);
    QVERIFY(writeFile(m_dir->filePath(QStringLiteral("file")), "x"));
    QVERIFY(scan(m_dir->filePath(folder)).empty());
}

void TestScan::scan_skipsUnlistableSubfolder()
{
#ifdef Q_OS_UNIX
    QVERIFY(writeFile(m_dir->filePath(QStringLiteral("a/locked/hidden.note")), tomboyNote("H", "h")));
    QVERIFY(writeFile(m_dir->filePath(QStringLiteral("b/seen.note")), tomboyNote("S", "s")));
    const QString locked = m_dir->filePath(QStringLiteral("a/locked"));
    QVERIFY(QFile::setPermissions(locked, QFileDevice::Permissions()));
    if (QDir(locked).entryList(QDir::Files).size() == 1) {
        QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // Folder permissions do not bind root: the test runs as a user they bind.
        const std::optional<QString> failure = runAsNobody(QStringLiteral("scan_skipsUnlistableSubfolder"));
        QVERIFY2(!failure, qPrintable(failure.value_or(QString())));
        return;
    }
    const std::vector<QMNote> items = scan();
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QCOMPARE(items.size(), std::size_t(1));
    QCOMPARE(items.front().title(), QStringLiteral("S"));
#else
    QSKIP("folder permissions are a Unix test");
#endif
}

// Names are the bytes the system lists: one that is not UTF-8 is read as the file it is, and
// two names that would decode alike stay two notes, each from its own file.
void TestScan::scan_namesThatAreNotUtf8AreReadAsTheirOwnFiles()
{
#ifdef Q_OS_UNIX
    const QByteArray root = QFile::encodeName(m_dir->path()) + '/';
    const auto removeFixtures = qScopeGuard([this] { removeFixturesWithRm(); });
    struct Fixture
    {
        QByteArray path;
        QByteArray title;
        QString folder;
    };
    const QList<Fixture> fixtures{
        {"caf\xe9.note", "latin1 name", QString()},
        {"R\xe9sum\xe9s/a.note", "latin1 folder", QStringLiteral("R\\xe9sum\\xe9s")},
        // What a lossy decoding of the folder above would give.
        {"R\xef\xbf\xbdsum\xef\xbf\xbds/a.note", "replacement characters", QStringLiteral("R\uFFFDsum\uFFFDs")},
        {"R\xc3\xa9sum\xc3\xa9s/a.note", "utf-8 folder", QStringLiteral("Résumés")},
        {"half\xe2\x82/new\nline.note", "cut sequence and newline", QStringLiteral("half\\xe2\\x82")},
    };
    for (const Fixture &fixture : fixtures) {
        const QByteArray full = root + fixture.path;
        const QByteArray folder = full.left(full.lastIndexOf('/'));
        QVERIFY(::mkdir(folder.constData(), 0700) == 0 || errno == EEXIST);
        QVERIFY(writeRawFile(full, tomboyNote(fixture.title, "x")));
    }
    LogCapture log;
    const std::vector<QMNote> items = scan();
    QCOMPARE(items.size(), std::size_t(fixtures.size()));
    for (const Fixture &fixture : fixtures) {
        const auto item = std::find_if(items.cbegin(), items.cend(),
                                       [&](const QMNote &note) { return note.relativePath() == fixture.path; });
        QVERIFY2(item != items.cend(), fixture.path.constData());
        QCOMPARE(item->title(), QString::fromUtf8(fixture.title));
        QCOMPARE(item->folder(), fixture.folder);
    }
    QVERIFY(log.lines.isEmpty());
#else
    QSKIP("names that are not UTF-8 are a Unix test");
#endif
}

// A tree far deeper than the descriptors the process may open, with paths far longer than
// PATH_MAX: every note in it is found and read, also those in a second subfolder of a level
// whose descriptor was closed on the way down.
void TestScan::scan_deepTreeUnderALowDescriptorLimit()
{
#ifdef Q_OS_UNIX
    constexpr int depth = 2000;
    const QByteArray level = "level-of-a-deep-tree"; // 2000 of them make a path of 42,000 bytes
    const auto removeFixtures = qScopeGuard([this] { removeFixturesWithRm(); });
    const auto writeNoteAt = [](int folderFd, const char *name, const QByteArray &title) {
        const int fd = ::openat(folderFd, name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        const QByteArray content = tomboyNote(title, "x");
        const bool written = fd >= 0 && ::write(fd, content.constData(), std::size_t(content.size())) == content.size();
        if (fd >= 0) {
            ::close(fd);
        }
        return written;
    };
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("deep")));
    int fd = ::open(QFile::encodeName(m_dir->filePath(QStringLiteral("deep"))).constData(), O_RDONLY | O_DIRECTORY);
    QVERIFY(fd >= 0);
    QStringList expected;
    for (int i = 0; i < depth; ++i) {
        QVERIFY(::mkdirat(fd, level.constData(), 0700) == 0);
        if (i % 250 == 0 || i == depth - 1) {
            QVERIFY(writeNoteAt(fd, "n.note", "level " + QByteArray::number(i)));
            expected.append(QStringLiteral("level %1").arg(i));
        }
        if (i == 5 || i == 1500) {
            // Beside the deep subfolder: whichever of the two is listed later needs this level again.
            QVERIFY(::mkdirat(fd, "other", 0700) == 0);
            const int other = ::openat(fd, "other", O_RDONLY | O_DIRECTORY);
            QVERIFY(writeNoteAt(other, "o.note", "other " + QByteArray::number(i)));
            ::close(other);
            expected.append(QStringLiteral("other %1").arg(i));
        }
        const int next = ::openat(fd, level.constData(), O_RDONLY | O_DIRECTORY);
        ::close(fd);
        QVERIFY(next >= 0);
        fd = next;
    }
    ::close(fd);

    rlimit limit{};
    QVERIFY(::getrlimit(RLIMIT_NOFILE, &limit) == 0);
    const rlimit lowered{std::min<rlim_t>(256, limit.rlim_cur), limit.rlim_max};
    const qsizetype openBefore = openDescriptorCount();
    QVERIFY(::setrlimit(RLIMIT_NOFILE, &lowered) == 0);
    LogCapture log;
    const std::vector<QMNote> items = scan();
    QVERIFY(::setrlimit(RLIMIT_NOFILE, &limit) == 0);
    // Nothing stays open after the load: a folder held open keeps its disk from being unmounted.
    QCOMPARE(openDescriptorCount(), openBefore);

    QStringList titles;
    for (const QMNote &note : items) {
        titles.append(note.title());
    }
    titles.sort();
    expected.sort();
    QCOMPARE(titles, expected);
    QVERIFY(log.lines.isEmpty());
    const auto deepest = std::find_if(items.cbegin(), items.cend(),
                                      [](const QMNote &note) { return note.title() == QStringLiteral("level 1999"); });
    QVERIFY(deepest != items.cend());
    QCOMPARE(deepest->relativePath().size(), (level.size() + 1) * (depth - 1) + qsizetype(sizeof("deep/n.note")) - 1);
#else
    QSKIP("descriptor limits are a Unix test");
#endif
}

void TestScan::loader_givesWhatReadingOneByOneGives_data()
{
    using Text = QMNoteFileReader::Text;
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<int>("workers");
    QTest::addColumn<Text>("text");
    QTest::newRow("mixed, one worker") << QStringLiteral("mixed") << 1 << Text::Kept;
    QTest::newRow("mixed, four workers") << QStringLiteral("mixed") << 4 << Text::Kept;
    QTest::newRow("mixed, sixteen workers") << QStringLiteral("mixed") << 16 << Text::Kept;
    QTest::newRow("mixed, texts left out") << QStringLiteral("mixed") << 4 << Text::LeftOut;
    QTest::newRow("a large note first") << QStringLiteral("large first") << 8 << Text::Kept;
    QTest::newRow("many notes, one worker") << QStringLiteral("many") << 1 << Text::Kept;
    QTest::newRow("many notes in subfolders") << QStringLiteral("many") << 16 << Text::Kept;
    QTest::newRow("many notes, cores of the machine") << QStringLiteral("many") << 0 << Text::Kept;
    QTest::newRow("many notes, texts left out") << QStringLiteral("many") << 0 << Text::LeftOut;
}

// However many workers read the notes and whichever finishes first, the notes come back in list
// order, each as reading it alone gives it, and the load writes their log lines in that order.
// A load that leaves the texts out gives the same notes and log lines, without their texts.
void TestScan::loader_givesWhatReadingOneByOneGives()
{
    QFETCH(QString, fixture);
    QFETCH(int, workers);
    QFETCH(QMNoteFileReader::Text, text);
    const QString root = m_dir->path();
    QVERIFY(writeNoteTree(root, fixture));
    QList<QByteArray> entries = QMSourceEnumerator::entries(root);
    entries.removeIf([](const QByteArray &entry) { return !entry.endsWith(".note"); });
    if (fixture == QStringLiteral("large first")) {
        // The workers finish every small note long before the one they began with.
        entries.move(entries.indexOf("large.note"), 0);
    }

    QList<QMNoteFileReader::Note> alone;
    for (const QByteArray &entry : std::as_const(entries)) {
        alone.append(QMNoteFileReader::read(root, entry));
    }
    qsizetype expectedIndex = 0;
    QMNoteLoader(text, workers).load(root, entries, [&](qsizetype index, QMNoteFileReader::Note &&read) {
        QCOMPARE(index, expectedIndex++);
        QCOMPARE(read.title, alone[index].title);
        QCOMPARE(read.text, text == QMNoteFileReader::Text::Kept ? alone[index].text : QByteArray());
        QCOMPARE(read.notebook, alone[index].notebook);
        QCOMPARE(read.lastChange, alone[index].lastChange);
        QCOMPARE(read.logLine, alone[index].logLine);
    });
    QCOMPARE(expectedIndex, entries.size());

    // Listed by the load itself, while the first notes are read: the same notes, in the listing's
    // order, each with its file, and their number once, when the listing has ended.
    const QList<QByteArray> listedFiles = QMSourceEnumerator::noteFiles(root);
    qsizetype listedCount = -1;
    expectedIndex = 0;
    QMNoteLoader(text, workers)
        .load(
            root,
            [&](qsizetype index, const QByteArray &relativePath, QMNoteFileReader::Note &&read) {
                QCOMPARE(index, expectedIndex++);
                QCOMPARE(relativePath, listedFiles.value(index));
                const QMNoteFileReader::Note &one = alone[entries.indexOf(relativePath)];
                QCOMPARE(read.title, one.title);
                QCOMPARE(read.text, text == QMNoteFileReader::Text::Kept ? one.text : QByteArray());
                QCOMPARE(read.logLine, one.logLine);
            },
            [&](qsizetype count) {
                QCOMPARE(listedCount, -1);
                listedCount = count;
            });
    QCOMPARE(expectedIndex, listedFiles.size());
    QCOMPARE(listedCount, listedFiles.size());
}

// The workers' threads are kept from load to load; a load started while another one's workers
// are all busy or held back (here from inside its first note's turn) gets threads of its own
// rather than waiting for theirs, which wait for it.
void TestScan::loader_loadInsideALoadHasWorkersOfItsOwn()
{
    const QString root = m_dir->path();
    QList<QByteArray> entries;
    for (int i = 0; i < 3000; ++i) {
        entries.append("n" + QByteArray::number(i) + ".note");
        QVERIFY(writeFile(root + QLatin1Char('/') + QString::fromLatin1(entries.last()),
                          tomboyNote("N" + QByteArray::number(i), "n")));
    }
    QList<QString> outer;
    QList<QString> inner;
    QMNoteLoader(QMNoteFileReader::Text::Kept, 2)
        .load(root, entries, [&](qsizetype index, QMNoteFileReader::Note &&read) {
            outer.append(read.title);
            if (index == 0) {
                QMNoteLoader(QMNoteFileReader::Text::Kept, 2)
                    .load(root, entries, [&](qsizetype, QMNoteFileReader::Note &&note) { inner.append(note.title); });
            }
        });
    QCOMPARE(outer.size(), entries.size());
    QCOMPARE(inner, outer);
    QCOMPARE(outer.last(), QStringLiteral("N2999"));
}

QTEST_MAIN(TestScan)
#include "tst_scan.moc"
