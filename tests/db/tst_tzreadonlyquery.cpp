// TZReadOnlyQuery with its statements run by a SessionHolder against the
// stand-in's sample data: the bytes sent, the described fields, every value as
// text, array fetching, closing with the connection, what a failed run leaves
// behind, a slow call ended from outside, and a cancel that comes between two
// calls.
#include "BlockingCalls.h"
#include "ClientStart.h"
#include "StandinFixture.h"
#include "TZReadOnlyQuery.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <chrono>
#include <thread>

class tst_TZReadOnlyQuery : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void sendsLinesExactly_data();
    void sendsLinesExactly();
    void describesFields_data();
    void describesFields();
    void convertsValues_data();
    void convertsValues();
    void fetchesInArrays();
    void connectionCloseClosesBoundQueries();
    void failedOpenLeavesNothing_data();
    void failedOpenLeavesNothing();
    void slowCallEnds_data();
    void slowCallEnds();
    void cancelBetweenCallsEndsTheRun();

private:
    TZConnection m_connection;
    BlockingCalls m_calls{m_connection};
    TZReadOnlyQuery m_types;
};

namespace {

const QString typesStatement = QStringLiteral("select * from torvelan_types order by id");
const QString countingStatement = QStringLiteral("select level n from dual connect by level <= 10000");

} // namespace

void tst_TZReadOnlyQuery::initTestCase()
{
    startClientLibrary();
}

void tst_TZReadOnlyQuery::init()
{
    standinReset();
    setLogon(m_connection, "system", "manager");
    m_types.clearSql();
    m_types.appendSqlLine(typesStatement);
    m_types.setConnection(&m_connection);
}

void tst_TZReadOnlyQuery::cleanup()
{
    m_calls.close();
    QVERIFY(!m_types.isActive());
    VERIFY_STANDIN_CLEAN();
}

// The statement is the lines with CR LF after each, in UTF-8, with nothing
// parsed, split or trimmed, whether or not the server knows it.
void tst_TZReadOnlyQuery::sendsLinesExactly_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QByteArray>("sent");

    QTest::newRow("known statement") << QStringList{typesStatement}
                                     << QByteArray("select * from torvelan_types order by id\r\n");
    QTest::newRow("several lines, blanks kept")
        << QStringList{"select osuser, username, machine, program", "from v$session", "  order by osuser  "}
        << QByteArray("select osuser, username, machine, program\r\nfrom v$session\r\n  order by osuser  \r\n");
    QTest::newRow("no parameters or splitting") << QStringList{"select :a from dual; select ? from dual;"}
                                                << QByteArray("select :a from dual; select ? from dual;\r\n");
    QTest::newRow("non-ASCII as UTF-8") << QStringList{"select 1 \"MB Tamaño\" from dual"}
                                        << QByteArray("select 1 \"MB Tama\xC3\xB1o\" from dual\r\n");
    QTest::newRow("empty lines") << QStringList{"", "select 1 from dual", ""}
                                 << QByteArray("\r\nselect 1 from dual\r\n\r\n");
}

void tst_TZReadOnlyQuery::sendsLinesExactly()
{
    QFETCH(QStringList, lines);
    QFETCH(QByteArray, sent);

    TZReadOnlyQuery query;
    query.setConnection(&m_connection);
    for (const QString &line : lines)
        query.appendSqlLine(line);
    QCOMPARE(query.statementText().toUtf8(), sent);
    failureOf([&] { m_calls.open(query); }); // unknown statements fail; the bytes were sent all the same
    QCOMPARE(QByteArray(standinLastStatement()), sent);
}

void tst_TZReadOnlyQuery::describesFields_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("type");
    QTest::addColumn<Field::Kind>("kind");
    QTest::addColumn<int>("precision");
    QTest::addColumn<int>("scale");

    QTest::newRow("NUMBER(10,0)") << 0 << "ID" << 2 << Field::Kind::Number << 10 << 0;
    QTest::newRow("VARCHAR2 with UTF-8 name") << 1 << "Descripción" << 1 << Field::Kind::Text << 0 << 0;
    QTest::newRow("NUMBER") << 2 << "AMOUNT" << 2 << Field::Kind::Number << 0 << -127;
    QTest::newRow("CHAR(3)") << 3 << "CODE" << 96 << Field::Kind::Text << 0 << 0;
    QTest::newRow("DATE") << 4 << "CREATED" << 12 << Field::Kind::DateTime << 0 << 0;
    QTest::newRow("TIMESTAMP(6)") << 5 << "STAMP" << 187 << Field::Kind::DateTime << 0 << 6;
    QTest::newRow("BINARY_DOUBLE") << 6 << "RATIO" << 101 << Field::Kind::Number << 0 << 0;
}

