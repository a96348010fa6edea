// The session layer against the stand-in: what a failing close leaves and a
// define that fails.
#include "ClientStart.h"
#include "DpiConnection.h"
#include "DpiQuery.h"
#include "StandinFixture.h"

#include <memory>

class tst_DpiConnection : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void closeFailure_data();
    void closeFailure();
    void failedDefineHoldsNothing();
};

namespace {

const QByteArray countingSql = "select level n from dual connect by level <= 10000\r\n";

std::shared_ptr<DpiConnection> logOnAsSystem()
{
    return logOn(LogonSettings{QStringLiteral("system"), QStringLiteral("manager"), QString(), 0});
}

} // namespace

void tst_DpiConnection::initTestCase()
{
    startClientLibrary();
}

void tst_DpiConnection::init()
{
    standinReset();
}

// Nothing misused, and nothing live but what a test kept on purpose.
void tst_DpiConnection::cleanup()
{
    VERIFY_STANDIN_RELEASED();
}

void tst_DpiConnection::closeFailure_data()
{
    QTest::addColumn<QByteArray>("fault");
    QTest::addColumn<int>("oracleCode");
    QTest::addColumn<bool>("kept");
    QTest::addColumn<bool>("byDestructor");

    for (const bool byDestructor : {false, true}) {
        const char *how = byDestructor ? "destroyed" : "closed";
        QTest::addRow("session end, link lost, %s", how) << QByteArray("sessionEnd=3113") << 3113 << false
                                                         << byDestructor;
        QTest::addRow("detach, link lost, %s", how) << QByteArray("detach=3113") << 3113 << true << byDestructor;
        QTest::addRow("detach, not connected, %s", how) << QByteArray("detach=3114") << 3114 << true
                                                        << byDestructor;
        QTest::addRow("detach broken off, %s", how) << QByteArray("detach=1013") << 1013 << true << byDestructor;
    }
}

// A failed session end leaves the session handle to the release, which
// finishes the close; a failed detach comes after the session handle was
// freed, so the connection is kept: no step runs twice, only the session
// handle went, and the client is never misused.
void tst_DpiConnection::closeFailure()
{
    QFETCH(QByteArray, fault);
    QFETCH(int, oracleCode);
    QFETCH(bool, kept);
    QFETCH(bool, byDestructor);

    std::shared_ptr<DpiConnection> session = logOnAsSystem();
    const long openHandles = standinCounts().liveHandles;
    const int keptBefore = DpiConnection::halfClosedKept();
    QCOMPARE(standinConfigure(fault.constData()), 0);
    if (!byDestructor) {
        const auto failure = failureOf([&] { session->close(); });
        QVERIFY(failure);
        QCOMPARE(failure->oracleCode(), oracleCode);
    }
    session.reset();

    const StandinCounters after = standinCounts();
    QCOMPARE(after.misuse, 0L);
    QCOMPARE(after.liveSessions, 0L);
    QCOMPARE(DpiConnection::halfClosedKept(), keptBefore + (kept ? 1 : 0));
    if (kept) {
        QCOMPARE(after.sessionEnd, 1L);
        QCOMPARE(after.detach, 1L);
        QCOMPARE(after.liveHandles, openHandles - 1);
        standinKeepBaseline(); // kept for the life of the process
    } else {
        QCOMPARE(after.liveHandles, 0L);
    }
}

// The variable of a define that fails is released with it: a variable left
// over would hold its connection, and so the connection's environment,
// after the connection's own release.
void tst_DpiConnection::failedDefineHoldsNothing()
{
    std::shared_ptr<DpiConnection> session = logOnAsSystem();
    QCOMPARE(standinConfigure("define:dual=4030"), 0);
    const auto failure = failureOf([&] { runQuery(*session, countingSql); });
    QVERIFY(failure);
    QCOMPARE(failure->oracleCode(), 4030);
    QCOMPARE(standinCounts().liveStatements, 0L);
    session->close();
    session.reset();
    QCOMPARE(standinCounts().liveHandles, 0L);
}

QTEST_GUILESS_MAIN(tst_DpiConnection)
#include "tst_dpiconnection.moc"
