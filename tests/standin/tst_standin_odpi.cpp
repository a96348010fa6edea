// ODPI-C 4.6 driven against the stand-in client library, the way the
// program's database layer drives it: which entry points and attributes it
// uses, and what it makes of a break, a lost session, a logon warning and a
// refused logon. ODPI-C keeps a process-wide environment from its first
// context on, so "nothing left" is measured against a baseline taken then.
#include "StandinCheck.h"

#include <dpi.h>

#include <QtTest>

#include <optional>
#include <thread>

namespace {

// The monitor's statements as the program sends them: every line ends in CR LF.
QByteArray sent(std::initializer_list<const char *> lines)
{
    QByteArray text;
    for (const char *line : lines)
        text += QByteArray(line) + "\r\n";
    return text;
}

const QByteArray tablespacesSql =
    sent({"Select t.tablespace_name  \"Tablespace\",  t.status \"Estado\",",
          "ROUND(MAX(d.bytes)/1024/1024,2) \"MB Tamaño\",",
          "ROUND((MAX(d.bytes)/1024/1024) -",
          "(SUM(decode(f.bytes, NULL,0, f.bytes))/1024/1024),2) \"MB Usados\",",
          "ROUND(SUM(decode(f.bytes, NULL,0, f.bytes))/1024/1024,2) \"MB Libres\"",
          "FROM DBA_FREE_SPACE f, DBA_DATA_FILES d,  DBA_TABLESPACES t",
          "WHERE t.tablespace_name = d.tablespace_name  AND",
          "f.tablespace_name(+) = d.tablespace_name",
          "AND f.file_id(+) = d.file_id GROUP BY t.tablespace_name,",
          "d.file_name,   t.pct_increase, t.status ORDER BY 3 DESC"});
const QByteArray dataFilesSql =
    sent({"Select name Nombre, round (bytes/1024/1024, 2) Tamaño, status Estado", "from v$datafile",
          "order by 2 DESC"});
const QByteArray sessionsByProgramSql =
    sent({"select program Aplicacion, count(program) Numero_Sesiones", "from v$session", "group by program",
          "order by Numero_Sesiones desc"});
const QByteArray sessionsByUserSql = sent({"select osuser, username, machine, program", "from v$session",
                                           "order by osuser"});
const QByteArray typesSql = sent({"select * from torvelan_types order by id"});

dpiContext *context = nullptr;

struct OdpiError {
    int code = 0;
    QByteArray message;
    bool recoverable = false;
    bool warning = false;
};

// What ODPI-C reports for the last call of this thread.
OdpiError lastError()
{
    dpiErrorInfo info;
    dpiContext_getError(context, &info);
    return {info.code, QByteArray(info.message, int(info.messageLength)), info.isRecoverable != 0,
            info.isWarning != 0};
}

// A standalone connection to the sample database, or null with lastError() set.
dpiConn *openConnection(const QByteArray &user, const QByteArray &password, uint32_t mode = DPI_MODE_CREATE_THREADED)
{
    dpiCommonCreateParams common;
    dpiContext_initCommonCreateParams(context, &common);
    common.createMode = dpiCreateMode(mode);
    common.encoding = "UTF-8";
    common.nencoding = "UTF-8";
    dpiConn *conn = nullptr;
    if (dpiConn_create(context, user.data(), uint32_t(user.size()), password.data(), uint32_t(password.size()),
                       "TORVELAN", 8, &common, nullptr, &conn) < 0)
        return nullptr;
    return conn;
}

// A value as text: NUMBER in ODPI-C's own decimal text (fetched as bytes),
// dates as YYYY-MM-DD HH:MM:SS.nnnnnnnnn, NULL as "<NULL>".
QByteArray valueText(dpiNativeTypeNum type, const dpiData &data)
{
    if (data.isNull)
        return "<NULL>";
    switch (type) {
    case DPI_NATIVE_TYPE_BYTES:
        return QByteArray(data.value.asBytes.ptr, int(data.value.asBytes.length));
    case DPI_NATIVE_TYPE_DOUBLE:
        return QByteArray::number(data.value.asDouble, 'g', 17);
    case DPI_NATIVE_TYPE_INT64:
        return QByteArray::number(data.value.asInt64);
    case DPI_NATIVE_TYPE_TIMESTAMP: {
        const dpiTimestamp &t = data.value.asTimestamp;
        return QString::asprintf("%04d-%02u-%02u %02u:%02u:%02u.%09u", t.year, t.month, t.day, t.hour, t.minute,
                                 t.second, t.fsecond)
            .toUtf8();
    }
    default:
        return "<type " + QByteArray::number(type) + ">";
    }
}

using Row = QList<QByteArray>;

struct QueryOutcome {
    QList<Row> rows;
    std::optional<OdpiError> error; // of the failing call, when one failed
};

enum class Numbers { AsBytes, ByDefault };

// Prepares, executes and fetches `sql` as the program does (fetch array and
// prefetch of 100 rows, NUMBER defined as bytes unless asked otherwise, other
// columns by default), then releases the statement.
QueryOutcome query(dpiConn *conn, const QByteArray &sql, Numbers numbers = Numbers::AsBytes)
{
    QueryOutcome outcome;
    dpiStmt *stmt = nullptr;
    if (dpiConn_prepareStmt(conn, 0, sql.data(), uint32_t(sql.size()), nullptr, 0, &stmt) < 0) {
        outcome.error = lastError();
        return outcome;
    }
    dpiStmt_setFetchArraySize(stmt, 100);
    dpiStmt_setPrefetchRows(stmt, 100);
    uint32_t columns = 0;
    bool ok = dpiStmt_execute(stmt, DPI_MODE_EXEC_DEFAULT, &columns) == 0;
    for (uint32_t pos = 1; ok && pos <= columns; ++pos) {
        dpiQueryInfo info;
        ok = dpiStmt_getQueryInfo(stmt, pos, &info) == 0;
        if (ok && numbers == Numbers::AsBytes && info.typeInfo.oracleTypeNum == DPI_ORACLE_TYPE_NUMBER) {
            dpiVar *var = nullptr;
            dpiData *data = nullptr;
            ok = dpiConn_newVar(conn, DPI_ORACLE_TYPE_NUMBER, DPI_NATIVE_TYPE_BYTES, 100, 0, 0, 0, nullptr, &var,
                                &data) == 0
                 && dpiStmt_define(stmt, pos, var) == 0;
            if (var)
                dpiVar_release(var);
        }
    }
    int found = ok;
    while (ok && found) {
        uint32_t bufferRow = 0;
        ok = dpiStmt_fetch(stmt, &found, &bufferRow) == 0;
        Row row;
        for (uint32_t pos = 1; ok && found && pos <= columns; ++pos) {
            dpiNativeTypeNum type;
            dpiData *data = nullptr;
            ok = dpiStmt_getQueryValue(stmt, pos, &type, &data) == 0;
            if (ok)
                row << valueText(type, *data);
        }
        if (ok && found)
            outcome.rows << row;
    }
    if (!ok)
        outcome.error = lastError();
    dpiStmt_release(stmt);
    return outcome;
}

// Every trace line's first word: the entry points ODPI-C called.
QSet<QByteArray> entryPoints(const QByteArray &trace)
{
    QSet<QByteArray> names;
    for (const QByteArray &line : trace.split('\n')) {
        if (!line.isEmpty())
            names << line.left(line.indexOf(' '));
    }
    return names;
}

// "Get 9/484" for OCIAttrGet on a session handle of attribute 484, and so on.
QSet<QByteArray> attributes(const QByteArray &trace)
{
    static const QRegularExpression pattern("^OCIAttr(Get|Set) type=(\\d+) attr=(\\d+)",
                                            QRegularExpression::MultilineOption);
    QSet<QByteArray> used;
    for (auto match = pattern.globalMatch(QString::fromUtf8(trace)); match.hasNext();) {
        const QRegularExpressionMatch m = match.next();
        used << (m.captured(1) + ' ' + m.captured(2) + '/' + m.captured(3)).toUtf8();
    }
    return used;
}

// Runs `call` on a second thread once the first has started `counter`'s
// entry point on the connection: reading the counters takes the library lock,
// which the slow call only lets go once it is waiting, so the second call
// surely finds it running.
std::thread whileRunning(long StandinCounters::*counter, std::function<void()> call)
{
    return std::thread([counter, call = std::move(call)] {
        while (standinCounts().*counter == 0)
            std::this_thread::yield();
        call();
    });
}

} // namespace