void tst_TZReadOnlyQuery::describesFields()
{
    QFETCH(int, column);
    QFETCH(QString, name);
    QFETCH(int, type);
    QFETCH(Field::Kind, kind);
    QFETCH(int, precision);
    QFETCH(int, scale);

    m_calls.open(m_types);
    QCOMPARE(m_types.fields().size(), 7);
    const Field &field = m_types.fields().at(column);
    QCOMPARE(field.name, name);
    QCOMPARE(int(field.type), type);
    QCOMPARE(field.kind, kind);
    QCOMPARE(field.precision, precision);
    QCOMPARE(field.scale, scale);
}

// NULL stays null (not ""), numbers keep their exact decimal value, CHAR keeps
// its padding, texts arrive as UTF-8.
void tst_TZReadOnlyQuery::convertsValues_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QStringList>("values");

    const QString null;
    QTest::newRow("1") << 0
                       << QStringList{"1", "Señal ñandú", "0.3", "ABC", "2026-12-15 10:20:30",
                                      "15-DEC-26 10.20.30.123456 AM", "0.5"};
    QTest::newRow("2: nulls") << 1 << QStringList{"2", null, "-1234.5678", null, null, null, null};
    QTest::newRow("3") << 2
                       << QStringList{"3", "x", "12345678901234567890.123456789", "X  ", "1999-01-01 00:00:00",
                                      "01-JAN-99 12.00.00.000000 AM", "-2.25"};
    QTest::newRow("4") << 3
                       << QStringList{"4", "cero", "0", "000", "2000-02-29 23:59:59",
                                      "29-FEB-00 11.59.59.000001 PM", "1e+100"};
    QTest::newRow("5") << 4
                       << QStringList{"5", QString(40, u'ñ'), QString(38, u'9'), "Z  ", "2026-01-01 00:00:00",
                                      "01-JAN-26 12.00.00.000000 AM", "-0.001"};
}

void tst_TZReadOnlyQuery::convertsValues()
{
    QFETCH(int, row);
    QFETCH(QStringList, values);

    m_calls.open(m_types);
    QCOMPARE(m_types.rowCount(), 5);
    for (int column = 0; column < values.size(); ++column) {
        const QString value = m_types.value(row, column);
        QCOMPARE(value, values.at(column));
        QCOMPARE(value.isNull(), values.at(column).isNull());
    }
}

void tst_TZReadOnlyQuery::fetchesInArrays()
{
    TZReadOnlyQuery query;
    query.setConnection(&m_connection);
    query.appendSqlLine(countingStatement);
    m_calls.open(query);
    QCOMPARE(query.rowCount(), 10000);
    QCOMPARE(query.value(0, 0), "1");
    QCOMPARE(query.value(4999, 0), "5000");
    QCOMPARE(query.value(9999, 0), "10000");
    QVERIFY2(standinCounts().fetch <= 101, QByteArray::number(standinCounts().fetch).constData());
    QCOMPARE(standinCounts().execute, 1L);
}

// Every bound query closes (and says so) before the session ends; a query
// destroyed earlier is no longer bound.
void tst_TZReadOnlyQuery::connectionCloseClosesBoundQueries()
{
    TZReadOnlyQuery counting;
    counting.setConnection(&m_connection);
    counting.appendSqlLine(countingStatement);
    m_calls.open(counting);
    m_calls.open(m_types);
    {
        TZReadOnlyQuery shortLived;
        shortLived.setConnection(&m_connection);
        shortLived.appendSqlLine(typesStatement);
        m_calls.open(shortLived);
    }
    QSignalSpy aboutToChange(&m_types, &TZReadOnlyQuery::aboutToChange);
    QSignalSpy changed(&m_types, &TZReadOnlyQuery::changed);

    m_calls.close();
    QVERIFY(!counting.isActive());
    QCOMPARE(counting.rowCount(), 0);
    QVERIFY(!m_types.isActive());
    QCOMPARE(m_types.fields().size(), 0);
    QCOMPARE(aboutToChange.count(), 1);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(standinCounts().liveSessions, 0L);
}

// A failed open signals nothing, stays closed with no fields or rows, releases
// its statement and leaves the other queries' results alone.
void tst_TZReadOnlyQuery::failedOpenLeavesNothing_data()
{
    QTest::addColumn<QByteArray>("fault");
    QTest::addColumn<QString>("statement");
    QTest::addColumn<int>("oracleCode");
    QTest::addColumn<bool>("linkLost");

    QTest::newRow("execute refused") << QByteArray("execute:dual=942") << countingStatement << 942 << false;
    QTest::newRow("unknown statement") << QByteArray() << QStringLiteral("select nothing from nowhere") << 942
                                       << false;
    QTest::newRow("lost mid-fetch") << QByteArray("fetch:dual=3113@150") << countingStatement << 3113 << true;
    QTest::newRow("lost on the first batch") << QByteArray("fetch:dual=3113@0") << countingStatement << 3113
                                             << true;
    // The server says 4 bytes; "Señal ñandú" has 13: cut data is refused.
    QTest::newRow("value cut by the client") << QByteArray("describeChars:torvelan_types=1") << typesStatement
                                             << 1406 << false;
}

