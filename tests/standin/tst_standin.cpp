// The stand-in client library driven through its C entry points, as the
// program's binding drives the real client: the sample data, the strictness
// that catches binding faults, the accounts and the injected faults.
#include "OciApi.h"
#include "OracleNumber.h"
#include "StandinControl.h"

#include <QtTest>

#include <dlfcn.h>

#include <optional>
#include <string>
#include <vector>

using namespace oci;

extern "C" {
#define DECLARE_ENTRY_POINT(name) signature::name name;
TORVELAN_OCI_ENTRY_POINTS(DECLARE_ENTRY_POINT)
#undef DECLARE_ENTRY_POINT
}

namespace {

const char *const tablespacesSql =
    "Select t.tablespace_name  \"Tablespace\",  t.status \"Estado\",\r\n"
    "ROUND(MAX(d.bytes)/1024/1024,2) \"MB Tamaño\",\r\n"
    "ROUND((MAX(d.bytes)/1024/1024) -\r\n"
    "(SUM(decode(f.bytes, NULL,0, f.bytes))/1024/1024),2) \"MB Usados\",\r\n"
    "ROUND(SUM(decode(f.bytes, NULL,0, f.bytes))/1024/1024,2) \"MB Libres\"\r\n"
    "FROM DBA_FREE_SPACE f, DBA_DATA_FILES d,  DBA_TABLESPACES t\r\n"
    "WHERE t.tablespace_name = d.tablespace_name  AND\r\n"
    "f.tablespace_name(+) = d.tablespace_name\r\n"
    "AND f.file_id(+) = d.file_id GROUP BY t.tablespace_name,\r\n"
    "d.file_name,   t.pct_increase, t.status ORDER BY 3 DESC\r\n";
const char *const dataFilesSql = "Select name Nombre, round (bytes/1024/1024, 2) Tamaño, status Estado\r\n"
                                 "from v$datafile\r\n"
                                 "order by 2 DESC\r\n";
const char *const sessionsByProgramSql = "select program Aplicacion, count(program) Numero_Sesiones\r\n"
                                         "from v$session\r\n"
                                         "group by program\r\n"
                                         "order by Numero_Sesiones desc\r\n";
const char *const sessionsByUserSql = "select osuser, username, machine, program\r\n"
                                      "from v$session\r\n"
                                      "order by osuser\r\n";
const char *const typesSql = "select * from torvelan_types order by id\r\n";
const char *const levelsSql = "select level n from dual connect by level <= 10000\r\n";

StandinCounters counters()
{
    StandinCounters out;
    standinCounters(&out);
    return out;
}

// The ORA number left on an error handle, 0 when none.
int errorCode(Error *err)
{
    sb4 code = 0;
    OCIErrorGet(err, 1, nullptr, &code, nullptr, 0, HTYPE_ERROR);
    return code;
}

// An environment with an error, server, service context and session handle,
// set up as a binding sets them up before it logs on.
struct Connection {
    Env *env = nullptr;
    Error *err = nullptr;
    Server *server = nullptr;
    SvcCtx *svc = nullptr;
    Session *session = nullptr;

    Connection()
    {
        OCIEnvNlsCreate(&env, THREADED, nullptr, nullptr, nullptr, nullptr, 0, nullptr, CHARSET_AL32UTF8,
                        CHARSET_AL32UTF8);
        OCIHandleAlloc(env, reinterpret_cast<void **>(&err), HTYPE_ERROR, 0, nullptr);
        OCIHandleAlloc(env, reinterpret_cast<void **>(&server), HTYPE_SERVER, 0, nullptr);
        OCIHandleAlloc(env, reinterpret_cast<void **>(&svc), HTYPE_SVCCTX, 0, nullptr);
        OCIHandleAlloc(env, reinterpret_cast<void **>(&session), HTYPE_SESSION, 0, nullptr);
    }

    ~Connection()
    {
        for (auto [handle, type] : {std::pair<void *, ub4>{session, HTYPE_SESSION}, {svc, HTYPE_SVCCTX},
                                    {server, HTYPE_SERVER}, {err, HTYPE_ERROR}, {env, HTYPE_ENV}})
            OCIHandleFree(handle, type);
    }