class tst_StandinOdpi : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void runsTheMonitoringStatements();
    void convertsTheTestTable();
    void convertsNumbersByDefault();
    void reportsAFailingStatement();
    void breaksASlowCall_data();
    void breaksASlowCall();
    void slowLogoff();
    void timesOutASlowCall_data();
    void timesOutASlowCall();
    void serialisesCallsOnAConnection_data();
    void serialisesCallsOnAConnection();
    void losesTheSessionMidFetch();
    void closesAgainAfterAFailedDetach_data();
    void closesAgainAfterAFailedDetach();
    void warnsAtLogon();
    void refusesLogon_data();
    void refusesLogon();

private:
    StandinCounters m_baseline{};
};

// ODPI-C's process-wide environment, its error handle and its thread key come
// with the first context and stay for good: they are the baseline.
void tst_StandinOdpi::initTestCase()
{
    dpiContextCreateParams params{};
    params.oracleClientLibDir = STANDIN_CLIENT_DIR;
    dpiErrorInfo error;
    QVERIFY2(dpiContext_createWithParams(DPI_MAJOR_VERSION, DPI_MINOR_VERSION, &params, &context, &error) == 0,
             error.message);
    m_baseline = standinCounts();
    QCOMPARE(m_baseline.liveThreadKeys, 1L);
    QCOMPARE(m_baseline.misuse, 0L);
}

