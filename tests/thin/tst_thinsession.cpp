// The thin session against the protocol stand-in server: logon with both
// verifiers and the logon failures, the four views equal to the
// client-library path's cell for cell, and every fault ending cleanly, with
// the session usable where the client library keeps it so.
#include "ClientStart.h"
#include "Failure.h"
#include "MonitoringStatements.h"
#include "db/StandinFixture.h"
#include "TZReadOnlyQuery.h"
#include "ThinServer.h"
#include "thin/ThinTexts.h"
#include "SessionHolder.h"

#include <QElapsedTimer>
#include <QTest>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

class tst_ThinSession : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void logon_data();
    void logon();
    void viewsMatchTheClientLibrary();
    void viewsUnderServerVariations_data();
    void viewsUnderServerVariations();
    void slowCallEnds_data();
    void slowCallEnds();
    void cancelUpAtTheCallsStartBreaksIt();
    void breakAfterTheAnswerLeavesTheSessionInStep();
    void columnOfAnUnknownTypeFailsTheView();
    void serverErrorKeepsTheSession();
    void lostLinkMidFetch();
    void connectFailures_data();
    void connectFailures();
    void listenerDetours_data();
    void listenerDetours();
};

namespace {

const QStringList *const views[] = {&MonitoringStatements::tablespaces, &MonitoringStatements::dataFiles,
                                    &MonitoringStatements::sessionsByProgram, &MonitoringStatements::sessionsByUser};

QByteArray statementOf(const QStringList &lines)
{
    return TZReadOnlyQuery::statementText(lines).toUtf8();
}

LogonSettings thinLogon(const QString &database, const QString &user = QStringLiteral("system"),
                        const QString &password = QStringLiteral("manager"), unsigned callTimeout = 0)
{
    LogonSettings settings;
    settings.user = user;
    settings.password = password;
    settings.database = database;
    settings.callTimeout = callTimeout;
    settings.path = ClientPath::Thin;
    return settings;
}

// Same fields, same cells, byte for byte; a failure is the caller's test's.
void compareResults(const QueryResult &actual, const QueryResult &expected)
{
    QCOMPARE(actual.fields.size(), expected.fields.size());
    for (qsizetype field = 0; field < expected.fields.size(); ++field) {
        QCOMPARE(actual.fields[field].name, expected.fields[field].name);
        QCOMPARE(actual.fields[field].type, expected.fields[field].type);
        QCOMPARE(actual.fields[field].kind, expected.fields[field].kind);
    }
    QCOMPARE(actual.rowCount(), expected.rowCount());
    QVERIFY(actual.rowCount() > 0);
    for (std::size_t column = 0; column < expected.columns.size(); ++column) {
        for (qsizetype row = 0; row < expected.rowCount(); ++row) {
            QCOMPARE(actual.columns[column].isNull(std::size_t(row)), expected.columns[column].isNull(std::size_t(row)));
            QCOMPARE(actual.columns[column].bytes(std::size_t(row)), expected.columns[column].bytes(std::size_t(row)));
        }
    }
}

// Breaks the running call from another thread once the server logged `event`.
class Breaker
{
public:
    Breaker(const ThinServer &server, const SessionHolder &session, const QString &event)
        : m_thread([&server, &session, event] {
              QElapsedTimer waited;
              waited.start();
              while (server.count(event) == 0 && waited.elapsed() < 10000)
                  std::this_thread::sleep_for(std::chrono::milliseconds(5));
              session.breakTarget()->breakExecution();
          })
    {
    }
    ~Breaker() { m_thread.join(); }

private:
    std::thread m_thread;
};

// A loopback port nothing listens on: one the system just handed out and
// took back.
quint16 closedPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr *>(&address), size);
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &size);
    ::close(fd);
    return ntohs(address.sin_port);
}

} // namespace

void tst_ThinSession::initTestCase()
{
    startClientLibrary();
}

void tst_ThinSession::logon_data()
{
    QTest::addColumn<QString>("faults");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("oracleCode"); // 0: logged on
    QTest::addColumn<QString>("text");   // the failure's text, or the logon warning

    QTest::newRow("12c verifier") << "" << "system" << "manager" << 0 << "";
    QTest::newRow("11g verifier") << "verifier=11g" << "system" << "manager" << 0 << "";
    QTest::newRow("wrong password") << "" << "system" << "nope" << 1017
                                    << "SQL Error: ORA-01017: invalid username/password; logon denied";
    QTest::newRow("11g, wrong password") << "verifier=11g" << "system" << "nope" << 1017
                                         << "SQL Error: ORA-01017: invalid username/password; logon denied";
    QTest::newRow("expiring password") << "" << "expiring" << "expiring" << 0
                                       << "ORA-28002: the password will expire within 7 days";
}