    sword attach(const QByteArray &db = "TORVELAN")
    {
        return OCIServerAttach(server, err, reinterpret_cast<const OraText *>(db.data()), db.size(), DEFAULT);
    }

    sword logOn(QByteArray user, QByteArray password)
    {
        OCIAttrSet(svc, HTYPE_SVCCTX, server, 0, ATTR_SERVER, err);
        OCIAttrSet(session, HTYPE_SESSION, user.data(), ub4(user.size()), ATTR_USERNAME, err);
        OCIAttrSet(session, HTYPE_SESSION, password.data(), ub4(password.size()), ATTR_PASSWORD, err);
        OCIAttrSet(svc, HTYPE_SVCCTX, session, 0, ATTR_SESSION, err);
        return OCISessionBegin(svc, err, session, CRED_RDBMS, DEFAULT);
    }

    // Attached and logged on as SYSTEM, or the test fails.
    void open(const QByteArray &user = "system", const QByteArray &password = "manager")
    {
        QCOMPARE(attach(), SUCCESS);
        QCOMPARE(logOn(user, password), SUCCESS);
    }

    void close()
    {
        QCOMPARE(OCITransRollback(svc, err, DEFAULT), SUCCESS);
        QCOMPARE(OCISessionEnd(svc, err, session, DEFAULT), SUCCESS);
        QCOMPARE(OCIServerDetach(server, err, DEFAULT), SUCCESS);
    }

    Stmt *prepare(const char *sql)
    {
        Stmt *stmt = nullptr;
        OCIStmtPrepare2(svc, &stmt, err, reinterpret_cast<const OraText *>(sql), ub4(qstrlen(sql)), nullptr, 0,
                        NTV_SYNTAX, DEFAULT);
        return stmt;
    }

    sword execute(Stmt *stmt) { return OCIStmtExecute(svc, stmt, err, 0, 0, nullptr, nullptr, DEFAULT); }
};

// One column described by the client.
struct Described {
    QByteArray name;
    ub2 type = 0;
    ub2 size = 0;
    sb2 precision = 0;
    sb1 scale = 0;
};

Described describe(Stmt *stmt, Error *err, ub4 position)
{
    Described column;
    void *param = nullptr;
    OCIParamGet(stmt, HTYPE_STMT, err, &param, position);
    OraText *name = nullptr;
    ub4 nameLength = 0;
    OCIAttrGet(param, DTYPE_PARAM, &name, &nameLength, ATTR_NAME, err);
    column.name = QByteArray(reinterpret_cast<const char *>(name), int(nameLength));
    OCIAttrGet(param, DTYPE_PARAM, &column.type, nullptr, ATTR_DATA_TYPE, err);
    OCIAttrGet(param, DTYPE_PARAM, &column.size, nullptr, ATTR_DATA_SIZE, err);
    OCIAttrGet(param, DTYPE_PARAM, &column.precision, nullptr, ATTR_PRECISION, err);
    OCIAttrGet(param, DTYPE_PARAM, &column.scale, nullptr, ATTR_SCALE, err);
    OCIDescriptorFree(param, DTYPE_PARAM);
    return column;
}

// A fetched row as text, NULL shown as "<NULL>".
using Row = QList<QByteArray>;

// Every column defined as text and the rows fetched `batch` at a time, as
// the program's grids read them; the fetch statuses are kept in `statuses`.
struct TextFetch {
    static constexpr sb4 width = 600;
    static constexpr ub4 batch = 4;

    ub4 columns = 0;
    std::vector<std::vector<char>> values;
    std::vector<std::vector<sb2>> indicators;
    std::vector<std::vector<ub2>> lengths;
    QList<Row> rows;
    QList<sword> statuses;

    sword define(Stmt *stmt, Error *err)
    {
        OCIAttrGet(stmt, HTYPE_STMT, &columns, nullptr, ATTR_PARAM_COUNT, err);
        values.assign(columns, std::vector<char>(width * batch));
        indicators.assign(columns, std::vector<sb2>(batch));
        lengths.assign(columns, std::vector<ub2>(batch));
        for (ub4 c = 0; c < columns; ++c) {
            Define *define = nullptr;
            const sword status = OCIDefineByPos(stmt, &define, err, c + 1, values[c].data(), width, SQLT_CHR,
                                                indicators[c].data(), lengths[c].data(), nullptr, DEFAULT);
            if (status != SUCCESS)
                return status;
        }
        return SUCCESS;
    }