void tst_StandinOdpi::init()
{
    standinReset();
    standinTrace(1);
}

// Whatever a test did, ODPI-C gave everything back and broke no rule.
void tst_StandinOdpi::cleanup()
{
    standinTrace(0);
    const StandinCounters after = standinCounts();
    QCOMPARE(after.misuse, 0L);
    QCOMPARE(after.liveHandles, m_baseline.liveHandles);
    QCOMPARE(after.liveStatements, 0L);
    QCOMPARE(after.liveSessions, 0L);
    QCOMPARE(after.liveThreadKeys, m_baseline.liveThreadKeys);
}

// Connect, the four statements, close: the entry points and attributes
// ODPI-C 4.6 uses on the program's main path, and the rows it hands over.
void tst_StandinOdpi::runsTheMonitoringStatements()
{
    dpiConn *conn = openConnection("system", "manager");
    QVERIFY2(conn, lastError().message);
    const char *release = nullptr;
    uint32_t releaseLength = 0;
    dpiVersionInfo version;
    QCOMPARE(dpiConn_getServerVersion(conn, &release, &releaseLength, &version), 0);
    QCOMPARE((QList<int>{version.versionNum, version.releaseNum, version.updateNum}), (QList<int>{19, 19, 0}));
    QCOMPARE(dpiConn_setCallTimeout(conn, 5000), 0);
    QCOMPARE(dpiConn_ping(conn), 0);

    const QueryOutcome tablespaces = query(conn, tablespacesSql);
    QVERIFY(!tablespaces.error);
    QCOMPARE(tablespaces.rows.size(), 7);
    QCOMPARE(tablespaces.rows.first(), (Row{"USERS", "ONLINE", "32767.99", "3071.98", "29696.01"}));
    const QueryOutcome files = query(conn, dataFilesSql);
    QCOMPARE(files.rows.size(), 7);
    QCOMPARE(files.rows[1], (Row{"/u01/app/oracle/oradata/TORVELAN/system01.dbf", "700", "SYSTEM"}));
    const QueryOutcome programs = query(conn, sessionsByProgramSql);
    QCOMPARE(programs.rows.first(), (Row{"JDBC Thin Client", "4"}));
    QCOMPARE(programs.rows.last(), (Row{"<NULL>", "0"}));
    const QueryOutcome sessions = query(conn, sessionsByUserSql);
    QCOMPARE(sessions.rows.size(), 20);

    QCOMPARE(dpiConn_close(conn, DPI_MODE_CONN_CLOSE_DEFAULT, nullptr, 0), 0);
    QCOMPARE(dpiConn_release(conn), 0);
    // What a server sees: each view arrives whole with its execute's prefetch.
    const StandinCounters counters = standinCounts();
    QCOMPARE((QList<long>{counters.attach, counters.logon, counters.execute, counters.fetchRoundTrips}),
             (QList<long>{1, 1, 4, 0}));

    const QByteArray trace(standinTraceText());
    QCOMPARE(entryPoints(trace),
             (QSet<QByteArray>{"OCIThreadKeyGet", "OCIEnvNlsCreate", "OCIHandleAlloc", "OCIAttrGet", "OCIAttrSet",
                               "OCINlsNumericInfoGet", "OCIServerAttach", "OCISessionBegin", "OCIServerRelease2",
                               "OCIPing", "OCIStmtPrepare2", "OCIStmtExecute", "OCIParamGet", "OCIDescriptorFree",
                               "OCIDefineByPos2", "OCIStmtFetch2", "OCIStmtRelease", "OCISessionEnd",
                               "OCIHandleFree", "OCIServerDetach"}));
    // Column attributes are read with the describe handle type, 7.
    QCOMPARE(attributes(trace),
             (QSet<QByteArray>{"Get 1/31", "Get 1/262", "Set 3/6", "Set 9/424", "Set 9/22", "Set 9/23", "Set 3/7",
                               "Get 8/31", "Set 3/176", "Set 3/531", "Get 4/24", "Set 4/11", "Get 4/18", "Get 7/4",
                               "Get 7/2", "Get 7/32", "Get 7/1", "Get 7/286", "Get 7/6", "Get 7/5", "Get 7/7",
                               "Get 4/197", "Get 9/484"}));
    QVERIFY2(trace.contains("OCIEnvNlsCreate mode=3 charset=873 ncharset=873 -> 0\n"), trace.constData());
    QVERIFY(trace.contains("OCIStmtExecute iters=0 -> 0\n"));
    QVERIFY(!trace.contains("manager"));
    QCOMPARE(standinCounts().pings, 1L);
}