void tst_ThinSession::logon()
{
    QFETCH(QString, faults);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(int, oracleCode);
    QFETCH(QString, text);

    const ThinServer server(faults);
    QVERIFY(server.port());
    SessionHolder session;
    const auto failure = failureOf([&] { session.open(thinLogon(server.easyConnect(), user, password)); });
    if (oracleCode) {
        QVERIFY(failure);
        QCOMPARE(failure->oracleCode(), oracleCode);
        QCOMPARE(QString::fromStdString(failure->message()), text);
        QVERIFY(!failure->sessionLost());
        QVERIFY(!session.isOpen());
        QVERIFY(server.waitFor(QStringLiteral("disconnect")));
        return;
    }
    QVERIFY2(!failure, failure ? failure->what() : "");
    QCOMPARE(session.logonWarning(), text);
    QCOMPARE(session.run(statementOf(MonitoringStatements::dataFiles)).rowCount(), 7);
    session.close();
    QVERIFY(server.waitFor(QStringLiteral("logoff")));
    QVERIFY(server.waitFor(QStringLiteral("disconnect")));
}

// Same fields, same cells, byte for byte, as the stand-in client library
// gives for the same sample database.
void tst_ThinSession::viewsMatchTheClientLibrary()
{
    const ThinServer server;
    SessionHolder thin;
    thin.open(thinLogon(server.easyConnect()));
    SessionHolder library;
    LogonSettings librarySettings = thinLogon(QString());
    librarySettings.path = ClientPath::Library;
    library.open(librarySettings);

    for (const QStringList *view : views) {
        const QByteArray statement = statementOf(*view);
        const QueryResult expected = library.run(statement);
        const QueryResult actual = thin.run(statement);
        compareResults(actual, expected);
        if (QTest::currentTestFailed())
            return;
    }
    thin.close();
    library.close();
    VERIFY_STANDIN_RELEASED();
    QVERIFY(server.waitFor(QStringLiteral("logoff")));
    const QStringList events = server.events();
    QVERIFY2(!events.join(QLatin1Char('\n')).contains(QLatin1String("violation")), qPrintable(events.join(QLatin1Char('\n'))));
}

// Real servers vary their answers (bit vectors, long values in chunks, small
// packets, piggybacks, status messages, CONTROL packets, older ACCEPT and
// field versions, 23ai's layouts and end-of-request message, other character
// sets): the four views read under each equal, cell for cell, those read
// from the plain stand-in server, over made-up sessions enough for fetches
// after the execute. Over 30000 of them, hundreds of fetch answers start
// with a bit vector. `negotiated` is what the server logs of the field
// version our client chose (the lower of the server's and its own 23.4).
void tst_ThinSession::viewsUnderServerVariations_data()
{
    QTest::addColumn<QString>("faults");
    QTest::addColumn<int>("sessionCount");
    QTest::addColumn<QString>("negotiated");

    const QString defaultVersion = QStringLiteral("field version 8");
    QTest::newRow("bit vectors") << "bitVectors=1" << 30000 << defaultVersion;
    QTest::newRow("bit vectors in row headers") << "bitVectors=header" << 30000 << defaultVersion;
    QTest::newRow("long values in chunks, SDU 2048") << "longValues=chunked;sdu=2048" << 1000 << defaultVersion;
    QTest::newRow("bit vectors, SDU 2048") << "bitVectors=1;sdu=2048" << 1000 << defaultVersion;
    QTest::newRow("piggybacks and status messages") << "piggybacks=1;status=1" << 1000 << defaultVersion;
    QTest::newRow("CONTROL packets between calls") << "control=1" << 1000 << defaultVersion;
    QTest::newRow("ACCEPT 315, field version 12.1") << "acceptVersion=315;fieldVersion=7" << 1000 << "field version 7";
    QTest::newRow("ACCEPT 318") << "acceptVersion=318" << 1000 << defaultVersion;
    QTest::newRow("field version 11.2") << "fieldVersion=6" << 1000 << "field version 6";
    QTest::newRow("field version 19c") << "fieldVersion=13" << 1000 << "field version 13";
    QTest::newRow("field version 21c") << "fieldVersion=16" << 1000 << "field version 16";
    // 23ai: our client takes field version 24 and, from the ACCEPT of 319,
    // the end-of-request message after every answer; at 318 it gets none.
    QTest::newRow("23ai server") << "fieldVersion=24" << 1000 << "field version 24, end of request";
    QTest::newRow("23ai server, ACCEPT 318") << "acceptVersion=318;fieldVersion=24" << 1000 << "field version 24";
    // Answers cut into packets: only the last says the answer ends there.
    QTest::newRow("23ai server, SDU 2048, bit vectors, piggybacks, status messages")
        << "fieldVersion=24;sdu=2048;bitVectors=1;piggybacks=1;status=1" << 1000 << "field version 24, end of request";
    QTest::newRow("WE8MSWIN1252 database, UTF8 national") << "charset=WE8MSWIN1252;ncharset=UTF8" << 1000
                                                         << defaultVersion;
    // What an 11.2 server answers: its ACCEPT version, 2-byte lengths, its
    // field version and the 11g verifier; the real thin clients refuse it.
    QTest::newRow("11.2 server") << "acceptVersion=314;fieldVersion=6;verifier=11g" << 1000 << "field version 6";
}

