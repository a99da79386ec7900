// SPDX-License-Identifier: MIT
// What the desktop hears of the window: the end of a long export while the user works elsewhere
// reaches the desktop's notification service on the session bus (here a bus of the test's own,
// with a stand-in for the service).
#include "QMAppDelegate.h"
#include "QMMainWindow.h"
#include "testsupport.h"

#include <QDBusConnection>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace std::chrono_literals;

// The desktop's notification service, as far as the program uses it.
class NotificationService : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    // One received Notify call, cut down to the arguments the test compares.
    struct Shown
    {
        QString application;
        QString summary;
        QString body;
        QVariantMap hints;
    };
    // Grows in the order the calls arrive. The service object lives as long as the test object, so
    // each row clears the list before it exports.
    QList<Shown> shown;

public slots:
    // ExportAllSlots turns this slot into the D-Bus method, so the types and order of its
    // parameters form the signature a caller has to match; the unused ones stay in the list
    // without a name. Calls arrive through the event loop, so `shown` changes only while the test
    // processes events.
    uint Notify(const QString &application, uint, const QString &, const QString &summary, const QString &body,
                const QStringList &, const QVariantMap &hints, int)
    {
        shown.append({application, summary, body, hints});
        // The entry is appended first, so the ids start at 1: the first message gets 1, the next
        // one 2. The notification protocol does not use zero as an id.
        return uint(shown.size());
    }
};

class TestDesktop : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init() { forgetRememberedFolders(); }
    void exportEnd_notifiesOnlyWhenLongAndInTheBackground_data();
    void exportEnd_notifiesOnlyWhenLongAndInTheBackground();

private:
    QProcess m_bus;
    QTemporaryDir m_dir;
    NotificationService m_service;
};

void TestDesktop::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_dir.isValid());
    // A skip in initTestCase skips the test functions as well, so no row runs without the bus.
    if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty()) {
        QSKIP("dbus-daemon is missing (Debian package dbus; scripts/setup installs it)");
    }
    // A session bus of the test's own, set before the program's first use of the bus.
    m_bus.start(QStringLiteral("dbus-daemon"),
                {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    QVERIFY(m_bus.waitForStarted());
    QVERIFY(m_bus.waitForReadyRead(10000));
    // With --print-address=1 the daemon writes its address to standard output, so the first line
    // read is what clients have to connect to.
    const QString address = QString::fromUtf8(m_bus.readLine()).trimmed();
    QVERIFY(!address.isEmpty());
    qputenv("DBUS_SESSION_BUS_ADDRESS", address.toUtf8());
    // A connection of its own makes the service a second client of the bus, apart from the
    // program's session connection. The object is registered before the service name, so a caller
    // that finds the name owned finds the object too.
    QDBusConnection service = QDBusConnection::connectToBus(address, QStringLiteral("notification service"));
    QVERIFY(service.isConnected());
    QVERIFY(service.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &m_service,
                                   QDBusConnection::ExportAllSlots));
    QVERIFY(service.registerService(QStringLiteral("org.freedesktop.Notifications")));
    for (int i = 0; i < 2; ++i) {
        QVERIFY(writeFile(m_dir.filePath(QStringLiteral("notes/%1.note").arg(i)),
                          tomboyNote("Note " + QByteArray::number(i), "text")));
    }
}

void TestDesktop::cleanupTestCase()
{
    // The name has to be the one given to connectToBus. The connection goes before the daemon is
    // killed, so it does not see its bus disappear.
    QDBusConnection::disconnectFromBus(QStringLiteral("notification service"));
    m_bus.kill();
    m_bus.waitForFinished();
}

void TestDesktop::exportEnd_notifiesOnlyWhenLongAndInTheBackground_data()
{
    QTest::addColumn<bool>("lasting");
    QTest::addColumn<bool>("active");
    QTest::addColumn<bool>("notified");
    QTest::newRow("long, in the background") << true << false << true;
    QTest::newRow("long, window active") << true << true << false;
    QTest::newRow("short, in the background") << false << false << false;
}

void TestDesktop::exportEnd_notifiesOnlyWhenLongAndInTheBackground()
{
    QFETCH(bool, lasting);
    QFETCH(bool, active);
    QFETCH(bool, notified);
    m_service.shown.clear();
    // Each row exports into a folder named after its tag, so both files are new there and no
    // question about existing files holds up the run.
    const QString destination = m_dir.filePath(QStringLiteral("out-") + QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(QDir().mkpath(destination));
    QMMainWindow window;
    // "Long" without waiting: the export's own second of delay is longer than no time at all.
    window.setAttentionAfter(lasting ? 0ms : 1h);
    QMAppDelegate *delegate = window.delegate();
    delegate->setExecuteDelay(0ms);
    delegate->setSourceDirectory(QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("notes"))));
    delegate->setDestinationDirectory(QUrl::fromLocalFile(destination));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_VERIFY_WITH_TIMEOUT(!delegate->loading(), 5000);
    if (active) {
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
    } else {
        QApplication::setActiveWindow(nullptr);
        QVERIFY(!window.isActiveWindow());
    }
    delegate->toggleCheckAll(true);
    delegate->exportAction();
    QTRY_VERIFY_WITH_TIMEOUT(!delegate->loading(), 5000);
    const QString report = QStringLiteral("Export finished: 2 written, 0 skipped, 0 failed, 0 not reached.");
    QCOMPARE(delegate->exportReport(), report);
    if (!notified) {
        // Time for a message that should not come.
        QTest::qWait(200);
        QCOMPARE(m_service.shown.size(), 0);
        return;
    }
    // The message crosses the bus after the export has ended, so the list may still be empty here;
    // the check is repeated while events are processed.
    QTRY_COMPARE(m_service.shown.size(), 1);
    QCOMPARE(m_service.shown.constFirst().application, QStringLiteral("Quillmere"));
    QCOMPARE(m_service.shown.constFirst().summary, QStringLiteral("Quillmere export ended"));
    QCOMPARE(m_service.shown.constFirst().body, report);
    QCOMPARE(m_service.shown.constFirst().hints.value(QStringLiteral("desktop-entry")).toString(),
             QStringLiteral("io.github.quillmere.Quillmere"));
}

QTEST_MAIN(TestDesktop)
#include "tst_desktop.moc"