// The test table with NUMBER as bytes and every other column by its default
// native type: how ODPI-C defines each Oracle type, and what comes out.
void tst_StandinOdpi::convertsTheTestTable()
{
    dpiConn *conn = openConnection("scott", "tiger");
    QVERIFY2(conn, lastError().message);
    const QueryOutcome types = query(conn, typesSql);
    QVERIFY2(!types.error, types.error ? types.error->message.constData() : "");
    QCOMPARE(types.rows.size(), 5);
    QCOMPARE(types.rows[0], (Row{"1", "Señal ñandú", "0.3", "ABC", "2026-12-15 10:20:30.000000000",
                                 "2026-12-15 10:20:30.123456000", "0.5"}));
    QCOMPARE(types.rows[1], (Row{"2", "<NULL>", "-1234.5678", "<NULL>", "<NULL>", "<NULL>", "<NULL>"}));
    QCOMPARE(types.rows[2][2], QByteArray("12345678901234567890.123456789"));
    QCOMPARE(types.rows[2][3], QByteArray("X  "));
    QCOMPARE(types.rows[3][5], QByteArray("2000-02-29 23:59:59.000001000"));
    QCOMPARE(types.rows[4][2], QByteArray(38, '9'));
    dpiConn_release(conn);

    // NUMBER as an OCINumber without return codes, VARCHAR2 and CHAR as text
    // with them, DATE as an OCIDate, TIMESTAMP through descriptors read back
    // one by one, BINARY_DOUBLE as a C double.
    const QByteArray trace(standinTraceText());
    for (const char *define :
         {"pos=1 dty=6 size=22 -> 0", "pos=2 dty=1 size=160 rcodes -> 0", "pos=3 dty=6 size=22 -> 0",
          "pos=4 dty=96 size=3 rcodes -> 0", "pos=5 dty=156 size=8 -> 0", "pos=6 dty=187 size=8 -> 0",
          "pos=7 dty=22 size=8 -> 0"})
        QVERIFY2(trace.contains(QByteArray("OCIDefineByPos2 ") + define + '\n'), define);
    for (const char *name : {"OCIArrayDescriptorAlloc type=68 count=100 -> 0", "OCIDateTimeGetDate -> 0",
                             "OCIDateTimeGetTime -> 0", "OCIArrayDescriptorFree type=68 -> 0"})
        QVERIFY2(trace.contains(QByteArray(name) + '\n'), name);
}