void tst_TZReadOnlyQuery::failedOpenLeavesNothing()
{
    QFETCH(QByteArray, fault);
    QFETCH(QString, statement);
    QFETCH(int, oracleCode);
    QFETCH(bool, linkLost);

    m_calls.open(m_types);
    QCOMPARE(standinConfigure(fault.constData()), 0);
    TZReadOnlyQuery failing;
    failing.setConnection(&m_connection);
    failing.appendSqlLine(statement);
    QSignalSpy aboutToChange(&failing, &TZReadOnlyQuery::aboutToChange);
    QSignalSpy changed(&failing, &TZReadOnlyQuery::changed);

    const auto failure = failureOf([&] { m_calls.open(failing); });
    QVERIFY(failure);
    QCOMPARE(failure->oracleCode(), oracleCode);
    QCOMPARE(failure->sessionLost(), linkLost);
    QVERIFY(!failing.isActive());
    QCOMPARE(failing.fields().size(), 0);
    QCOMPARE(failing.rowCount(), 0);
    QCOMPARE(aboutToChange.count(), 0);
    QCOMPARE(changed.count(), 0);
    QVERIFY(m_types.isActive());
    QCOMPARE(m_types.rowCount(), 5);
    QCOMPARE(m_types.value(0, 1), "Señal ñandú");

    // A statement is released at once; on a lost link the client keeps it
    // until the session is dropped, which is all a lost session allows.
    if (linkLost)
        failureOf([&] { m_calls.close(); }); // all a lost session allows
    QCOMPARE(standinCounts().liveStatements, 0L);
    if (linkLost) {
        QCOMPARE(standinCounts().liveHandles, 0L);
        QCOMPARE(standinCounts().misuse, 0L);
        standinReset();
    }
}

// A slow fetch ends early, by a break from another thread (ORA-01013) or by
// the call timeout (ORA-03156); either way the session stays
// open and runs the next statement.
void tst_TZReadOnlyQuery::slowCallEnds_data()
{
    QTest::addColumn<bool>("fromAnotherThread");
    QTest::addColumn<unsigned>("callTimeout");
    QTest::addColumn<int>("oracleCode");
    QTest::addColumn<QString>("textStart");

    QTest::newRow("break") << true << 0u << 1013 << "SQL Error: ORA-01013: ";
    QTest::newRow("call timeout") << false << 50u << 3156 << "SQL Error: ORA-03156: ";
}

void tst_TZReadOnlyQuery::slowCallEnds()
{
    QFETCH(bool, fromAnotherThread);
    QFETCH(unsigned, callTimeout);
    QFETCH(int, oracleCode);
    QFETCH(QString, textStart);

    m_connection.setCallTimeout(callTimeout);
    m_calls.open();
    QCOMPARE(standinConfigure("fetchDelayMs:dual=60000"), 0);
    TZReadOnlyQuery counting;
    counting.setConnection(&m_connection);
    counting.appendSqlLine(countingStatement);

    std::thread breaker;
    if (fromAnotherThread) {
        breaker = std::thread([this] {
            while (standinCounts().fetch == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            m_calls.session.breakTarget()->breakExecution();
        });
    }
    QElapsedTimer timer;
    timer.start();
    const auto failure = failureOf([&] { m_calls.open(counting); });
    if (breaker.joinable())
        breaker.join();

    QVERIFY(failure);
    QCOMPARE(failure->oracleCode(), oracleCode);
    QVERIFY2(QString::fromStdString(failure->what()).startsWith(textStart), failure->what());
    QVERIFY(!failure->sessionLost());
    QVERIFY(timer.elapsed() < 30000);
    QVERIFY(!counting.isActive());
    QCOMPARE(standinCounts().breaks, fromAnotherThread ? 1L : 0L);

    QCOMPARE(standinConfigure(""), 0);
    QVERIFY(m_connection.isConnected());
    m_calls.open(counting);
    QCOMPARE(counting.rowCount(), 10000);
    m_connection.setCallTimeout(0);
}

// A break that comes while no call runs reaches nothing; the cancel asked
// before each fetch round trip ends the run as the break would have, so a
// 10,000-row fetch stops at the trip it was asked before.
void tst_TZReadOnlyQuery::cancelBetweenCallsEndsTheRun()
{
    m_calls.open();
    const QByteArray statement = (countingStatement + QStringLiteral("\r\n")).toUtf8();
    int asked = 0;
    const auto failure = failureOf([&] { m_calls.session.run(statement, [&asked] { return ++asked > 3; }); });

    QVERIFY(failure);
    QCOMPARE(failure->oracleCode(), 1013);
    QCOMPARE(QString::fromStdString(failure->message()),
             QStringLiteral("SQL Error: ORA-01013: user requested cancel of current operation"));
    QVERIFY(!failure->sessionLost());
    QCOMPARE(standinCounts().fetch, 3L);
    QCOMPARE(m_calls.session.run(statement).rowCount(), 10000);
}

QTEST_GUILESS_MAIN(tst_TZReadOnlyQuery)
#include "tst_tzreadonlyquery.moc"
