// TZConnection's settings logged on by a SessionHolder against the stand-in:
// logon outcomes, what reaches the client, close failures and what is left
// allocated afterwards.
#include "BlockingCalls.h"
#include "ClientStart.h"
#include "StandinFixture.h"
#include "TZReadOnlyQuery.h"

#include <QLoggingCategory>
#include <memory>

class tst_TZConnection : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void logonOutcomes_data();
    void logonOutcomes();
    void settingsReachClientUnchanged_data();
    void settingsReachClientUnchanged();
    void passwordNeverShown();
    void closeFailure_data();
    void closeFailure();
    void destructorEndsSession_data();
    void destructorEndsSession();
    void repeatedCyclesLeakNothing();
};

void tst_TZConnection::initTestCase()
{
    startClientLibrary();
}

void tst_TZConnection::init()
{
    standinReset();
}

// A refused attach leaves its server handle for the environment to free,
// which the client counts as a leak warning: ODPI-C's way, not ours. The
// paths that succeed check that there are none.
void tst_TZConnection::cleanup()
{
    VERIFY_STANDIN_RELEASED();
}

void tst_TZConnection::logonOutcomes_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("database");
    QTest::addColumn<QByteArray>("faults");
    QTest::addColumn<int>("oracleCode"); // 0: the session opens

    QTest::newRow("default database") << "system" << "manager" << "" << QByteArray() << 0;
    QTest::newRow("named database") << "system" << "manager" << "TORVELAN" << QByteArray() << 0;
    QTest::newRow("unprivileged user") << "scott" << "tiger" << "" << QByteArray() << 0;
    QTest::newRow("expiring password is kept") << "expiring" << "expiring" << "" << QByteArray() << 0;
    QTest::newRow("wrong password") << "system" << "tiger" << "" << QByteArray() << 1017;
    QTest::newRow("locked account") << "locked" << "locked" << "" << QByteArray() << 28000;
    QTest::newRow("unknown identifier") << "system" << "manager" << "ELSEWHERE" << QByteArray() << 12154;
    QTest::newRow("attach refused") << "system" << "manager" << "" << QByteArray("attach=12541") << 12541;
    QTest::newRow("logon refused") << "system" << "manager" << "" << QByteArray("logon=1017") << 1017;
}

void tst_TZConnection::logonOutcomes()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, database);
    QFETCH(QByteArray, faults);
    QFETCH(int, oracleCode);
    QCOMPARE(standinConfigure(faults.constData()), 0);

    TZConnection connection;
    BlockingCalls calls{connection};
    setLogon(connection, user, password, database);
    const auto failure = failureOf([&] { calls.open(); });

    if (oracleCode != 0) {
        QVERIFY(failure);
        QCOMPARE(failure->oracleCode(), oracleCode);
        const QString prefix = QStringLiteral("SQL Error: ORA-%1: ").arg(oracleCode, 5, 10, QLatin1Char('0'));
        QVERIFY2(QString::fromStdString(failure->what()).startsWith(prefix), failure->what());
        QVERIFY(!connection.isConnected());
        QCOMPARE(standinCounts().liveSessions, 0L);
        return;
    }
    QVERIFY2(!failure, failure ? failure->what() : "");
    QVERIFY(connection.isConnected());
    calls.open(); // already open: no second logon
    QCOMPARE(standinCounts().logon, 1L);
    QCOMPARE(standinCounts().liveSessions, 1L);

    calls.close();
    QVERIFY(!connection.isConnected());
    const StandinCounters counters = standinCounts();
    // No transaction is open, so the client is not asked to roll back.
    QCOMPARE(counters.rollback, 0L);
    QCOMPARE(counters.sessionEnd, 1L);
    QCOMPARE(counters.detach, 1L);
    QCOMPARE(counters.liveSessions, 0L);
    QCOMPARE(counters.leakWarnings, 0L);
}

// Each odd setting goes to the client as its own byte run: the identifier
// and the user show in the trace untouched, host and port choose nothing.
void tst_TZConnection::settingsReachClientUnchanged_data()
{
    QTest::addColumn<QString>("property");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("traced");
    QTest::addColumn<int>("oracleCode");

    const QByteArray defaultAttach = "OCIServerAttach db= -> 0";
    const QString odd[] = {QStringLiteral(";"), QStringLiteral("?"), QStringLiteral("/"), QStringLiteral(":"),
                           QStringLiteral("\"'"), QStringLiteral("Señal ñandú"), QString(10240, u'x'),
                           QStringLiteral("a;b=c?d/e:f@g")};
    for (const QString &value : odd) {
        const QByteArray label = value.left(16).toUtf8();
        QTest::addRow("Database %s", label.constData())
            << "Database" << value << "OCIServerAttach db=" + value.toUtf8() + " -> " << 12154;
        QTest::addRow("User %s", label.constData())
            << "User" << value << "OCISessionBegin user=" + value.toUtf8() + " -> " << 1017;
        QTest::addRow("HostName %s", label.constData()) << "HostName" << value << defaultAttach << 0;
    }
    QTest::newRow("Port") << "Port" << "65535" << defaultAttach << 0;
}