// NUMBER by its default native type: a NUMBER(10) as int64, others as double.
void tst_StandinOdpi::convertsNumbersByDefault()
{
    dpiConn *conn = openConnection("scott", "tiger");
    QVERIFY2(conn, lastError().message);
    const QueryOutcome types = query(conn, typesSql, Numbers::ByDefault);
    QVERIFY2(!types.error, types.error ? types.error->message.constData() : "");
    dpiConn_release(conn);
    QList<QByteArray> ids, amounts;
    for (const Row &row : types.rows) {
        ids << row[0];
        amounts << row[2];
    }
    QCOMPARE(ids, (QList<QByteArray>{"1", "2", "3", "4", "5"}));
    QCOMPARE(amounts, (QList<QByteArray>{"0.29999999999999999", "-1234.5678", "1.2345678901234567e+19", "0",
                                         "9.9999999999999998e+37"}));
    const QByteArray trace(standinTraceText());
    QVERIFY(trace.contains("OCINumberToInt bytes=8 flag=2 -> 0\n"));
    QVERIFY(trace.contains("OCINumberToReal bytes=8 -> 0\n"));
}

// A statement the account may not run: ODPI-C reads where the parse failed
// and drops the statement from the cache; the connection carries on.
void tst_StandinOdpi::reportsAFailingStatement()
{
    dpiConn *conn = openConnection("scott", "tiger");
    QVERIFY2(conn, lastError().message);
    const QueryOutcome refused = query(conn, sessionsByUserSql);
    QVERIFY(refused.error);
    QCOMPARE(refused.error->message, QByteArray("ORA-00942: table or view does not exist"));
    QCOMPARE(query(conn, typesSql).rows.size(), 5);
    QCOMPARE(dpiConn_close(conn, DPI_MODE_CONN_CLOSE_DEFAULT, nullptr, 0), 0);
    dpiConn_release(conn);

    const QByteArray trace(standinTraceText());
    QVERIFY(trace.contains("OCIAttrGet type=4 attr=129 -> 0\n"));
    QVERIFY(trace.contains("OCIStmtRelease mode=16 -> 0\n"));
}

void tst_StandinOdpi::breaksASlowCall_data()
{
    QTest::addColumn<QByteArray>("fault");
    QTest::addColumn<long StandinCounters::*>("slowCall");

    QTest::newRow("execute") << QByteArray("executeDelayMs:v$session=60000") << &StandinCounters::execute;
    QTest::newRow("fetch") << QByteArray("fetchDelayMs:v$session=60000") << &StandinCounters::fetch;
}

// A break from a second thread ends the slow call with ORA-01013 (ODPI-C
// calls no OCIReset) and the connection goes on serving.
void tst_StandinOdpi::breaksASlowCall()
{
    QFETCH(QByteArray, fault);
    QFETCH(long StandinCounters::*, slowCall);

    dpiConn *conn = openConnection("system", "manager");
    QVERIFY2(conn, lastError().message);
    QCOMPARE(dpiConn_breakExecution(conn), 0); // nothing running: harmless
    QCOMPARE(standinConfigure(fault.constData()), 0);
    int breakStatus = -1;
    std::thread breaker = whileRunning(slowCall, [&] { breakStatus = dpiConn_breakExecution(conn); });
    const QueryOutcome broken = query(conn, sessionsByUserSql);
    breaker.join();
    QCOMPARE(breakStatus, 0);
    QVERIFY(broken.error);
    QCOMPARE(broken.error->code, 1013);
    QCOMPARE(broken.error->message, QByteArray("ORA-01013: user requested cancel of current operation"));

    QCOMPARE(standinConfigure(nullptr), 0);
    QCOMPARE(query(conn, sessionsByUserSql).rows.size(), 20);
    QCOMPARE(dpiConn_close(conn, DPI_MODE_CONN_CLOSE_DEFAULT, nullptr, 0), 0);
    dpiConn_release(conn);

    const QByteArray trace(standinTraceText());
    QVERIFY(trace.contains("OCIBreak interrupts -> 0\n"));
    QVERIFY(!trace.contains("OCIReset"));
    QCOMPARE(standinCounts().breaks, 2L);
}