void tst_ThinSession::viewsUnderServerVariations()
{
    QFETCH(QString, faults);
    QFETCH(int, sessionCount);
    QFETCH(QString, negotiated);

    const QString sessions = QStringLiteral("sessions=%1").arg(sessionCount);
    const ThinServer plainServer(sessions);
    const ThinServer server(sessions + QLatin1Char(';') + faults);
    QVERIFY(server.port());
    SessionHolder plain;
    plain.open(thinLogon(plainServer.easyConnect()));
    SessionHolder varied;
    varied.open(thinLogon(server.easyConnect()));
    for (const QStringList *view : views) {
        const QByteArray statement = statementOf(*view);
        const QueryResult expected = plain.run(statement);
        const QueryResult actual = varied.run(statement);
        compareResults(actual, expected);
        if (QTest::currentTestFailed())
            return;
    }
    varied.close();
    plain.close();
    QVERIFY(server.waitFor(QStringLiteral("logoff")));
    QCOMPARE(server.events().filter(QStringLiteral("violation")), QStringList());
    QCOMPARE(server.events().filter(QStringLiteral("field version")), QStringList{negotiated});
}

// A slow fetch ends early, by a break from another thread (ORA-01013) or by
// the call timeout (ORA-03156); either way the session stays open and runs
// the next statement.
void tst_ThinSession::slowCallEnds_data()
{
    QTest::addColumn<QString>("faults");
    QTest::addColumn<QString>("breakAt"); // the server's event after which another thread breaks; empty: none
    QTest::addColumn<unsigned>("callTimeout");
    QTest::addColumn<int>("oracleCode");
    QTest::addColumn<QString>("text");

    const QString slowFetch = QStringLiteral("sessions=1000;fetchDelayMs:v$session=60000");
    const QString cancelled = QStringLiteral("SQL Error: ORA-01013: user requested cancel of current operation");
    QTest::newRow("break in a fetch") << slowFetch << "fetch" << 0u << 1013 << cancelled;
    QTest::newRow("break in the execute") << "executeDelayMs:v$session=60000"
                                          << "execute " + MonitoringStatements::sessionsByUser.first() << 0u << 1013
                                          << cancelled;
    // The server breaks the fetch itself, with one reset or several.
    const QString serverBreak = QStringLiteral("sessions=1000;serverBreak:v$session=1013@150");
    QTest::newRow("server's break mid-fetch") << serverBreak << "" << 0u << 1013 << cancelled;
    QTest::newRow("server's break, resets repeated") << serverBreak + ";breakResets=3" << "" << 0u << 1013 << cancelled;
    QTest::newRow("call timeout") << slowFetch << "" << 200u << 3156 << "SQL Error: " + ThinTexts::callTimedOut(200);
}

