// The session layer against the stand-in: what a failing close leaves, a
// define that fails, and the words a failure is shown in.
#include "ClientStart.h"
#include "library/DpiConnection.h"
#include "library/DpiError.h"
#include "library/DpiQuery.h"
#include "StandinFixture.h"

#include <dpi.h>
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
    void lostSessionInOraclesWords();
    void wrappedErrorsShowTheOracleText_data();
    void wrappedErrorsShowTheOracleText();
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
    const auto failure = failureOf([&] { session->run(countingSql, {}); });
    QVERIFY(failure);
    QCOMPARE(failure->oracleCode(), 4030);
    QCOMPARE(standinCounts().liveStatements, 0L);
    session->close();
    session.reset();
    QCOMPARE(standinCounts().liveHandles, 0L);
}

// ODPI-C reports the lost link as DPI-1080; the user reads Oracle's words,
// and the failure still tells that the session is gone.
void tst_DpiConnection::lostSessionInOraclesWords()
{
    std::shared_ptr<DpiConnection> session = logOnAsSystem();
    QCOMPARE(standinConfigure("fetch:dual=3113@150"), 0);
    const auto failure = failureOf([&] { session->run(countingSql, {}); });
    QVERIFY(failure);
    QCOMPARE(failure->message(), std::string("SQL Error: ORA-03113: end-of-file on communication channel"));
    QCOMPARE(failure->oracleCode(), 3113);
    QVERIFY(failure->sessionLost());
    session.reset();
}

void tst_DpiConnection::wrappedErrorsShowTheOracleText_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QByteArray>("shown");
    QTest::addColumn<int>("oracleCode");
    QTest::addColumn<bool>("sessionLost");

    QTest::newRow("link lost") << 0 << QByteArray("DPI-1080: connection was closed by ORA-3113")
                               << QByteArray("ORA-03113: end-of-file on communication channel") << 3113 << true;
    QTest::newRow("lost contact") << 0 << QByteArray("DPI-1080: connection was closed by ORA-12547")
                                  << QByteArray("ORA-12547: TNS:lost contact") << 12547 << true;
    QTest::newRow("call timeout") << 0 << QByteArray("DPI-1067: call timeout of 50 ms exceeded with ORA-3156")
                                  << QByteArray("ORA-03156: OCI call timed out") << 3156 << false;
    // A message that takes arguments has no fixed text to show.
    QTest::newRow("no text of its own")
        << 0 << QByteArray("DPI-1080: connection was closed by ORA-28511")
        << QByteArray("DPI-1080: connection was closed by ORA-28511") << 28511 << true;
    QTest::newRow("not connected") << 0 << QByteArray("DPI-1010: not connected")
                                   << QByteArray("DPI-1010: not connected") << 0 << true;
    QTest::newRow("ORA error") << 942 << QByteArray("ORA-00942: table or view does not exist")
                               << QByteArray("ORA-00942: table or view does not exist") << 942 << false;
}

void tst_DpiConnection::wrappedErrorsShowTheOracleText()
{
    QFETCH(int, code);
    QFETCH(QByteArray, message);
    QFETCH(QByteArray, shown);
    QFETCH(int, oracleCode);
    QFETCH(bool, sessionLost);

    dpiErrorInfo error{};
    error.code = code;
    error.message = message.constData();
    error.messageLength = uint32_t(message.size());
    const Failure failure = failureFrom(error);
    QCOMPARE(QByteArray::fromStdString(failure.message()), "SQL Error: " + shown);
    QCOMPARE(failure.oracleCode(), oracleCode);
    QCOMPARE(failure.sessionLost(), sessionLost);
}

QTEST_GUILESS_MAIN(tst_DpiConnection)
#include "tst_dpiconnection.moc"