    // Fetches until OCI_NO_DATA or an error; returns the last status.
    sword fetchAll(Stmt *stmt, Error *err)
    {
        sword status = SUCCESS;
        while (status == SUCCESS || status == SUCCESS_WITH_INFO) {
            status = OCIStmtFetch2(stmt, err, batch, FETCH_NEXT, 0, DEFAULT);
            statuses << status;
            ub4 fetched = 0;
            OCIAttrGet(stmt, HTYPE_STMT, &fetched, nullptr, ATTR_ROWS_FETCHED, err);
            for (ub4 r = 0; r < fetched; ++r) {
                Row row;
                for (ub4 c = 0; c < columns; ++c) {
                    if (indicators[c][r] == -1)
                        row << "<NULL>";
                    else
                        row << QByteArray(values[c].data() + r * width, lengths[c][r]);
                }
                rows << row;
            }
        }
        return status;
    }
};

} // namespace

class tst_Standin : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void happyPath();
    void describesColumns_data();
    void describesColumns();
    void logsOn_data();
    void logsOn();
};

void tst_Standin::init()
{
    standinReset();
}

// The whole life of a monitoring query: nothing left live, no misuse.
void tst_Standin::happyPath()
{
    const long handlesBefore = counters().liveHandles;
    {
        Connection c;
        c.open();
        Stmt *stmt = c.prepare(tablespacesSql);
        QVERIFY(stmt);
        QCOMPARE(QByteArray(standinLastStatement()), QByteArray(tablespacesSql));
        QCOMPARE(c.execute(stmt), SUCCESS);

        ub2 type = 0;
        QCOMPARE(OCIAttrGet(stmt, HTYPE_STMT, &type, nullptr, ATTR_STMT_TYPE, c.err), SUCCESS);
        QCOMPARE(type, STMT_SELECT);
        QCOMPARE(describe(stmt, c.err, 3).name, QByteArray("MB Tamaño"));

        TextFetch fetch;
        QCOMPARE(fetch.define(stmt, c.err), SUCCESS);
        QCOMPARE(fetch.fetchAll(stmt, c.err), NO_DATA);
        QCOMPARE(fetch.rows.size(), 7);
        QCOMPARE(fetch.statuses, (QList<sword>{SUCCESS, NO_DATA}));
        QCOMPARE(fetch.rows.first(), (Row{"USERS", "ONLINE", "32767.99", "3071.98", "29696.01"}));

        QCOMPARE(OCIStmtRelease(stmt, c.err, nullptr, 0, DEFAULT), SUCCESS);
        c.close();
    }
    const StandinCounters after = counters();
    QCOMPARE(after.liveHandles, handlesBefore);
    QCOMPARE(after.liveStatements, 0L);
    QCOMPARE(after.liveSessions, 0L);
    QCOMPARE(after.misuse, 0L);
    QCOMPARE(after.leakWarnings, 0L);
    QCOMPARE(after.attach, 1L);
    QCOMPARE(after.logon, 1L);
    QCOMPARE(after.execute, 1L);
    QCOMPARE(after.fetch, 2L);
    QCOMPARE(after.release, 1L);
}

