// Auto-refresh left to watch unattended, against the client-library
// stand-in: a failing refresh is told to the corner and the next interval
// tries again; a lost session is opened again after the interval, then after
// doubled waits; a refused logon is not tried twice; and the session's
// password, kept for that, is gone from the process's memory (what a core
// dump would hold) once auto-refresh stops, the session closes or the
// monitor goes.
#include "AutoRefresh.h"
#include "ClientStart.h"
#include "DatabaseMonitor.h"
#include "FakePanel.h"
#include "StandinCheck.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// The standin's password for SYSTEM, in read-only data only: a copy of it in
// writable memory would be found by the scan itself.
constexpr char passwordUtf8[] = "manager";
constexpr char16_t passwordUtf16[] = u"manager";

// Where the password's bytes are in the process's writable mappings (heap,
// stacks, anonymous maps: what a core dump holds), read through
// /proc/self/mem into a buffer the scan skips.
struct MemoryScan
{
    bool utf8 = false;
    bool utf16 = false;
};

MemoryScan scanWritableMemory()
{
    MemoryScan found;
    constexpr std::size_t chunk = 1 << 20;
    constexpr std::size_t overlap = 64;
    void *mapped = mmap(nullptr, chunk + overlap, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        return {true, true};
    auto *buffer = static_cast<char *>(mapped);
    const auto bufferStart = reinterpret_cast<quintptr>(buffer);
    const int memory = open("/proc/self/mem", O_RDONLY);
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (memory < 0 || !maps.open(QIODevice::ReadOnly)) {
        munmap(mapped, chunk + overlap);
        return {true, true};
    }
    const auto *utf16 = reinterpret_cast<const char *>(passwordUtf16);
    const std::size_t utf16Size = (std::size(passwordUtf16) - 1) * sizeof(char16_t);
    const std::size_t utf8Size = std::size(passwordUtf8) - 1;
    for (const QByteArray &line : maps.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 5 || !fields[1].startsWith("rw") || line.contains("[vvar") || line.contains("[vsyscall"))
            continue;
        const QList<QByteArray> range = fields[0].split('-');
        const quintptr start = range[0].toULongLong(nullptr, 16);
        const quintptr end = range[1].toULongLong(nullptr, 16);
        if (start <= bufferStart && bufferStart < end)
            continue;
        for (quintptr at = start; at < end; at += chunk) {
            const std::size_t size = std::min<std::size_t>(chunk + overlap, end - at);
            const ssize_t read = pread(memory, buffer, size, off_t(at));
            if (read <= 0)
                break;
            const char *first = buffer;
            const char *last = buffer + read;
            found.utf8 = found.utf8 || std::search(first, last, static_cast<const char *>(passwordUtf8), passwordUtf8 + utf8Size) != last;
            found.utf16 = found.utf16 || std::search(first, last, utf16, utf16 + utf16Size) != last;
        }
    }
    close(memory);
    munmap(mapped, chunk + overlap);
    return found;
}

// The panel's own copy, overwritten in place as a window's box would be cleared.
void wipe(QString &text)
{
    QVERIFY(text.isDetached());
    std::memset(static_cast<void *>(text.data()), 0, std::size_t(text.size()) * sizeof(QChar));
    text.clear();
}

} // namespace

class tst_AutoRefresh : public QObject
{
    Q_OBJECT

    std::unique_ptr<DatabaseMonitor> monitor;
    std::unique_ptr<AutoRefresh> autoRefresh;
    FakePanel panel;
    QList<QDateTime> reportedAt;

    // Connects from the panel with auto-refresh on every `seconds`, as the
    // window does: the password of the connect is kept.
    void connectWatching(int seconds)
    {
        autoRefresh->setInterval(seconds);
        bConectarClick(*monitor, panel);
        QCOMPARE(monitor->activity(), DatabaseMonitor::Activity::Connecting);
        autoRefresh->keepPassword(panel.password);
        QVERIFY(QTest::qWaitFor([&] { return !monitor->isBusy(); }, 60000));
        QCOMPARE(panel.caption, disconnectCaption);
        QCOMPARE(panel.failures, QStringList());
    }

    bool waitForUnattended(qsizetype count, int ms)
    {
        return QTest::qWaitFor([&] { return panel.unattended.size() >= count; }, ms);
    }

private slots:
    void initTestCase() { startClientLibrary(); }

    void init()
    {
        standinReset();
        monitor = std::make_unique<DatabaseMonitor>();
        panel = FakePanel();
        // Built at run time, as a typed password is: on the heap, nowhere else.
        panel.password = QString::fromUtf16(passwordUtf16);
        autoRefresh = std::make_unique<AutoRefresh>(*monitor, panel);
    }

    void cleanup()
    {
        autoRefresh.reset();
        monitor.reset();
        VERIFY_STANDIN_RELEASED();
        QCOMPARE(standinCounts().liveSessions, 0);
    }

    void reconnectWaits_data()
    {
        QTest::addColumn<int>("interval");
        QTest::addColumn<int>("failures");
        QTest::addColumn<int>("wait");
        QTest::newRow("first: the interval") << 30 << 0 << 30;
        QTest::newRow("doubled") << 30 << 1 << 60;
        QTest::newRow("doubled again") << 30 << 3 << 240;
        QTest::newRow("ten minutes at most") << 30 << 5 << 600;
        QTest::newRow("stays at ten minutes") << 60 << 1000 << 600;
        QTest::newRow("longer interval than the cap") << 900 << 0 << 600;
    }
    void reconnectWaits()
    {
        QFETCH(int, interval);
        QFETCH(int, failures);
        QFETCH(int, wait);
        QCOMPARE(AutoRefresh::reconnectWait(interval, failures), std::chrono::seconds(wait));
    }