void tst_ThinSession::slowCallEnds()
{
    QFETCH(QString, faults);
    QFETCH(QString, breakAt);
    QFETCH(unsigned, callTimeout);
    QFETCH(int, oracleCode);
    QFETCH(QString, text);

    const ThinServer server(faults);
    SessionHolder session;
    session.open(thinLogon(server.easyConnect(), QStringLiteral("system"), QStringLiteral("manager"), callTimeout));
    QElapsedTimer timer;
    timer.start();
    std::optional<Failure> failure;
    {
        std::optional<Breaker> breaker;
        if (!breakAt.isEmpty())
            breaker.emplace(server, session, breakAt);
        failure = failureOf([&] { session.run(statementOf(MonitoringStatements::sessionsByUser)); });
    }
    QVERIFY(failure);
    QCOMPARE(failure->oracleCode(), oracleCode);
    QCOMPARE(QString::fromStdString(failure->message()), text);
    QVERIFY(!failure->sessionLost());
    QVERIFY(timer.elapsed() < 30000);
    QVERIFY(server.count(QStringLiteral("break")) >= 1);

    QCOMPARE(session.run(statementOf(MonitoringStatements::dataFiles)).rowCount(), 7);
    session.close();
    QVERIFY(server.waitFor(QStringLiteral("logoff")));
}

// A statement the server fails is shown as the server words it and leaves
// the session as it was.
// A cancel whose flag is up as a call starts (it came after the caller's own
// check) breaks that call once its request is out: the run does not wait
// out the server's slow answer, and the session goes on.
void tst_ThinSession::cancelUpAtTheCallsStartBreaksIt()
{
    const ThinServer server(QStringLiteral("executeDelayMs:v$session=60000"));
    SessionHolder session;
    session.open(thinLogon(server.easyConnect()));
    QElapsedTimer timer;
    timer.start();
    const auto failure =
        failureOf([&] { session.run(statementOf(MonitoringStatements::sessionsByUser), [] { return true; }); });
    QVERIFY(failure);
    QCOMPARE(failure->oracleCode(), 1013);
    QVERIFY(timer.elapsed() < 30000);
    QCOMPARE(session.run(statementOf(MonitoringStatements::dataFiles)).rowCount(), 7);
    session.close();
}

// With no delay the server answers the statement whole before it reads the
// break sent right behind it, then takes the break between calls (markers,
// then its answer, ORA-01013). The session reads all of that before the
// call returns: the next statements get their own answers, at once.
void tst_ThinSession::breakAfterTheAnswerLeavesTheSessionInStep()
{
    const ThinServer server;
    SessionHolder session;
    session.open(thinLogon(server.easyConnect(), QStringLiteral("system"), QStringLiteral("manager"), 20000));
    const auto failure = failureOf([&] { session.run(statementOf(MonitoringStatements::dataFiles), [] { return true; }); });
    QVERIFY(failure);
    QCOMPARE(failure->oracleCode(), 1013);
    QVERIFY(server.waitFor(QStringLiteral("break")));
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(session.run(statementOf(MonitoringStatements::tablespaces)).rowCount(), 7);
    QCOMPARE(session.run(statementOf(MonitoringStatements::dataFiles)).rowCount(), 7);
    QVERIFY(timer.elapsed() < 2000);
    session.close();
    QVERIFY(server.waitFor(QStringLiteral("logoff")));
}

// The describe names a type the session cannot read (112, CLOB): the view
// fails naming the column and the type, the rows behind it are broken off
// (break, reset, the server's ORA-01013), and the session goes on.
void tst_ThinSession::columnOfAnUnknownTypeFailsTheView()
{
    const ThinServer server(QStringLiteral("describeType:v$datafile=112"));
    SessionHolder session;
    session.open(thinLogon(server.easyConnect(), QStringLiteral("system"), QStringLiteral("manager"), 20000));
    const auto failure = failureOf([&] { session.run(statementOf(MonitoringStatements::dataFiles)); });
    QVERIFY(failure);
    const QString message = QString::fromStdString(failure->message());
    QVERIFY2(message.contains(QStringLiteral("«NOMBRE»")) && message.contains(QStringLiteral("112")), qPrintable(message));
    QVERIFY(!failure->sessionLost());
    QVERIFY(server.waitFor(QStringLiteral("break")));
    QCOMPARE(session.run(statementOf(MonitoringStatements::tablespaces)).rowCount(), 7);
    session.close();
    QVERIFY(server.waitFor(QStringLiteral("logoff")));
}