// ODPI-C refuses a break once the connection is closing, so a slow session
// end runs its course: only not waiting for it bounds a logoff.
void tst_StandinOdpi::slowLogoff()
{
    dpiConn *conn = openConnection("system", "manager");
    QVERIFY2(conn, lastError().message);
    QCOMPARE(standinConfigure("sessionEndDelayMs=300"), 0);
    int breakStatus = 0;
    OdpiError breakError;
    std::thread breaker = whileRunning(&StandinCounters::sessionEnd, [&] {
        breakStatus = dpiConn_breakExecution(conn);
        breakError = lastError();
    });
    QElapsedTimer closing;
    closing.start();
    QCOMPARE(dpiConn_close(conn, DPI_MODE_CONN_CLOSE_DEFAULT, nullptr, 0), 0);
    QVERIFY(closing.elapsed() >= 300);
    breaker.join();
    QCOMPARE(breakStatus, -1);
    QCOMPARE(breakError.message, QByteArray("DPI-1010: not connected"));
    QCOMPARE(standinCounts().breaks, 0L);
    dpiConn_release(conn);
}

void tst_StandinOdpi::timesOutASlowCall_data()
{
    QTest::addColumn<QByteArray>("fault");

    QTest::newRow("execute") << QByteArray("executeDelayMs:v$session=60000");
    QTest::newRow("fetch") << QByteArray("fetchDelayMs:v$session=60000");
}

// A call that outlasts the connection's call timeout fails with ORA-03156,
// which ODPI-C words as its own timeout; the connection goes on serving.
void tst_StandinOdpi::timesOutASlowCall()
{
    QFETCH(QByteArray, fault);

    dpiConn *conn = openConnection("system", "manager");
    QVERIFY2(conn, lastError().message);
    QCOMPARE(dpiConn_setCallTimeout(conn, 50), 0);
    QCOMPARE(standinConfigure(fault.constData()), 0);
    const QueryOutcome slow = query(conn, sessionsByUserSql);
    QVERIFY(slow.error);
    QCOMPARE(slow.error->message, QByteArray("DPI-1067: call timeout of 50 ms exceeded with ORA-3156"));

    QCOMPARE(standinConfigure(nullptr), 0);
    QCOMPARE(query(conn, sessionsByUserSql).rows.size(), 20);
    QCOMPARE(dpiConn_close(conn, DPI_MODE_CONN_CLOSE_DEFAULT, nullptr, 0), 0);
    dpiConn_release(conn);
}

void tst_StandinOdpi::serialisesCallsOnAConnection_data()
{
    QTest::addColumn<uint32_t>("mode");
    QTest::addColumn<int>("pingStatus");
    QTest::addColumn<long>("misuse");

    QTest::newRow("threaded: waits its turn") << uint32_t(DPI_MODE_CREATE_THREADED) << 0 << 0L;
    QTest::newRow("not threaded: misuse") << uint32_t(DPI_MODE_CREATE_DEFAULT) << -1 << 1L;
}

// A second call on a connection that is busy: a threaded environment makes
// it wait for the first, any other environment lets it collide (ORA-03127).
void tst_StandinOdpi::serialisesCallsOnAConnection()
{
    QFETCH(uint32_t, mode);
    QFETCH(int, pingStatus);
    QFETCH(long, misuse);

    dpiConn *conn = openConnection("system", "manager", mode);
    QVERIFY2(conn, lastError().message);
    QCOMPARE(standinConfigure("fetchDelayMs:v$session=200"), 0);
    int status = 1;
    OdpiError pingError;
    std::thread pinger = whileRunning(&StandinCounters::fetch, [&] {
        status = dpiConn_ping(conn);
        pingError = lastError();
    });
    const QueryOutcome sessions = query(conn, sessionsByUserSql);
    pinger.join();
    QCOMPARE(sessions.rows.size(), 20);
    QCOMPARE(status, pingStatus);
    if (status != 0)
        QCOMPARE(pingError.code, 3127);
    QCOMPARE(standinCounts().misuse, misuse);
    dpiConn_release(conn);
    standinReset(); // the collision is counted; what follows must be clean
}

// ORA-03113 after five rows: ODPI-C reports the connection closed, refuses
// further calls itself, fails to close it, and still frees everything.
void tst_StandinOdpi::losesTheSessionMidFetch()
{
    dpiConn *conn = openConnection("system", "manager");
    QVERIFY2(conn, lastError().message);
    QCOMPARE(standinConfigure("fetch:v$session=3113@5"), 0);
    const QueryOutcome lost = query(conn, sessionsByUserSql);
    QVERIFY(lost.error);
    QCOMPARE(lost.error->code, 0);
    QCOMPARE(lost.error->message, QByteArray("DPI-1080: connection was closed by ORA-3113"));
    QVERIFY(!lost.error->recoverable);

    const QueryOutcome after = query(conn, sessionsByUserSql);
    QVERIFY(after.error);
    QCOMPARE(after.error->message, QByteArray("DPI-1010: not connected"));
    QCOMPARE(dpiConn_close(conn, DPI_MODE_CONN_CLOSE_DEFAULT, nullptr, 0), -1);
    QCOMPARE(lastError().code, 3114);
    QCOMPARE(dpiConn_release(conn), 0);
}