    // A view that fails is told to the corner with the next try, no box; the
    // session stays; the next interval fills every view again.
    void failingRefreshKeepsWatching()
    {
        connectWatching(1);
        QCOMPARE(standinConfigure("execute:v$datafile=942"), 0);
        QVERIFY(waitForUnattended(1, 5000));
        QVERIFY2(panel.unattended.constFirst().startsWith("942|"), qPrintable(panel.unattended.constFirst()));
        QVERIFY(panel.retries.constFirst().isValid());
        QCOMPARE(panel.caption, disconnectCaption);
        QVERIFY(monitor->conexionBD().isConnected());

        QCOMPARE(standinConfigure(""), 0);
        QSignalSpy refreshed(monitor.get(), &DatabaseMonitor::viewsRefreshed);
        QVERIFY(refreshed.wait(5000));
        for (const std::unique_ptr<MonitoringView> &view : monitor->views())
            QVERIFY(view->query().isActive());
        QCOMPARE(panel.failures, QStringList());
        QVERIFY(autoRefresh->keepsPassword());
    }

    // The session dies under an auto-refresh; the reconnects wait the
    // interval, then twice as long each time, and the first that works
    // fills the views again, without a box.
    void lostSessionReconnectsWithBackoff()
    {
        connectWatching(1);
        const long logons = standinCounts().logon;
        QCOMPARE(standinConfigure("fetch:v$session=3113@1;attach=12541"), 0);
        QVERIFY(waitForUnattended(1, 5000));
        QVERIFY2(panel.unattended.constLast().startsWith("3113|"), qPrintable(panel.unattended.constLast()));
        QCOMPARE(panel.caption, connectCaption);
        const QDateTime lost = QDateTime::currentDateTime();
        QVERIFY(waitForUnattended(3, 10000)); // two reconnects failed
        const QDateTime secondFailed = QDateTime::currentDateTime();
        QVERIFY2(panel.unattended.constLast().startsWith("12541|"), qPrintable(panel.unattended.constLast()));
        QVERIFY(lost.msecsTo(secondFailed) >= 1000 + 2000 - 200);
        QVERIFY(secondFailed.secsTo(panel.retries.constLast()) >= 3); // then 4 s

        QCOMPARE(standinConfigure(""), 0);
        QSignalSpy refreshed(monitor.get(), &DatabaseMonitor::viewsRefreshed);
        QVERIFY(refreshed.wait(8000));
        QVERIFY(monitor->conexionBD().isConnected());
        QCOMPARE(panel.caption, disconnectCaption);
        QCOMPARE(standinCounts().logon, logons + 1);
        QCOMPARE(panel.failures, QStringList());
        QCOMPARE(autoRefresh->interval(), 1);
    }

    // A refused logon is tried once: auto-refresh switches off and forgets
    // the password, so the account is not locked by retries.
    void refusedLogonIsNotRetried()
    {
        connectWatching(1);
        QCOMPARE(standinConfigure("fetch:v$session=3113@1;logon=1017"), 0);
        QVERIFY(waitForUnattended(2, 5000));
        QVERIFY2(panel.unattended.constLast().startsWith("1017|"), qPrintable(panel.unattended.constLast()));
        QVERIFY(!panel.retries.constLast().isValid());
        QCOMPARE(autoRefresh->interval(), 0);
        QVERIFY(!autoRefresh->keepsPassword());
        const long logons = standinCounts().logon;
        QTest::qWait(2500);
        QCOMPARE(standinCounts().logon, logons);
        QCOMPARE(panel.unattended.size(), 2);
        QCOMPARE(panel.failures, QStringList());
    }

    // Kept while auto-refresh runs (after a reconnect too), found nowhere in
    // memory after each way it ends.
    void passwordGoneFromMemory_data()
    {
        QTest::addColumn<QString>("end");
        QTest::newRow("switched off") << QStringLiteral("off");
        QTest::newRow("disconnect") << QStringLiteral("disconnect");
        QTest::newRow("monitor closed") << QStringLiteral("close");
    }
    void passwordGoneFromMemory()
    {
        QFETCH(QString, end);
        connectWatching(1);
        // The session is lost once and opened again from the kept password.
        QCOMPARE(standinConfigure("fetch:v$session=3113@1"), 0);
        QVERIFY(waitForUnattended(1, 5000));
        QCOMPARE(standinConfigure(""), 0);
        QVERIFY(QTest::qWaitFor([&] { return monitor->conexionBD().isConnected() && !monitor->isBusy(); }, 8000));
        QTRY_VERIFY(panel.password.isDetached());
        wipe(panel.password);

        QVERIFY(autoRefresh->keepsPassword());
        QVERIFY2(scanWritableMemory().utf16, "the kept password is not where the scan looks");

        if (end == QStringLiteral("off")) {
            autoRefresh->setInterval(0);
        } else if (end == QStringLiteral("disconnect")) {
            bConectarClick(*monitor, panel);
            QVERIFY(QTest::qWaitFor([&] { return !monitor->isBusy(); }, 10000));
            QCOMPARE(panel.caption, connectCaption);
        } else {
            autoRefresh.reset();
            monitor.reset();
        }
        const MemoryScan after = scanWritableMemory();
        QVERIFY2(!after.utf16, "the password's UTF-16 is still in memory");
        QVERIFY2(!after.utf8, "the password's UTF-8 is still in memory");
        QVERIFY(!autoRefresh || !autoRefresh->keepsPassword());
    }
};

QTEST_GUILESS_MAIN(tst_AutoRefresh)
#include "tst_autorefresh.moc"
