// What a monitor that keeps a history writes as the user works: at each
// successful refresh, on both paths to the server, one sample set filed
// under the database's identity (read by the history's own statements), and
// where each run of samples began and ended.
#include "ClientStart.h"
#include "ConnectionToggle.h"
#include "DatabaseMonitor.h"
#include "FakePanel.h"
#include "HistoryStore.h"
#include "HistoryWriter.h"
#include "StandinCheck.h"
#include "ThinServer.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

const TablespaceSeries *series(const HistoryRange &range, const QString &name)
{
    for (const TablespaceSeries &each : range.tablespaces) {
        if (each.name == name)
            return &each;
    }
    return nullptr;
}

} // namespace

class tst_HistoryRecording : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { startClientLibrary(); }

    void refreshesRecordUnderTheIdentity_data()
    {
        QTest::addColumn<bool>("thin");
        QTest::newRow("client library") << false;
        QTest::newRow("thin") << true;
    }
    void refreshesRecordUnderTheIdentity()
    {
        QFETCH(bool, thin);
        standinReset();
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("history.sqlite"));
        std::optional<ThinServer> server;
        FakePanel panel;
        {
            DatabaseMonitor monitor;
            monitor.recordHistoryIn(path);
            if (thin) {
                server.emplace();
                monitor.conexionBD().setClientPath(ClientPath::Thin);
                panel.database = server->easyConnect();
            }
            QSignalSpy recorded(monitor.history(), &HistoryWriter::recorded);
            QCOMPARE(click(monitor, panel), QString());
            const DatabaseIdentity torvelan{2841976153, QStringLiteral("TORVELAN"), QStringLiteral("torvelan")};
            QCOMPARE(monitor.identity(), std::optional(torvelan));
            QTest::qWait(1100); // samples are filed by the second; a later one of the same second replaces it
            refreshClick(monitor, panel);
            QTRY_VERIFY(!monitor.isBusy());
            QTRY_COMPARE(recorded.size(), 3); // the run's beginning and two refreshes
            QCOMPARE(click(monitor, panel), QString()); // disconnect
            QVERIFY(!monitor.identity());
        }

        HistoryStore store(path, HistoryStore::Access::ReadOnly);
        const std::vector<StoredDatabase> databases = store.databases();
        QCOMPARE(databases.size(), std::size_t(1));
        QCOMPARE(databases[0].identity.name, QStringLiteral("TORVELAN"));
        const HistoryRange range = store.read(databases[0].key, 0, std::numeric_limits<qint64>::max());
        QCOMPARE(range.sessions.size(), std::size_t(2));
        QCOMPARE(range.sessions[0].total, 20);
        QCOMPARE(range.sessions[0].active, 7);

        const TablespaceSeries *users = series(range, QStringLiteral("USERS"));
        QVERIFY(users);
        QCOMPARE(users->contents, QStringLiteral("PERMANENT"));
        QCOMPARE(users->points.size(), std::size_t(2));
        // Two files grow to 2 GiB each; the third does not autoextend.
        QCOMPARE(users->points[0].maxMb, 4096 + 4194303 * 8192.0 / 1048576);
        QVERIFY(users->points[0].usedMb > 0 && users->points[0].usedMb < users->points[0].sizeMb);
        const TablespaceSeries *temp = series(range, QStringLiteral("TEMP"));
        QVERIFY(temp);
        QCOMPARE(temp->contents, QStringLiteral("TEMPORARY"));
        QCOMPARE(temp->points[0].usedMb, 6.0);
        QCOMPARE(temp->points[0].sizeMb, 128.0);
        QCOMPARE(series(range, QStringLiteral("UNDOTBS1"))->contents, QStringLiteral("UNDO"));
        QCOMPARE(range.tablespaces.size(), std::size_t(6));
        // The connect began a run, the disconnect ended it.
        QCOMPARE(range.breaks.size(), std::size_t(2));
        QVERIFY(!range.breaks[0].ends);
        QVERIFY(range.breaks[1].ends);
        QVERIFY(range.breaks[0].at <= range.sessions[0].at);
        QVERIFY(range.breaks[1].at >= range.sessions[1].at);
    }

    // A session that may not read the dictionary still monitors what it may;
    // the history just gets nothing.
    void unreadableIdentityRecordsNothing()
    {
        standinReset();
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("history.sqlite"));
        DatabaseMonitor monitor;
        monitor.recordHistoryIn(path);
        standinConfigure("execute:v$instance=942");
        FakePanel panel;
        QCOMPARE(click(monitor, panel), QString());
        QVERIFY(monitor.conexionBD().isConnected());
        QVERIFY(!monitor.identity());
        refreshClick(monitor, panel);
        QTRY_VERIFY(!monitor.isBusy());
        QCOMPARE(panel.failures, QStringList());
        QCOMPARE(click(monitor, panel), QString());
        standinReset();
    }
};

QTEST_GUILESS_MAIN(tst_HistoryRecording)
#include "tst_historyrecording.moc"
