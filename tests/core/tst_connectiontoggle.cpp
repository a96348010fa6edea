// The connect button's logic against the stand-in client: what each click does
// to the session, the four views and the caption, and what it leaves behind.
#include "ClientStart.h"
#include "ConnectionToggle.h"
#include "DatabaseMonitor.h"
#include "Failure.h"
#include "FakePanel.h"
#include "StandinCheck.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTimer>
#include <QTest>
#include <QThread>

#include <functional>
#include <memory>

namespace {

QList<bool> activeViews(const DatabaseMonitor &monitor)
{
    QList<bool> active;
    for (const std::unique_ptr<MonitoringView> &view : monitor.views())
        active.append(view->query().isActive());
    return active;
}

// The views in refresh order, as monitoringViews lists them.
enum View { tablespaces, dataFiles, sessionsByProgram, sessionsByUser };

MonitoringView &view(const DatabaseMonitor &monitor, View which)
{
    return *monitor.views()[which];
}

QStringList fieldNames(TZReadOnlyQuery &query)
{
    QStringList names;
    for (const Field &field : query.fields())
        names.append(field.name);
    return names;
}

const QList<bool> allOpen{true, true, true, true};
const QList<bool> allClosed{false, false, false, false};

} // namespace

class tst_ConnectionToggle : public QObject
{
    Q_OBJECT

    std::unique_ptr<DatabaseMonitor> monitor;
    FakePanel panel;

private slots:
    void initTestCase()
    {
        startClientLibrary();
    }

    void init()
    {
        standinReset();
        monitor = std::make_unique<DatabaseMonitor>();
        panel = FakePanel();
    }

    void cleanup()
    {
        monitor.reset();
        VERIFY_STANDIN_RELEASED();
        QCOMPARE(standinCounts().liveSessions, 0);
    }

    void designedConfiguration()
    {
        TZConnection &connection = monitor->conexionBD();
        QCOMPARE(connection.objectName(), QStringLiteral("conexionBD"));
        QCOMPARE(connection.protocol(), QStringLiteral("oracle-9i"));
        QCOMPARE(connection.port(), 0);
        QVERIFY(connection.autoCommit());
        QVERIFY(connection.readOnly());
        QCOMPARE(connection.transactIsolationLevel(), TZConnection::tiNone);
        QVERIFY(!connection.sqlHourGlass());
        QVERIFY(!connection.loginPrompt());
        QVERIFY(!connection.isConnected());
        const QStringList queries{"tcTablespaces", "tcFicheros", "tcConexionesProgramas", "tcConexionesUsuarios"};
        const QStringList sources{"dbTCTablespaces", "dbTCFicheros", "dbTCConexionesProgramas", "dbTCConexionesUsuarios"};
        QCOMPARE(monitor->views().size(), 4u);
        for (int i = 0; i < 4; ++i) {
            MonitoringView &view = *monitor->views()[i];
            QCOMPARE(view.query().objectName(), queries[i]);
            QCOMPARE(view.query().connection(), &connection);
            QVERIFY(view.query().sql().isEmpty());
            QCOMPARE(view.dataSource().objectName(), sources[i]);
            QCOMPARE(view.dataSource().dataSet(), &view.query());
            QVERIFY(!view.dataSource().autoEdit());
        }
    }