void tst_Standin::describesColumns_data()
{
    QTest::addColumn<QByteArray>("sql");
    QTest::addColumn<QList<QByteArray>>("names");
    QTest::addColumn<QList<int>>("types");

    QTest::newRow("tablespaces") << QByteArray(tablespacesSql)
                                 << QList<QByteArray>{"Tablespace", "Estado", "MB Tamaño", "MB Usados", "MB Libres"}
                                 << QList<int>{SQLT_CHR, SQLT_CHR, SQLT_NUM, SQLT_NUM, SQLT_NUM};
    QTest::newRow("data files") << QByteArray(dataFilesSql) << QList<QByteArray>{"NOMBRE", "TAMAÑO", "ESTADO"}
                                << QList<int>{SQLT_CHR, SQLT_NUM, SQLT_CHR};
    QTest::newRow("sessions by program") << QByteArray(sessionsByProgramSql)
                                         << QList<QByteArray>{"APLICACION", "NUMERO_SESIONES"}
                                         << QList<int>{SQLT_CHR, SQLT_NUM};
    QTest::newRow("sessions by user") << QByteArray(sessionsByUserSql)
                                      << QList<QByteArray>{"OSUSER", "USERNAME", "MACHINE", "PROGRAM"}
                                      << QList<int>{SQLT_CHR, SQLT_CHR, SQLT_CHR, SQLT_CHR};
    QTest::newRow("types") << QByteArray(typesSql)
                           << QList<QByteArray>{"ID", "Descripción", "AMOUNT", "CODE", "CREATED", "STAMP", "RATIO"}
                           << QList<int>{SQLT_NUM, SQLT_CHR, SQLT_NUM, SQLT_AFC, SQLT_DAT, SQLT_TIMESTAMP,
                                         SQLT_IBDOUBLE};
}

void tst_Standin::describesColumns()
{
    QFETCH(QByteArray, sql);
    QFETCH(QList<QByteArray>, names);
    QFETCH(QList<int>, types);

    Connection c;
    c.open();
    Stmt *stmt = c.prepare(sql.constData());
    QCOMPARE(c.execute(stmt), SUCCESS);
    ub4 count = 0;
    OCIAttrGet(stmt, HTYPE_STMT, &count, nullptr, ATTR_PARAM_COUNT, c.err);
    QCOMPARE(count, ub4(names.size()));
    for (ub4 i = 0; i < count; ++i) {
        const Described column = describe(stmt, c.err, i + 1);
        QCOMPARE(column.name, names[int(i)]);
        QCOMPARE(int(column.type), types[int(i)]);
    }
    OCIStmtRelease(stmt, c.err, nullptr, 0, DEFAULT);
    c.close();
    QCOMPARE(counters().misuse, 0L);
}

void tst_Standin::logsOn_data()
{
    QTest::addColumn<QByteArray>("user");
    QTest::addColumn<QByteArray>("password");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("code");
    QTest::addColumn<long>("sessions");

    QTest::newRow("system") << QByteArray("system") << QByteArray("manager") << SUCCESS << 0 << 1L;
    QTest::newRow("user name in any case") << QByteArray("SyStEm") << QByteArray("manager") << SUCCESS << 0 << 1L;
    QTest::newRow("password case matters") << QByteArray("system") << QByteArray("MANAGER") << ERROR << 1017 << 0L;
    QTest::newRow("unknown user") << QByteArray("nobody") << QByteArray("manager") << ERROR << 1017 << 0L;
    QTest::newRow("empty user") << QByteArray() << QByteArray("manager") << ERROR << 1017 << 0L;
    QTest::newRow("empty password") << QByteArray("system") << QByteArray() << ERROR << 1005 << 0L;
    QTest::newRow("locked") << QByteArray("locked") << QByteArray("locked") << ERROR << 28000 << 0L;
    QTest::newRow("locked, wrong password") << QByteArray("locked") << QByteArray("x") << ERROR << 1017 << 0L;
    QTest::newRow("expiring") << QByteArray("expiring") << QByteArray("expiring") << SUCCESS_WITH_INFO << 28002
                              << 1L;
    QTest::newRow("scott") << QByteArray("scott") << QByteArray("tiger") << SUCCESS << 0 << 1L;
}

void tst_Standin::logsOn()
{
    QFETCH(QByteArray, user);
    QFETCH(QByteArray, password);
    QFETCH(int, status);
    QFETCH(int, code);
    QFETCH(long, sessions);

    Connection c;
    QCOMPARE(c.attach(), SUCCESS);
    QCOMPARE(c.logOn(user, password), status);
    QCOMPARE(errorCode(c.err), code);
    QCOMPARE(counters().liveSessions, sessions);
    QCOMPARE(counters().misuse, 0L);
    if (sessions)
        QCOMPARE(OCISessionEnd(c.svc, c.err, c.session, DEFAULT), SUCCESS);
    QCOMPARE(OCIServerDetach(c.server, c.err, DEFAULT), SUCCESS);
}

QTEST_GUILESS_MAIN(tst_Standin)
#include "tst_standin.moc"