void tst_StandinOdpi::closesAgainAfterAFailedDetach_data()
{
    QTest::addColumn<QByteArray>("fault");

    QTest::newRow("link lost") << QByteArray("detach=3113");
    QTest::newRow("broken off") << QByteArray("detach=1013");
}

// A close that fails at the detach names that step in its action and leaves
// the connection looking open, so the release runs the whole close again:
// the session is ended through the service context whose session handle
// ODPI-C freed, and that handle, now null, is freed again. Both are misuse.
void tst_StandinOdpi::closesAgainAfterAFailedDetach()
{
    QFETCH(QByteArray, fault);

    dpiConn *conn = openConnection("system", "manager");
    QVERIFY2(conn, lastError().message);
    QCOMPARE(standinConfigure(fault.constData()), 0);
    QCOMPARE(dpiConn_close(conn, DPI_MODE_CONN_CLOSE_DEFAULT, nullptr, 0), -1);
    dpiErrorInfo info;
    dpiContext_getError(context, &info);
    QCOMPARE(QByteArray(info.fnName), QByteArray("dpiConn_close"));
    QCOMPARE(QByteArray(info.action), QByteArray("detach from server"));
    QCOMPARE(standinCounts().misuse, 0L);

    standinReset();
    standinTrace(1);
    dpiConn_release(conn);
    const QByteArray trace(standinTraceText());
    QVERIFY2(trace.contains("OCISessionEnd the service context's session handle was freed -> -2\n"),
             trace.constData());
    QVERIFY(trace.contains("OCIHandleFree type=9 null handle -> -2\n"));
    QVERIFY(standinCounts().misuse >= 2);
    standinReset(); // counted on purpose; cleanup() checks that all was freed
}

// The expiring account logs on; the warning shows right after the create.
void tst_StandinOdpi::warnsAtLogon()
{
    dpiConn *conn = openConnection("expiring", "expiring");
    QVERIFY2(conn, lastError().message);
    const OdpiError warning = lastError();
    QVERIFY(warning.warning);
    QCOMPARE(warning.code, 28002);
    QCOMPARE(warning.message, QByteArray("ORA-28002: the password will expire within 7 days"));
    QCOMPARE(query(conn, dataFilesSql).rows.size(), 7);
    QCOMPARE(dpiConn_close(conn, DPI_MODE_CONN_CLOSE_DEFAULT, nullptr, 0), 0);
    dpiConn_release(conn);
}

void tst_StandinOdpi::refusesLogon_data()
{
    QTest::addColumn<QByteArray>("user");
    QTest::addColumn<QByteArray>("password");
    QTest::addColumn<QByteArray>("fault");
    QTest::addColumn<QByteArray>("message");

    QTest::newRow("wrong password") << QByteArray("system") << QByteArray("wrong") << QByteArray()
                                    << QByteArray("ORA-01017: invalid username/password; logon denied");
    QTest::newRow("locked") << QByteArray("locked") << QByteArray("locked") << QByteArray()
                            << QByteArray("ORA-28000: the account is locked");
    QTest::newRow("no listener") << QByteArray("system") << QByteArray("manager") << QByteArray("attach=12541")
                                 << QByteArray("ORA-12541: TNS:no listener");
}

// A refused logon leaves nothing behind (cleanup() checks).
void tst_StandinOdpi::refusesLogon()
{
    QFETCH(QByteArray, user);
    QFETCH(QByteArray, password);
    QFETCH(QByteArray, fault);
    QFETCH(QByteArray, message);

    QCOMPARE(standinConfigure(fault.constData()), 0);
    QVERIFY(!openConnection(user, password));
    const OdpiError error = lastError();
    QCOMPARE(error.message, message);
    QCOMPARE(error.code, message.mid(4, 5).toInt());
}

QTEST_GUILESS_MAIN(tst_StandinOdpi)
#include "tst_standin_odpi.moc"