    // Host name and port are kept but choose nothing: the database text alone
    // names the server.
    void connectFillsTheViewsInOrder_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("port");
        QTest::newRow("designed panel") << "localhost" << "1021";
        QTest::newRow("port 0, other host") << "db.example.invalid" << "0";
        QTest::newRow("negative port, empty host") << "" << "-5";
    }
    void connectFillsTheViewsInOrder()
    {
        QFETCH(QString, host);
        QFETCH(QString, port);
        panel.host = host;
        panel.port = port;
        QSignalSpy widthRequests(&view(*monitor, dataFiles), &MonitoringView::firstColumnWidthRequested);
        QStringList opened;
        for (const std::unique_ptr<MonitoringView> &each : monitor->views())
            connect(&each->query(), &TZReadOnlyQuery::changed, this, [&opened, view = each.get()] {
                if (view->query().isActive())
                    opened.append(view->query().objectName());
            });

        QCOMPARE(click(*monitor, panel), QString());

        QCOMPARE(panel.caption, disconnectCaption);
        TZConnection &connection = monitor->conexionBD();
        QVERIFY(connection.isConnected());
        QCOMPARE(connection.user(), QStringLiteral("system"));
        // The password served the logon and is not kept.
        QCOMPARE(connection.password(), QString());
        QCOMPARE(connection.database(), QStringLiteral("TORVELAN"));
        QCOMPARE(connection.hostName(), host);
        QCOMPARE(connection.port(), port.toInt());
        QCOMPARE(activeViews(*monitor), allOpen);
        const QStringList tablespaceFields = fieldNames(view(*monitor, tablespaces).query());
        QCOMPARE(tablespaceFields, QStringList({"Tablespace", "Estado", "MB Tamaño", "MB Usados", "MB Libres"}));
        QCOMPARE(fieldNames(view(*monitor, dataFiles).query()), QStringList({"NOMBRE", "TAMAÑO", "ESTADO"}));
        QCOMPARE(fieldNames(view(*monitor, sessionsByProgram).query()),
                 QStringList({"APLICACION", "NUMERO_SESIONES"}));
        QCOMPARE(fieldNames(view(*monitor, sessionsByUser).query()),
                 QStringList({"OSUSER", "USERNAME", "MACHINE", "PROGRAM"}));
        for (const std::unique_ptr<MonitoringView> &each : monitor->views())
            QVERIFY(each->dataSource().rowCount() > 0);
        // The usage bar's columns, by position in the table of views.
        const UsageBarColumns bar = *view(*monitor, tablespaces).definition().usageBar;
        QCOMPARE(tablespaceFields[bar.used], QStringLiteral("MB Usados"));
        QCOMPARE(tablespaceFields[bar.size], QStringLiteral("MB Tamaño"));
        QCOMPARE(widthRequests.size(), 1);
        QCOMPARE(widthRequests.first().first().toInt(), 400);

        const StandinCounters c = standinCounts();
        QCOMPARE(c.attach, 1);
        QCOMPARE(c.logon, 1);
        QCOMPARE(c.execute, 4);
        QCOMPARE(opened, QStringList({"tcTablespaces", "tcFicheros", "tcConexionesProgramas", "tcConexionesUsuarios"}));
        // The texts that connected, the port as typed, once.
        QCOMPARE(panel.remembered.size(), 1);
        const PanelTexts &remembered = panel.remembered.first();
        QCOMPARE(QStringList({remembered.user, remembered.server, remembered.port, remembered.database}),
                 QStringList({"system", host, port, "TORVELAN"}));
    }

    // The server receives each view's lines, each ended by CR LF, unchanged.
    void statementBytes_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("tablespaces") << 0 << QByteArray(
            "Select t.tablespace_name  \"Tablespace\",  t.status \"Estado\",\r\n"
            "ROUND(MAX(d.bytes)/1024/1024,2) \"MB Tama\xc3\xb1o\",\r\n"
            "ROUND((MAX(d.bytes)/1024/1024) -\r\n"
            "(SUM(decode(f.bytes, NULL,0, f.bytes))/1024/1024),2) \"MB Usados\",\r\n"
            "ROUND(SUM(decode(f.bytes, NULL,0, f.bytes))/1024/1024,2) \"MB Libres\"\r\n"
            "FROM DBA_FREE_SPACE f, DBA_DATA_FILES d,  DBA_TABLESPACES t\r\n"
            "WHERE t.tablespace_name = d.tablespace_name  AND\r\n"
            "f.tablespace_name(+) = d.tablespace_name\r\n"
            "AND f.file_id(+) = d.file_id GROUP BY t.tablespace_name,\r\n"
            "d.file_name,   t.pct_increase, t.status ORDER BY 3 DESC\r\n");
        QTest::newRow("data files") << 1 << QByteArray(
            "Select name Nombre, round (bytes/1024/1024, 2) Tama\xc3\xb1o, status Estado\r\n"
            "from v$datafile\r\n"
            "order by 2 DESC\r\n");
        QTest::newRow("sessions by program") << 2 << QByteArray(
            "select program Aplicacion, count(program) Numero_Sesiones\r\n"
            "from v$session\r\n"
            "group by program\r\n"
            "order by Numero_Sesiones desc\r\n");
        QTest::newRow("sessions by user") << 3 << QByteArray(
            "select osuser, username, machine, program\r\n"
            "from v$session\r\n"
            "order by osuser\r\n");
    }
    void statementBytes()
    {
        QFETCH(int, index);
        QFETCH(QByteArray, expected);
        // What the worker is handed; the query layer sends it unchanged.
        QCOMPARE(monitor->views()[index]->statement(), expected);
        // The last view's bytes as the client receives them.
        QCOMPARE(click(*monitor, panel), QString());
        QCOMPARE(QByteArray(standinLastStatement()), view(*monitor, sessionsByUser).statement());
    }

    void disconnectEmptiesTheViewsAndRunsNothing()
    {
        QCOMPARE(click(*monitor, panel), QString());
        const StandinCounters before = standinCounts();
        const int readsBefore = panel.reads;
        panel.user = "scott"; // edited while connected: not read by this click
        panel.password = "tiger";

        QCOMPARE(click(*monitor, panel), QString());

        QCOMPARE(panel.caption, connectCaption);
        QVERIFY(!monitor->conexionBD().isConnected());
        QCOMPARE(activeViews(*monitor), allClosed);
        for (const std::unique_ptr<MonitoringView> &each : monitor->views()) {
            QCOMPARE(each->dataSource().rowCount(), 0);
            QCOMPARE(each->dataSource().columnCount(), 0);
        }
        QCOMPARE(panel.reads, readsBefore);
        const StandinCounters after = standinCounts();
        QCOMPARE(after.prepare, before.prepare);
        QCOMPARE(after.execute, before.execute);
        QCOMPARE(after.logon, before.logon);
        QCOMPARE(after.sessionEnd, before.sessionEnd + 1);
        QCOMPARE(after.detach, before.detach + 1);
        QCOMPARE(after.liveSessions, 0);

        // The settings edited while connected take effect on this connect.
        QCOMPARE(click(*monitor, panel).section(u'|', 0, 0), QStringLiteral("942"));
        QCOMPARE(monitor->conexionBD().user(), QStringLiteral("scott"));
    }

    void badPortEndsTheClickBeforeAnyAttempt()
    {
        panel.user = "u";
        panel.password = "p";
        panel.database = "d";
        panel.host = "h";
        panel.port = "abc";

        QCOMPARE(click(*monitor, panel), QStringLiteral("0|'abc' no es un valor entero válido"));

        QCOMPARE(panel.caption, connectCaption);
        QVERIFY(!monitor->conexionBD().isConnected());
        QCOMPARE(standinCounts().attach, 0);
        QCOMPARE(standinCounts().logon, 0);
        TZConnection &connection = monitor->conexionBD();
        QCOMPARE(connection.user(), QStringLiteral("u"));
        // The box still holds the password; the connection does not.
        QCOMPARE(connection.password(), QString());
        QCOMPARE(connection.database(), QStringLiteral("d"));
        QCOMPARE(connection.hostName(), QStringLiteral("h"));
        QCOMPARE(connection.port(), 0);
    }

    // A refused open ends the click with its own failure after exactly one
    // attempt; no view runs or tries to log on again.
    void refusedOpenCostsOneAttempt_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("database");
        QTest::addColumn<QByteArray>("faults");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("logons");
        QTest::newRow("wrong password") << "system" << "wrong" << "TORVELAN" << QByteArray() << 1017 << 1;
        QTest::newRow("locked account") << "locked" << "locked" << "TORVELAN" << QByteArray() << 28000 << 1;
        QTest::newRow("unknown database") << "system" << "manager" << "NOWHERE" << QByteArray() << 12154 << 0;
        QTest::newRow("no listener") << "system" << "manager" << "TORVELAN" << QByteArray("attach=12541") << 12541 << 0;
    }
    void refusedOpenCostsOneAttempt()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, database);
        QFETCH(QByteArray, faults);
        QFETCH(int, code);
        QFETCH(int, logons);
        QCOMPARE(standinConfigure(faults.constData()), 0);
        panel.user = user;
        panel.password = password;
        panel.database = database;

        const QString failure = click(*monitor, panel);

        QCOMPARE(failure.section(u'|', 0, 0).toInt(), code);
        QVERIFY2(failure.contains(QStringLiteral("SQL Error: ORA-%1").arg(code, 5, 10, QChar(u'0'))),
                 qPrintable(failure));
        QVERIFY(!failure.contains(password) || password == user);
        QCOMPARE(panel.caption, connectCaption);
        QVERIFY(!monitor->conexionBD().isConnected());
        QCOMPARE(activeViews(*monitor), allClosed);
        const StandinCounters c = standinCounts();
        QCOMPARE(c.attach, 1);
        QCOMPARE(c.logon, logons);
        QCOMPARE(c.prepare, 0);
    }

    // The caption follows the connection's state whichever view fails; the
    // views after the failing one stay closed and the session stays open,
    // unless the failure means the session is gone: then every view closes and
    // the session is released at once.
    void failingViewEndsTheClick_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QByteArray>("faults");
        QTest::addColumn<int>("code");
        QTest::addColumn<QList<bool>>("active");
        QTest::addColumn<int>("widthRequests");
        QTest::newRow("no access to the DBA_ views")
            << "scott" << QByteArray() << 942 << allClosed << 0;
        QTest::newRow("data-file view fails at execute")
            << "system" << QByteArray("execute:v$datafile=942") << 942 << QList<bool>{true, false, false, false} << 0;
        QTest::newRow("session lost mid-fetch")
            << "system" << QByteArray("fetch:v$session=3113@1") << 3113 << allClosed << 1;
    }
    void failingViewEndsTheClick()
    {
        QFETCH(QString, user);
        QFETCH(QByteArray, faults);
        QFETCH(int, code);
        QFETCH(QList<bool>, active);
        QFETCH(int, widthRequests);
        QCOMPARE(standinConfigure(faults.constData()), 0);
        panel.user = user;
        panel.password = user == "scott" ? "tiger" : "manager";
        QSignalSpy widths(&view(*monitor, dataFiles), &MonitoringView::firstColumnWidthRequested);

        const QString failure = click(*monitor, panel);

        const bool lost = code == 3113;
        QCOMPARE(failure.section(u'|', 0, 0).toInt(), code);
        QCOMPARE(panel.caption, lost ? connectCaption : disconnectCaption);
        QCOMPARE(monitor->conexionBD().isConnected(), !lost);
        QCOMPARE(activeViews(*monitor), active);
        QCOMPARE(widths.size(), widthRequests);
        QCOMPARE(standinCounts().logon, 1);
        if (lost) {
            // Nothing was left to close: the next click connects, no second error.
            QTRY_COMPARE(standinCounts().liveSessions, 0); // released on the worker
            QCOMPARE(standinConfigure(""), 0);
            QCOMPARE(click(*monitor, panel), QString());
            QCOMPARE(panel.caption, disconnectCaption);
        }

        // The next click closes.
        QCOMPARE(click(*monitor, panel), QString());
        QCOMPARE(panel.caption, connectCaption);
        QVERIFY(!monitor->conexionBD().isConnected());
        QCOMPARE(activeViews(*monitor), allClosed);
    }

    // A close that fails is shown once and still leaves the connection closed
    // with nothing held, so the next click connects again.
    void failingCloseLeavesTheConnectionClosed_data()
    {
        QTest::addColumn<QByteArray>("faults");
        QTest::addColumn<int>("code");
        QTest::newRow("session end") << QByteArray("sessionEnd=3114") << 3114;
        QTest::newRow("detach") << QByteArray("detach=3114") << 3114;
    }
    void failingCloseLeavesTheConnectionClosed()
    {
        QFETCH(QByteArray, faults);
        QFETCH(int, code);
        QCOMPARE(click(*monitor, panel), QString());
        QCOMPARE(standinConfigure(faults.constData()), 0);

        const QString failure = click(*monitor, panel);

        QCOMPARE(failure.section(u'|', 0, 0).toInt(), code);
        QCOMPARE(panel.caption, connectCaption);
        QVERIFY(!monitor->conexionBD().isConnected());
        QCOMPARE(activeViews(*monitor), allClosed);
        QCOMPARE(standinCounts().liveStatements, 0);
        // A connection whose detach failed stays for good, on purpose.
        standinKeepBaseline();

        QCOMPARE(standinConfigure(""), 0);
        QCOMPARE(click(*monitor, panel), QString());
        QCOMPARE(panel.caption, disconnectCaption);
        QCOMPARE(activeViews(*monitor), allOpen);
    }

    // The monitor goes at once even when the logoff is slow: the worker ends
    // the session, on its own after the monitor's half-second wait.
    void destroyingTheMonitorEndsTheSession_data()
    {
        QTest::addColumn<QByteArray>("faults");
        QTest::newRow("quick logoff") << QByteArray();
        QTest::newRow("slow logoff") << QByteArray("sessionEndDelayMs=2000");
    }
    void destroyingTheMonitorEndsTheSession()
    {
        QFETCH(QByteArray, faults);
        QCOMPARE(click(*monitor, panel), QString());
        QCOMPARE(standinCounts().liveSessions, 1);
        QCOMPARE(standinConfigure(faults.constData()), 0);
        QElapsedTimer timer;
        timer.start();
        monitor.reset();
        QVERIFY2(timer.elapsed() < 1000, QByteArray::number(timer.elapsed()).constData());
        QTRY_COMPARE_WITH_TIMEOUT(standinCounts().liveHandles, 0, 10000);
        const StandinCounters c = standinCounts();
        QCOMPARE(c.sessionEnd, 1);
        QCOMPARE(c.detach, 1);
        QCOMPARE(c.liveSessions, 0);
    }

    // The click returns at once and the event loop turns while the attach
    // sleeps; a second click cancels: caption "C&onectar" at once, nothing
    // reported, and the worker closes what the late logon opens.
    void cancelDuringSlowAttach()
    {
        QCOMPARE(standinConfigure("attachDelayMs=1500"), 0);
        bConectarClick(*monitor, panel);
        QVERIFY(monitor->isBusy());
        int ticks = 0;
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, this, [&ticks] { ++ticks; });
        ticker.start(10);
        QTest::qWait(200);
        QVERIFY2(ticks >= 5, QByteArray::number(ticks).constData());

        bConectarClick(*monitor, panel);
        QVERIFY(!monitor->isBusy());
        QCOMPARE(panel.caption, connectCaption);
        QVERIFY(!monitor->conexionBD().isConnected());
        QTRY_COMPARE_WITH_TIMEOUT(standinCounts().logon, 1, 10000);
        QTRY_COMPARE(standinCounts().liveSessions, 0);
        QCOMPARE(activeViews(*monitor), allClosed);
        QCOMPARE(panel.failures, QStringList());
        QCOMPARE(panel.caption, connectCaption);
    }

    // A cancel while a view's fetch runs interrupts it with the break call:
    // the connect ends closed, with nothing reported and nothing left.
    void cancelDuringSlowFetch()
    {
        QCOMPARE(standinConfigure("fetchDelayMs:v$session=60000"), 0);
        bConectarClick(*monitor, panel);
        QTRY_VERIFY_WITH_TIMEOUT(standinCounts().fetch > 0 && standinCounts().execute >= 3, 10000);
        bConectarClick(*monitor, panel);
        QCOMPARE(panel.caption, connectCaption);
        QVERIFY(!monitor->conexionBD().isConnected());
        QCOMPARE(activeViews(*monitor), allClosed);
        QTRY_COMPARE(standinCounts().liveSessions, 0);
        QCOMPARE(standinCounts().breaks, 1);
        QCOMPARE(panel.failures, QStringList());
    }

    // A refresh runs the four statements again on the open session: no
    // logon, four executes, the new rows in place.
    void refreshShowsNewData()
    {
        QCOMPARE(click(*monitor, panel), QString());
        QCOMPARE(view(*monitor, sessionsByUser).query().rowCount(), 20);
        standinReset();
        QCOMPARE(standinConfigure("sessions=30"), 0);
        // Said while the round trip still runs: the report, which may open a
        // box, comes last.
        QList<bool> busyWhenRefreshed;
        connect(monitor.get(), &DatabaseMonitor::viewsRefreshed, this,
                [&] { busyWhenRefreshed.append(monitor->isBusy()); });
        QSignalSpy widths(&view(*monitor, dataFiles), &MonitoringView::firstColumnWidthRequested);

        refreshClick(*monitor, panel);
        QVERIFY(monitor->isBusy());
        QTRY_VERIFY(!monitor->isBusy());
        QCOMPARE(view(*monitor, sessionsByUser).query().rowCount(), 30);
        const StandinCounters c = standinCounts();
        QCOMPARE(c.attach, 0);
        QCOMPARE(c.logon, 0);
        QCOMPARE(c.execute, 4);
        QCOMPARE(busyWhenRefreshed, QList<bool>{true});
        QCOMPARE(widths.size(), 1);
        QCOMPARE(panel.caption, disconnectCaption);
        QCOMPARE(panel.failures, QStringList());
        QCOMPARE(panel.remembered.size(), 1); // by the connect alone
    }

    // Cancelled means not started: a connect cancelled before the worker
    // reached it never attaches. Three cancels, each while the attach before
    // it still sleeps, then a connect: the attach already under way when the
    // first cancel came, and the last one.
    void cancelledConnectsNeverStart()
    {
        QCOMPARE(standinConfigure("attachDelayMs=3000"), 0);
        for (int cancel = 0; cancel < 3; ++cancel) {
            bConectarClick(*monitor, panel);
            QVERIFY(monitor->isBusy());
            QTRY_COMPARE(standinCounts().attach, 1L);
            bConectarClick(*monitor, panel);
            QVERIFY(!monitor->isBusy());
        }
        QCOMPARE(click(*monitor, panel), QString());
        QCOMPARE(panel.caption, disconnectCaption);
        QCOMPARE(activeViews(*monitor), allOpen);
        QCOMPARE(standinCounts().attach, 2L);
        QCOMPARE(standinCounts().logon, 2L);
        QCOMPARE(standinCounts().liveSessions, 1L);
        QCOMPARE(panel.failures, QStringList());
        QCOMPARE(panel.remembered.size(), 1);
    }

    // A cancel that comes after the worker finished the connect, before its
    // result arrived: the session it opened is closed on the worker, unless
    // a new connect already runs, which closes it first and keeps its own.
    void cancelAfterTheWorkerFinished_data()
    {
        QTest::addColumn<bool>("reconnect");
        QTest::newRow("then idle") << false;
        QTest::newRow("then a new connect") << true;
    }
    void cancelAfterTheWorkerFinished()
    {
        QFETCH(bool, reconnect);
        bConectarClick(*monitor, panel);
        // No event is handled meanwhile: the result waits in the queue.
        QDeadlineTimer deadline(10000);
        while (standinCounts().fetch == 0 || standinCounts().execute < 4) {
            QVERIFY(!deadline.hasExpired());
            QThread::msleep(5);
        }
        QThread::msleep(100);
        bConectarClick(*monitor, panel);
        QCOMPARE(panel.caption, connectCaption);
        if (reconnect)
            bConectarClick(*monitor, panel);

        QTRY_VERIFY(!monitor->isBusy());
        QTest::qWait(100);
        QCOMPARE(monitor->conexionBD().isConnected(), reconnect);
        QCOMPARE(activeViews(*monitor), reconnect ? allOpen : allClosed);
        QCOMPARE(standinCounts().logon, reconnect ? 2L : 1L);
        QTRY_COMPARE(standinCounts().liveSessions, reconnect ? 1L : 0L);
        QCOMPARE(panel.failures, QStringList());
    }

    // Connected and refreshing, the caption reads "Desc&onectar" and a click
    // does that: the refresh is broken off and the session closed, the views
    // empty, nothing reported but the caption.
    void clickDuringRefreshDisconnects()
    {
        QCOMPARE(click(*monitor, panel), QString());
        // An execute counted is an execute waiting: the break finds it.
        QCOMPARE(standinConfigure("executeDelayMs:v$session=60000"), 0);
        refreshClick(*monitor, panel);
        QTRY_VERIFY_WITH_TIMEOUT(standinCounts().execute >= 7, 10000);
        QCOMPARE(monitor->activity(), DatabaseMonitor::Activity::Refreshing);

        bConectarClick(*monitor, panel);
        QCOMPARE(monitor->activity(), DatabaseMonitor::Activity::Disconnecting);
        QVERIFY(!monitor->conexionBD().isConnected());
        QCOMPARE(activeViews(*monitor), allClosed);
        QTRY_VERIFY(!monitor->isBusy());

        QCOMPARE(panel.caption, connectCaption);
        QCOMPARE(panel.failures, QStringList());
        const StandinCounters c = standinCounts();
        QCOMPARE(c.breaks, 1L);
        QCOMPARE(c.sessionEnd, 1L);
        QCOMPARE(c.liveSessions, 0L);
        QCOMPARE(panel.remembered.size(), 1);
    }

    // A failing refresh is reported once; the views before it are fresh, the
    // failing one closed, the later ones as they were, the session open.
    void failingRefreshKeepsTheSession()
    {
        QCOMPARE(click(*monitor, panel), QString());
        QCOMPARE(standinConfigure("execute:v$datafile=942"), 0);
        refreshClick(*monitor, panel);
        QTRY_VERIFY(!monitor->isBusy());
        QCOMPARE(panel.failures.size(), 1);
        QVERIFY2(panel.failures.first().startsWith("942|"), qPrintable(panel.failures.first()));
        QCOMPARE(activeViews(*monitor), (QList<bool>{true, false, true, true}));
        QVERIFY(monitor->conexionBD().isConnected());
        QCOMPARE(panel.caption, disconnectCaption);
        QCOMPARE(standinConfigure(""), 0);
        QCOMPARE(click(*monitor, panel), QString());
    }
};

QTEST_GUILESS_MAIN(tst_ConnectionToggle)
#include "tst_connectiontoggle.moc"