void tst_ThinSession::serverErrorKeepsTheSession()
{
    const ThinServer server(QStringLiteral("execute:v$datafile=1555"));
    SessionHolder session;
    session.open(thinLogon(server.easyConnect()));
    const auto failure = failureOf([&] { session.run(statementOf(MonitoringStatements::dataFiles)); });
    QVERIFY(failure);
    QCOMPARE(failure->oracleCode(), 1555);
    QVERIFY(QString::fromStdString(failure->message()).startsWith(QLatin1String("SQL Error: ORA-01555: ")));
    QVERIFY(!failure->sessionLost());
    QVERIFY(session.run(statementOf(MonitoringStatements::sessionsByUser)).rowCount() > 0);
    session.close();
    QVERIFY(server.waitFor(QStringLiteral("logoff")));
}

// The server drops the link in the middle of the rows: the session is lost,
// with the client library's words for it, and closing it waits on nothing.
void tst_ThinSession::lostLinkMidFetch()
{
    const ThinServer server(QStringLiteral("sessions=1000;drop:v$session=150"));
    SessionHolder session;
    session.open(thinLogon(server.easyConnect()));
    const auto failure = failureOf([&] { session.run(statementOf(MonitoringStatements::sessionsByUser)); });
    QVERIFY(failure);
    QCOMPARE(failure->oracleCode(), 3113);
    QCOMPARE(QString::fromStdString(failure->message()), "SQL Error: ORA-03113: end-of-file on communication channel");
    QVERIFY(failure->sessionLost());
    QElapsedTimer timer;
    timer.start();
    session.close();
    QVERIFY(timer.elapsed() < 500);
    QVERIFY(!session.isOpen());
}

void tst_ThinSession::connectFailures_data()
{
    QTest::addColumn<QString>("faults");
    QTest::addColumn<unsigned>("callTimeout");
    QTest::addColumn<int>("oracleCode");
    QTest::addColumn<QString>("textPart");

    QTest::newRow("refused") << "refuse=12519" << 0u << 12519 << "(ERR=12519)";
    QTest::newRow("encryption demanded") << "encryption=required" << 0u << 12660 << "biblioteca cliente de Oracle";
    QTest::newRow("slow accept") << "acceptDelayMs=5000" << 300u << 12170 << "no respondió a tiempo";
    QTest::newRow("no listener") << "" << 0u << 12541 << "no hay ningún listener";
}

void tst_ThinSession::connectFailures()
{
    QFETCH(QString, faults);
    QFETCH(unsigned, callTimeout);
    QFETCH(int, oracleCode);
    QFETCH(QString, textPart);

    std::optional<ThinServer> server;
    QString database;
    if (oracleCode == 12541) {
        database = QStringLiteral("127.0.0.1:%1/TORVELAN").arg(closedPort());
    } else {
        server.emplace(faults);
        QVERIFY(server->port());
        database = server->easyConnect();
    }
    SessionHolder session;
    QElapsedTimer timer;
    timer.start();
    const auto failure = failureOf([&] {
        session.open(thinLogon(database, QStringLiteral("system"), QStringLiteral("manager"), callTimeout));
    });
    QVERIFY(failure);
    QCOMPARE(failure->oracleCode(), oracleCode);
    QVERIFY2(QString::fromStdString(failure->message()).contains(textPart), failure->what());
    QVERIFY(!session.isOpen());
    QVERIFY(timer.elapsed() < 3000);
}

// A listener that sends the client elsewhere, or asks for the CONNECT again,
// still ends in a session.
void tst_ThinSession::listenerDetours_data()
{
    QTest::addColumn<QString>("faults");
    QTest::addColumn<QString>("event");

    QTest::newRow("redirect") << "redirect=1" << "redirect";
    QTest::newRow("resend") << "resend=1" << "resend";
}

void tst_ThinSession::listenerDetours()
{
    QFETCH(QString, faults);
    QFETCH(QString, event);

    const ThinServer server(faults);
    SessionHolder session;
    session.open(thinLogon(server.easyConnect()));
    QCOMPARE(session.run(statementOf(MonitoringStatements::dataFiles)).rowCount(), 7);
    session.close();
    QVERIFY(server.waitFor(event));
    QVERIFY(server.waitFor(QStringLiteral("logoff")));
}

QTEST_GUILESS_MAIN(tst_ThinSession)
#include "tst_thinsession.moc"