void tst_TZConnection::settingsReachClientUnchanged()
{
    QFETCH(QString, property);
    QFETCH(QString, value);
    QFETCH(QByteArray, traced);
    QFETCH(int, oracleCode);

    TZConnection connection;
    BlockingCalls calls{connection};
    setLogon(connection, "system", "manager");
    QVERIFY(connection.setProperty(property.toLatin1().constData(), value));
    standinTrace(1);
    const auto failure = failureOf([&] { calls.open(); });
    const QByteArray trace = standinTraceText();
    standinTrace(0);

    QCOMPARE(failure ? failure->oracleCode() : 0, oracleCode);
    QVERIFY2(trace.contains(traced), trace.left(2000).constData());
    QCOMPARE(standinCounts().attach, 1L);
    calls.close();
}

// Neither a failure text, nor the layer's own log, nor the client's trace
// carries the password, whether the logon succeeds or not.
void tst_TZConnection::passwordNeverShown()
{
    static QStringList logged;
    logged.clear();
    QLoggingCategory::setFilterRules(QStringLiteral("db.*=true"));
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext &, const QString &message) { logged.append(message); });
    standinTrace(1);

    TZConnection connection;
    BlockingCalls calls{connection};
    setLogon(connection, "system", "Wr0ng;Secret");
    const auto failure = failureOf([&] { calls.open(); });
    connection.setPassword("manager");
    calls.open();
    TZReadOnlyQuery query;
    query.setConnection(&connection);
    query.appendSqlLine("select * from torvelan_types order by id");
    calls.open(query);
    calls.close();

    const QString trace = QString::fromUtf8(standinTraceText());
    standinTrace(0);
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QString());

    QVERIFY(failure);
    QCOMPARE(failure->oracleCode(), 1017);
    QVERIFY(!logged.isEmpty());
    for (const QString &secret : {QStringLiteral("Wr0ng;Secret"), QStringLiteral("manager")}) {
        QVERIFY(!QString::fromStdString(failure->what()).contains(secret));
        QVERIFY(!trace.contains(secret));
        for (const QString &line : std::as_const(logged))
            QVERIFY2(!line.contains(secret), qPrintable(line));
    }
}

// A failing close step is reported, the steps after it are still tried, and
// the session is released: nothing stays allocated, the client is never
// misused, and the connection is closed. (With no transaction open the
// client is never asked to roll back; a failing detach keeps the connection,
// which tst_dpiconnection checks.)
void tst_TZConnection::closeFailure_data()
{
    QTest::addColumn<QByteArray>("fault");
    QTest::addColumn<int>("oracleCode");

    QTest::newRow("session end") << QByteArray("sessionEnd=3114") << 3114;
}

void tst_TZConnection::closeFailure()
{
    QFETCH(QByteArray, fault);
    QFETCH(int, oracleCode);

    TZConnection connection;
    BlockingCalls calls{connection};
    setLogon(connection, "system", "manager");
    calls.open();
    QCOMPARE(standinConfigure(fault.constData()), 0);
    const auto failure = failureOf([&] { calls.close(); });
    QVERIFY(failure);
    QCOMPARE(failure->oracleCode(), oracleCode);
    QVERIFY(!connection.isConnected());

    const StandinCounters counters = standinCounts();
    QVERIFY(counters.sessionEnd >= 1);
    QVERIFY(counters.detach >= 1);
    QCOMPARE(counters.liveHandles, 0L);
    QCOMPARE(counters.liveSessions, 0L);
    QCOMPARE(counters.misuse, 0L);
    // What the server could no longer end was abandoned; the next open works.
    standinReset();
    connection.setPassword("manager");
    calls.open();
    calls.close();
}

void tst_TZConnection::destructorEndsSession_data()
{
    QTest::addColumn<QByteArray>("fault");
    QTest::newRow("clean close") << QByteArray();
    QTest::newRow("failing session end") << QByteArray("sessionEnd=3114");
}

void tst_TZConnection::destructorEndsSession()
{
    QFETCH(QByteArray, fault);
    TZConnection connection;
    setLogon(connection, "system", "manager");
    auto session = std::make_unique<SessionHolder>();
    session->open(connection.takeLogonSettings());
    QCOMPARE(standinConfigure(fault.constData()), 0);
    session.reset();
    const StandinCounters counters = standinCounts();
    QVERIFY(counters.sessionEnd >= 1);
    QVERIFY(counters.detach >= 1);
    QCOMPARE(counters.liveSessions, 0L);
    QCOMPARE(counters.liveHandles, 0L);
    QCOMPARE(counters.misuse, 0L);
    standinReset();
}

void tst_TZConnection::repeatedCyclesLeakNothing()
{
    TZConnection connection;
    BlockingCalls calls{connection};
    setLogon(connection, "system", "manager", "TORVELAN");
    for (int cycle = 0; cycle < 1000; ++cycle) {
        connection.setPassword("manager"); // each logon is given it anew
        calls.open();
        calls.close();
    }
    const StandinCounters counters = standinCounts();
    QCOMPARE(counters.logon, 1000L);
    QCOMPARE(counters.detach, 1000L);
    QCOMPARE(counters.liveSessions, 0L);
    QCOMPARE(counters.leakWarnings, 0L);
}

QTEST_GUILESS_MAIN(tst_TZConnection)
#include "tst_tzconnection.moc"
