// The stand-in client library driven through its C entry points, as the
// program's binding drives the real client: the sample data, the strictness
// that catches binding faults, the accounts and the injected faults.
#include "ActivityStatements.h"
#include "MonitoringStatements.h"
#include "EntryPoints.h"
#include "NumberCodec.h"
#include "NumberText.h"
#include "OciApi.h"
#include "StandinCheck.h"

#include <QtTest>

#include <dlfcn.h>

#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

using namespace oci;

namespace {

// The program's statements as it sends them: the server must know them all.
QByteArray sent(const QStringList &lines)
{
    QByteArray text;
    // Every line, the last one included, gets CR LF, so {"a", "b"} becomes "a\r\nb\r\n". The
    // statement table matches these bytes exactly: answersOnlyKnownStatements shows the same text
    // refused with ORA-00942 when the final CR LF is chopped or LF stands alone.
    for (const QString &line : lines)
        text += line.toUtf8() + "\r\n";
    return text;
}

// Built once, before any test runs, from the program's own statement lists. happyPath compares
// standinLastStatement with these bytes, so they must be what the program sends.
const QByteArray tablespacesSql = sent(MonitoringStatements::tablespaces);
const QByteArray dataFilesSql = sent(MonitoringStatements::dataFiles);
const QByteArray sessionsByProgramSql = sent(MonitoringStatements::sessionsByProgram);
const QByteArray sessionsByUserSql = sent(MonitoringStatements::sessionsByUser);
const QByteArray activitySql = sent(ActivityStatements::sessions);
// Written out by hand with the same trailing CR LF rule. The test table holds five rows of seven
// columns, and scott may read it where he may not read the views.
const char *const typesSql = "select * from torvelan_types order by id\r\n";
// Gives 10,000 single-column rows. The batch and round-trip counts in fetchesInBatches and
// countsFetchRoundTrips are worked out from this number.
const char *const levelsSql = "select level n from dual connect by level <= 10000\r\n";

// The ORA number left on an error handle, 0 when none.
int errorCode(Error *err)
{
    // The status is ignored and only record 1 is read, without text. A handle with no record
    // leaves code at 0, which logsOn and resolvesConnectIdentifiers expect after a call that
    // succeeded.
    sb4 code = 0;
    OCIErrorGet(err, 1, nullptr, &code, nullptr, 0, HTYPE_ERROR);
    return code;
}

// An environment with an error, server, service context and session handle,
// set up as a binding sets them up before it logs on.
struct Connection {
    // Every pointer starts null, and the destructor skips null ones. A test may null one, as
    // SessionEndedThroughFreedHandle does, to keep it from being freed twice.
    Env *env = nullptr;
    Error *err = nullptr;
    Server *server = nullptr;
    SvcCtx *svc = nullptr;
    Session *session = nullptr;

    Connection()
    {
        // AL32UTF8 for both charset and national charset. WrongCharset shows another charset
        // refused, so the non-ASCII names and values in the sample only come through this way.
        OCIEnvNlsCreate(&env, THREADED, nullptr, nullptr, nullptr, nullptr, 0, nullptr, CHARSET_AL32UTF8,
                        CHARSET_AL32UTF8);
        // Allocation statuses go unchecked. A handle that failed to allocate stays null, and the
        // destructor passes over it.
        OCIHandleAlloc(env, reinterpret_cast<void **>(&err), HTYPE_ERROR, 0, nullptr);
        OCIHandleAlloc(env, reinterpret_cast<void **>(&server), HTYPE_SERVER, 0, nullptr);
        OCIHandleAlloc(env, reinterpret_cast<void **>(&svc), HTYPE_SVCCTX, 0, nullptr);
        OCIHandleAlloc(env, reinterpret_cast<void **>(&session), HTYPE_SESSION, 0, nullptr);
    }

    ~Connection()
    {
        // Children are freed before their environment, the session first and the environment last,
        // because freeing an environment that still has children counts as misuse
        // (EnvFreedWithChildren). The destructor neither ends the session nor detaches. A
        // connection dropped while still logged on therefore leaves both to the frees, which
        // losesTheSessionMidFetch counts as two leak warnings.
        for (auto [handle, type] : {std::pair<void *, ub4>{session, HTYPE_SESSION}, {svc, HTYPE_SVCCTX},
                                    {server, HTYPE_SERVER}, {err, HTYPE_ERROR}, {env, HTYPE_ENV}}) {
            if (handle)
                OCIHandleFree(handle, type);
        }
    }

    sword attach(const QByteArray &db = "TORVELAN")
    {
        // The identifier's length is passed, not its NUL, so only db.size() bytes count.
        // resolvesConnectIdentifiers shows "TORVELANX" with length 8 resolving as TORVELAN.
        return OCIServerAttach(server, err, reinterpret_cast<const OraText *>(db.data()), db.size(), DEFAULT);
    }

    sword logOn(QByteArray user, QByteArray password)
    {
        // The order a binding uses: the server goes onto the service context, user and password
        // onto the session, then the session onto the service context before OCISessionBegin. The
        // arguments are taken by value because OCIAttrSet wants writable pointers. Attribute
        // statuses are not checked; only the begin's status is returned.
        OCIAttrSet(svc, HTYPE_SVCCTX, server, 0, ATTR_SERVER, err);
        OCIAttrSet(session, HTYPE_SESSION, user.data(), ub4(user.size()), ATTR_USERNAME, err);
        OCIAttrSet(session, HTYPE_SESSION, password.data(), ub4(password.size()), ATTR_PASSWORD, err);
        OCIAttrSet(svc, HTYPE_SVCCTX, session, 0, ATTR_SESSION, err);
        return OCISessionBegin(svc, err, session, CRED_RDBMS, DEFAULT);
    }

    // Attached and logged on, or the test fails.
    void open(const QByteArray &user = "system", const QByteArray &password = "manager")
    {
        // The defaults name the account that may read the DBA_ and V$ views. scott/tiger may read
        // only the test table.
        QCOMPARE(attach(), SUCCESS);
        QCOMPARE(logOn(user, password), SUCCESS);
    }

    void close()
    {
        // Rollback, session end, detach, in that order. Detaching while the session is still begun
        // is misuse ORA-01010, as DetachWithSessionBegun shows.
        QCOMPARE(OCITransRollback(svc, err, DEFAULT), SUCCESS);
        QCOMPARE(OCISessionEnd(svc, err, session, DEFAULT), SUCCESS);
        QCOMPARE(OCIServerDetach(server, err, DEFAULT), SUCCESS);
    }

    Stmt *prepare(const QByteArray &sql)
    {
        // Stays null when the prepare fails. losesTheSessionMidFetch expects exactly that once the
        // session is gone.
        Stmt *stmt = nullptr;
        OCIStmtPrepare2(svc, &stmt, err, reinterpret_cast<const OraText *>(sql.data()), ub4(sql.size()), nullptr,
                        0, NTV_SYNTAX, DEFAULT);
        return stmt;
    }

    // Zero iterations, so a query fetches nothing at execute time and needs no defines yet.
    // fetchesInBatches shows that iterations of 1 without defines fail with ORA-24333.
    sword execute(Stmt *stmt) { return OCIStmtExecute(svc, stmt, err, 0, 0, nullptr, nullptr, DEFAULT); }
};

// One column described by the client.
struct Described {
    // The widths match what each attribute writes: type and size as ub2, precision as sb2, scale
    // as sb1. A NUMBER without precision reports scale -127, which still fits the signed byte.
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
    // Positions are 1-based; describesColumns asks for i + 1.
    OCIParamGet(stmt, HTYPE_STMT, err, &param, position);
    OraText *name = nullptr;
    ub4 nameLength = 0;
    OCIAttrGet(param, DTYPE_PARAM, &name, &nameLength, ATTR_NAME, err);
    // Copied into the result before OCIDescriptorFree below, so the returned name never points
    // into the freed descriptor.
    column.name = QByteArray(reinterpret_cast<const char *>(name), int(nameLength));
    OCIAttrGet(param, DTYPE_PARAM, &column.type, nullptr, ATTR_DATA_TYPE, err);
    OCIAttrGet(param, DTYPE_PARAM, &column.size, nullptr, ATTR_DATA_SIZE, err);
    OCIAttrGet(param, DTYPE_PARAM, &column.precision, nullptr, ATTR_PRECISION, err);
    // describesTypes expects scale 6 for TIMESTAMP(6) and -127 for a bare NUMBER or a ROUND or
    // COUNT expression.
    OCIAttrGet(param, DTYPE_PARAM, &column.scale, nullptr, ATTR_SCALE, err);
    // Each descriptor taken with OCIParamGet is freed here. happyPath's live-handle count would
    // show one left behind.
    OCIDescriptorFree(param, DTYPE_PARAM);
    return column;
}

// A fetched row as text, NULL shown as "<NULL>".
using Row = QList<QByteArray>;

// Every column defined as text and the rows fetched `batch` at a time, as
// the program's grids read them; the fetch statuses are kept in `statuses`.
struct TextFetch {
    // Bytes per value. The widest described column, the data file name at 513, fits. A longer
    // value would be cut, and with the indicators given here it would not be reported as an error.
    static constexpr sb4 width = 600;
    // Rows per fetch call. It must be set before define, because the buffers are sized from it;
    // countsFetchRoundTrips sets it first.
    ub4 batch = 4;

    ub4 columns = 0;
    // One buffer per column, each holding batch slots: row r's value starts at r * width, and its
    // indicator and length sit at index r.
    std::vector<std::vector<char>> values;
    std::vector<std::vector<sb2>> indicators;
    std::vector<std::vector<ub2>> lengths;
    QList<Row> rows;
    QList<sword> statuses;

    sword define(Stmt *stmt, Error *err)
    {
        // Needs an executed statement, since the column count comes from the describe that execute
        // brought.
        OCIAttrGet(stmt, HTYPE_STMT, &columns, nullptr, ATTR_PARAM_COUNT, err);
        // assign reallocates, so a second define call drops the buffers the earlier defines
        // pointed at.
        values.assign(columns, std::vector<char>(width * batch));
        indicators.assign(columns, std::vector<sb2>(batch));
        lengths.assign(columns, std::vector<ub2>(batch));
        for (ub4 c = 0; c < columns; ++c) {
            Define *define = nullptr;
            // Every column as SQLT_CHR text with its own indicator and length arrays. Row 2 of the
            // test table's column 2 is NULL and reads back as indicator -1.
            const sword status = OCIDefineByPos(stmt, &define, err, c + 1, values[c].data(), width, SQLT_CHR,
                                                indicators[c].data(), lengths[c].data(), nullptr, DEFAULT);
            // Stops at the first define that fails, so failsADefine sees ORA-04030 from column 1,
            // and no later column is defined.
            if (status != SUCCESS)
                return status;
        }
        return SUCCESS;
    }

    // Fetches until OCI_NO_DATA or an error; returns the last status.
    sword fetchAll(Stmt *stmt, Error *err)
    {
        sword status = SUCCESS;
        // SUCCESS_WITH_INFO keeps the loop going like SUCCESS. The loop ends on NO_DATA or ERROR,
        // and that status is returned.
        while (status == SUCCESS || status == SUCCESS_WITH_INFO) {
            status = OCIStmtFetch2(stmt, err, batch, FETCH_NEXT, 0, DEFAULT);
            // Kept before the rows are read. happyPath's 7 rows in batches of 4 give {SUCCESS,
            // NO_DATA}: the first call places 4 rows, and the second places the last 3 while
            // reporting NO_DATA.
            statuses << status;
            ub4 fetched = 0;
            // The rows placed by this call alone, always from slot 0. The call that answers
            // NO_DATA may still have placed rows, so they are collected after every call.
            OCIAttrGet(stmt, HTYPE_STMT, &fetched, nullptr, ATTR_ROWS_FETCHED, err);
            for (ub4 r = 0; r < fetched; ++r) {
                Row row;
                for (ub4 c = 0; c < columns; ++c) {
                    // -1 means NULL, and the length is not read for it. Any other value takes
                    // lengths[c][r] bytes, which for an uncut value is its full length.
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

// The rows of `sql` as text, for a connection already open.
QList<Row> queryText(Connection &c, const QByteArray &sql)
{
    // Failures are not reported. An error at prepare, execute, define or fetch returns the rows
    // got so far, possibly none, and callers see it only as rows that differ from what they
    // expect.
    Stmt *stmt = c.prepare(sql);
    TextFetch fetch;
    if (c.execute(stmt) == SUCCESS && fetch.define(stmt, c.err) == SUCCESS)
        fetch.fetchAll(stmt, c.err);
    // Released whatever happened, so a failing query leaves no live statement behind.
    OCIStmtRelease(stmt, c.err, nullptr, 0, DEFAULT);
    return fetch.rows;
}

// Ways a binding can break the client's rules, each provoked on an open
// connection with the test table's statement prepared and not executed.
enum class Misuse {
    // catchesMisuse_data pairs each value with the status and ORA code it must produce; the order
    // has no meaning.
    FetchBeforeExecute,
    WrongHandleType,
    FreedHandle,
    ForeignEnvironment,
    UnknownAttribute,
    PrefetchOfWrongSize,
    ParamOutOfRange,
    DefineOutOfRange,
    UnsupportedConversion,
    FetchWithoutDefines,
    FetchAfterEnd,
    NullWithoutIndicator,
    CutWithoutIndicator,
    ReleasedWithHandleFree,
    EnvFreedWithChildren,
    DetachWithSessionBegun,
    SessionEndedTwice,
    SessionEndedThroughFreedHandle,
    NullHandleFreed,
    WrongCharset,
    SessionFreedWhileBegun,
    ServerFreedWhileAttached,
    ThreadKeyLeftAtEnvironmentFree,
};

// Returns the status of the one offending call. catchesMisuse also requires the misuse counter to
// rise by exactly one, so each case breaks one rule and otherwise calls correctly. The statement
// is typesSql, prepared but not yet executed.
sword provoke(Misuse misuse, Connection &c, Stmt *stmt)
{
    const auto fetch = [&](ub4 rows) { return OCIStmtFetch2(stmt, c.err, rows, FETCH_NEXT, 0, DEFAULT); };
    // Declared before the switch because a case label may not jump past the initialization of an
    // object like this. FetchAfterEnd, NullWithoutIndicator and CutWithoutIndicator share it.
    TextFetch text;
    switch (misuse) {
    case Misuse::FetchBeforeExecute:
        return fetch(1);
    case Misuse::WrongHandleType:
        // The error handle passed where a statement belongs. The library must notice from the
        // handle itself and answer INVALID_HANDLE without writing a code.
        return OCIStmtExecute(c.svc, reinterpret_cast<Stmt *>(c.err), c.err, 0, 0, nullptr, nullptr, DEFAULT);
    case Misuse::FreedHandle: {
        // A handle allocated and freed at once, so its pointer names a handle that no longer
        // exists when execute receives it as the error handle.
        void *err = nullptr;
        OCIHandleAlloc(c.env, &err, HTYPE_ERROR, 0, nullptr);
        OCIHandleFree(err, HTYPE_ERROR);
        return OCIStmtExecute(c.svc, stmt, static_cast<Error *>(err), 0, 0, nullptr, nullptr, DEFAULT);
    }
    case Misuse::ForeignEnvironment: {
        // A complete second connection whose error handle belongs to another environment. The
        // status is taken before other is destroyed on return.
        Connection other;
        return OCIStmtExecute(c.svc, stmt, other.err, 0, 0, nullptr, nullptr, DEFAULT);
    }
    case Misuse::UnknownAttribute: {
        ub4 value = 0;
        // ATTR_USERNAME is a session attribute, asked of a statement handle here, which the table
        // expects as ORA-24315.
        return OCIAttrGet(stmt, HTYPE_STMT, &value, nullptr, ATTR_USERNAME, c.err);
    }
    case Misuse::PrefetchOfWrongSize: {
        // Prefetch rows takes a ub4, as countsFetchRoundTrips sets it. A two-byte value with size
        // 2 must be refused with ORA-24328.
        ub2 rows = 10;
        return OCIAttrSet(stmt, HTYPE_STMT, &rows, sizeof rows, ATTR_PREFETCH_ROWS, c.err);
    }
    case Misuse::ParamOutOfRange: {
        // The test table has seven columns, so position 8 is one past the last.
        c.execute(stmt);
        void *param = nullptr;
        return OCIParamGet(stmt, HTYPE_STMT, c.err, &param, 8);
    }
    case Misuse::DefineOutOfRange:
    case Misuse::UnsupportedConversion: {
        c.execute(stmt);
        char buffer[8];
        Define *define = nullptr;
        // DefineOutOfRange defines text at position 8. UnsupportedConversion defines column 2, a
        // text column, into SQLT_INT. The buffer is 8 bytes with a stated size of 4, so neither
        // define could overrun it.
        const bool outOfRange = misuse == Misuse::DefineOutOfRange;
        return OCIDefineByPos(stmt, &define, c.err, outOfRange ? 8 : 2, buffer, 4, outOfRange ? SQLT_CHR : SQLT_INT,
                              nullptr, nullptr, nullptr, DEFAULT);
    }
    case Misuse::FetchWithoutDefines:
        // Executed but nothing defined, so the fetch has nowhere to put a row (ORA-24374).
        c.execute(stmt);
        return fetch(1);
    case Misuse::FetchAfterEnd:
        // fetchAll runs until NO_DATA, and the fetch after that is the misuse (ORA-01002).
        c.execute(stmt);
        text.define(stmt, c.err);
        text.fetchAll(stmt, c.err);
        return fetch(1);
    case Misuse::NullWithoutIndicator:
    case Misuse::CutWithoutIndicator: {
        c.execute(stmt);
        text.define(stmt, c.err);
        // Column 2 again: row 1 holds 14 bytes, row 2 a NULL.
        char buffer[2 * 16];
        Define *define = nullptr;
        // The cut case gives 3 bytes for 14 and fetches one row, so the value cannot fit. The NULL
        // case gives 16-byte slots for two rows: row 1 fits, and row 2's NULL has no indicator to
        // land in. buffer holds two 16-byte slots, enough for either.
        OCIDefineByPos(stmt, &define, c.err, 2, buffer, misuse == Misuse::CutWithoutIndicator ? 3 : 16, SQLT_CHR,
                       nullptr, nullptr, nullptr, DEFAULT);
        return fetch(misuse == Misuse::CutWithoutIndicator ? 1 : 2);
    }
    case Misuse::ReleasedWithHandleFree:
        // A statement from OCIStmtPrepare2 must go back through OCIStmtRelease. catchesMisuse
        // releases it afterwards and expects SUCCESS, so the refused free must leave the statement
        // live.
        return OCIHandleFree(stmt, HTYPE_STMT);
    case Misuse::EnvFreedWithChildren:
        // Session, service context, server and error handle are all still live under this
        // environment.
        return OCIHandleFree(c.env, HTYPE_ENV);
    case Misuse::DetachWithSessionBegun:
        return OCIServerDetach(c.server, c.err, DEFAULT);
    case Misuse::SessionEndedTwice:
        // The first end succeeds. Only the second is the misuse (ORA-01012).
        OCISessionEnd(c.svc, c.err, c.session, DEFAULT);
        return OCISessionEnd(c.svc, c.err, c.session, DEFAULT);
    case Misuse::SessionEndedThroughFreedHandle:
        // A null session stands for the one set on the service context.
        OCISessionEnd(c.svc, c.err, c.session, DEFAULT);
        // std::exchange nulls c.session so the destructor does not free the session a second time.
        OCIHandleFree(std::exchange(c.session, nullptr), HTYPE_SESSION);
        return OCISessionEnd(c.svc, c.err, nullptr, DEFAULT);
    case Misuse::NullHandleFreed:
        // Null is refused as INVALID_HANDLE and still counted as misuse.
        return OCIHandleFree(nullptr, HTYPE_SESSION);
    case Misuse::SessionFreedWhileBegun:
        // The free succeeds, as the table's comment says, yet the counter must still rise.
        return OCIHandleFree(c.session, HTYPE_SESSION);
    case Misuse::ServerFreedWhileAttached:
        return OCIHandleFree(c.server, HTYPE_SERVER);
    case Misuse::ThreadKeyLeftAtEnvironmentFree: {
        Connection other;
        ThreadKey *key = nullptr;
        // Process init comes before the key is made. The key is destroyed only after the
        // environment free, so that free finds it live and answers ERROR.
        OCIThreadProcessInit();
        OCIThreadKeyInit(other.env, other.err, &key, nullptr);
        const sword status = OCIHandleFree(other.env, HTYPE_ENV);
        OCIThreadKeyDestroy(other.env, other.err, &key);
        return status;
    }
    case Misuse::WrongCharset: {
        // Seeded with a non-null pointer that is no environment at all, so the test can tell
        // whether the call wrote null back. Any non-null result, the untouched seed included,
        // returns SUCCESS and fails the row that expects ERROR.
        Env *env = reinterpret_cast<Env *>(&c);
        const sword status = OCIEnvNlsCreate(&env, DEFAULT, nullptr, nullptr, nullptr, nullptr, 0, nullptr, 871, 871);
        return env ? SUCCESS : status; // no environment may come back
    }
    }
    // Every case returns, so this is reached only for a value outside the enumeration.
    return SUCCESS;
}

} // namespace

// Required before Misuse can be a QTest column and be read back with QFETCH.
Q_DECLARE_METATYPE(Misuse)

class tst_Standin : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void happyPath();
    void describesColumns_data();
    void describesColumns();
    void describesTypes_data();
    void describesTypes();
    void reportsErrors();
    void logsOn_data();
    void logsOn();
    void resolvesConnectIdentifiers_data();
    void resolvesConnectIdentifiers();
    void answersOnlyKnownStatements_data();
    void answersOnlyKnownStatements();
    void catchesMisuse_data();
    void catchesMisuse();
    void freesWhatTheEnvironmentTakesAlong();
    void encodesNumbers_data();
    void encodesNumbers();
    void convertsTypedValues();
    void returnsTestTablesAsText();
    void fetchesInBatches();
    void countsFetchRoundTrips_data();
    void countsFetchRoundTrips();
    void holdsTheSampleInstance();
    void generatesSessions();
    void injectsFaults_data();
    void injectsFaults();
    void losesTheSessionMidFetch();
    void breaksASlowLogoff();
    void failsADefine();
    void reportsAnotherRelease();
    void parsesFaultSets_data();
    void parsesFaultSets();
    void tracesWithoutPasswords();
    void brokenBuildLacksFetch();
};

void tst_Standin::init()
{
    // Runs before every test function and every data row. Counts compared as absolute values, such
    // as attach 1 or fetch 34, hold only because of this reset.
    standinReset();
}

// The whole life of a monitoring query: nothing left live, no misuse.
void tst_Standin::happyPath()
{
    // Taken as a baseline, and the result compared relative to it, rather than assuming zero live
    // handles at the start.
    const long handlesBefore = standinCounts().liveHandles;
    {
        Connection c;
        c.open();
        Stmt *stmt = c.prepare(tablespacesSql);
        QVERIFY(stmt);
        QCOMPARE(QByteArray(standinLastStatement()), tablespacesSql);
        QCOMPARE(c.execute(stmt), SUCCESS);

        ub2 type = 0;
        QCOMPARE(OCIAttrGet(stmt, HTYPE_STMT, &type, nullptr, ATTR_STMT_TYPE, c.err), SUCCESS);
        QCOMPARE(type, STMT_SELECT);
        // A UTF-8 column name. It comes through unchanged because the environment is AL32UTF8.
        QCOMPARE(describe(stmt, c.err, 3).name, QByteArray("MB Tamaño"));

        TextFetch fetch;
        QCOMPARE(fetch.define(stmt, c.err), SUCCESS);
        QCOMPARE(fetch.fetchAll(stmt, c.err), NO_DATA);
        QCOMPARE(fetch.rows.size(), 7);
        // Batches of 4 over 7 rows: 4 with SUCCESS, then 3 with NO_DATA.
        QCOMPARE(fetch.statuses, (QList<sword>{SUCCESS, NO_DATA}));
        QCOMPARE(fetch.rows.first(), (Row{"USERS", "ONLINE", "32767.99", "3071.98", "29696.01"}));

        QCOMPARE(OCIStmtRelease(stmt, c.err, nullptr, 0, DEFAULT), SUCCESS);
        c.close();
    }
    const StandinCounters after = standinCounts();
    QCOMPARE(after.liveHandles, handlesBefore);
    QCOMPARE(after.liveStatements, 0L);
    QCOMPARE(after.liveSessions, 0L);
    QCOMPARE(after.misuse, 0L);
    QCOMPARE(after.leakWarnings, 0L);
    QCOMPARE(after.attach, 1L);
    QCOMPARE(after.logon, 1L);
    QCOMPARE(after.execute, 1L);
    // Two fetch calls, matching the two statuses. The execute fetched nothing, so it adds no
    // fetch.
    QCOMPARE(after.fetch, 2L);
    QCOMPARE(after.release, 1L);
}

void tst_Standin::describesColumns_data()
{
    QTest::addColumn<QByteArray>("sql");
    QTest::addColumn<QList<QByteArray>>("names");
    QTest::addColumn<QList<int>>("types");

    // ROUND expressions are described as SQLT_NUM. The tablespace and state names are SQLT_CHR.
    QTest::newRow("tablespaces") << tablespacesSql
                                 << QList<QByteArray>{"Tablespace", "Estado", "MB Tamaño", "MB Usados", "MB Libres"}
                                 << QList<int>{SQLT_CHR, SQLT_CHR, SQLT_NUM, SQLT_NUM, SQLT_NUM};
    QTest::newRow("data files") << dataFilesSql << QList<QByteArray>{"NOMBRE", "TAMAÑO", "ESTADO"}
                                << QList<int>{SQLT_CHR, SQLT_NUM, SQLT_CHR};
    QTest::newRow("sessions by program") << sessionsByProgramSql
                                         << QList<QByteArray>{"APLICACION", "NUMERO_SESIONES"}
                                         << QList<int>{SQLT_CHR, SQLT_NUM};
    QTest::newRow("sessions by user") << sessionsByUserSql
                                      << QList<QByteArray>{"OSUSER", "USERNAME", "MACHINE", "PROGRAM"}
                                      << QList<int>{SQLT_CHR, SQLT_CHR, SQLT_CHR, SQLT_CHR};
    // CHAR is SQLT_AFC, unlike VARCHAR2's SQLT_CHR. The BINARY_DOUBLE column is SQLT_IBDOUBLE.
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
    Stmt *stmt = c.prepare(sql);
    QCOMPARE(c.execute(stmt), SUCCESS);
    ub4 count = 0;
    OCIAttrGet(stmt, HTYPE_STMT, &count, nullptr, ATTR_PARAM_COUNT, c.err);
    // The column count must equal the expected names, so an extra or missing column fails before
    // the per-column checks.
    QCOMPARE(count, ub4(names.size()));
    for (ub4 i = 0; i < count; ++i) {
        const Described column = describe(stmt, c.err, i + 1);
        QCOMPARE(column.name, names[int(i)]);
        QCOMPARE(int(column.type), types[int(i)]);
    }
    OCIStmtRelease(stmt, c.err, nullptr, 0, DEFAULT);
    c.close();
    QCOMPARE(standinCounts().misuse, 0L);
}

void tst_Standin::describesTypes_data()
{
    QTest::addColumn<QByteArray>("sql");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("precision");
    QTest::addColumn<int>("scale");

    QTest::newRow("NUMBER(10,0)") << QByteArray(typesSql) << 1 << int(SQLT_NUM) << 22 << 10 << 0;
    // 40 characters at the four bytes AL32UTF8 allows each: 160.
    QTest::newRow("VARCHAR2(40 CHAR): four bytes a character") << QByteArray(typesSql) << 2 << int(SQLT_CHR) << 160 << 0 << 0;
    // A NUMBER without precision reports precision 0 and scale -127. The ROUND and COUNT rows
    // below expect the same for expressions.
    QTest::newRow("NUMBER") << QByteArray(typesSql) << 3 << int(SQLT_NUM) << 22 << 0 << -127;
    QTest::newRow("CHAR(3)") << QByteArray(typesSql) << 4 << int(SQLT_AFC) << 3 << 0 << 0;
    QTest::newRow("DATE") << QByteArray(typesSql) << 5 << int(SQLT_DAT) << 7 << 0 << 0;
    QTest::newRow("TIMESTAMP(6)") << QByteArray(typesSql) << 6 << int(SQLT_TIMESTAMP) << 11 << 0 << 6;
    QTest::newRow("BINARY_DOUBLE") << QByteArray(typesSql) << 7 << int(SQLT_IBDOUBLE) << 8 << 0 << 0;
    QTest::newRow("ROUND") << tablespacesSql << 3 << int(SQLT_NUM) << 22 << 0 << -127;
    QTest::newRow("COUNT") << sessionsByProgramSql << 2 << int(SQLT_NUM) << 22 << 0 << -127;
    QTest::newRow("file name") << dataFilesSql << 1 << int(SQLT_CHR) << 513 << 0 << 0;
    QTest::newRow("program") << sessionsByUserSql << 4 << int(SQLT_CHR) << 84 << 0 << 0;
}

void tst_Standin::describesTypes()
{
    QFETCH(QByteArray, sql);
    QFETCH(int, position);
    QFETCH(int, type);
    QFETCH(int, size);
    QFETCH(int, precision);
    QFETCH(int, scale);

    Connection c;
    c.open();
    Stmt *stmt = c.prepare(sql);
    QCOMPARE(c.execute(stmt), SUCCESS);
    const Described column = describe(stmt, c.err, ub4(position));
    QCOMPARE(int(column.type), type);
    QCOMPARE(int(column.size), size);
    QCOMPARE(int(column.precision), precision);
    QCOMPARE(int(column.scale), scale);
    OCIStmtRelease(stmt, c.err, nullptr, 0, DEFAULT);
    c.close();
}

// One record per failed call, read whole or cut to the buffer, and nothing
// once a later call succeeded.
void tst_Standin::reportsErrors()
{
    Connection c;
    // The attach status is not checked; only the logon's ERROR is.
    c.attach();
    QCOMPARE(c.logOn("system", "wrong"), ERROR);

    OraText text[ERROR_MAXMSG_SIZE];
    sb4 code = 0;
    QCOMPARE(OCIErrorGet(c.err, 1, nullptr, &code, text, sizeof text, HTYPE_ERROR), SUCCESS);
    QCOMPARE(code, 1017);
    QCOMPARE(QByteArray(reinterpret_cast<char *>(text)),
             QByteArray("ORA-01017: invalid username/password; logon denied\n"));
    // A 10-byte buffer takes the first 9 characters, "ORA-01017", plus the NUL.
    QCOMPARE(OCIErrorGet(c.err, 1, nullptr, &code, text, 10, HTYPE_ERROR), SUCCESS);
    QCOMPARE(QByteArray(reinterpret_cast<char *>(text)), QByteArray("ORA-01017"));
    // Record 2 does not exist: one failed call leaves a single record.
    QCOMPARE(OCIErrorGet(c.err, 2, nullptr, &code, text, sizeof text, HTYPE_ERROR), NO_DATA);

    QCOMPARE(c.logOn("system", "manager"), SUCCESS);
    // The successful logon cleared the record left by the failed one.
    QCOMPARE(OCIErrorGet(c.err, 1, nullptr, &code, text, sizeof text, HTYPE_ERROR), NO_DATA);
    c.close();
}

void tst_Standin::logsOn_data()
{
    QTest::addColumn<QByteArray>("user");
    QTest::addColumn<QByteArray>("password");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("code");
    QTest::addColumn<long>("sessions");

    QTest::newRow("system") << QByteArray("system") << QByteArray("manager") << SUCCESS << 0 << 1L;
    // User names match in any case; passwords must match exactly, as the next row shows.
    QTest::newRow("user name in any case") << QByteArray("SyStEm") << QByteArray("manager") << SUCCESS << 0 << 1L;
    QTest::newRow("password case matters") << QByteArray("system") << QByteArray("MANAGER") << ERROR << 1017 << 0L;
    QTest::newRow("unknown user") << QByteArray("nobody") << QByteArray("manager") << ERROR << 1017 << 0L;
    QTest::newRow("empty user") << QByteArray() << QByteArray("manager") << ERROR << 1017 << 0L;
    // An empty password gives ORA-01005, unlike the empty user's ORA-01017.
    QTest::newRow("empty password") << QByteArray("system") << QByteArray() << ERROR << 1005 << 0L;
    QTest::newRow("locked") << QByteArray("locked") << QByteArray("locked") << ERROR << 28000 << 0L;
    // The password is checked before the lock: a wrong one on the locked account still gives
    // ORA-01017.
    QTest::newRow("locked, wrong password") << QByteArray("locked") << QByteArray("x") << ERROR << 1017 << 0L;
    // SUCCESS_WITH_INFO still begins a session, so liveSessions is 1 and the session is ended
    // below.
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
    QCOMPARE(standinCounts().liveSessions, sessions);
    QCOMPARE(standinCounts().misuse, 0L);
    // Only a session that began is ended. Ending one that never began would count as misuse and
    // fail the misuse check.
    if (sessions)
        QCOMPARE(OCISessionEnd(c.svc, c.err, c.session, DEFAULT), SUCCESS);
    QCOMPARE(OCIServerDetach(c.server, c.err, DEFAULT), SUCCESS);
}

void tst_Standin::resolvesConnectIdentifiers_data()
{
    QTest::addColumn<QByteArray>("identifier");
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("code");

    // Length 0 names the default database.
    QTest::newRow("default database") << QByteArray() << 0 << 0;
    QTest::newRow("alias") << QByteArray("TORVELAN") << 8 << 0;
    QTest::newRow("alias in lower case") << QByteArray("torvelan") << 8 << 0;
    QTest::newRow("length, not the NUL, ends it") << QByteArray("TORVELANX") << 8 << 0;
    // The trailing blank is part of the identifier, so it does not resolve (ORA-12154).
    QTest::newRow("trailing blank") << QByteArray("TORVELAN ") << 9 << 12154;
    QTest::newRow("other alias") << QByteArray("ORCL") << 4 << 12154;
    QTest::newRow("host and port") << QByteArray("dbhost:1521/TORVELAN") << 20 << 12154;
}

void tst_Standin::resolvesConnectIdentifiers()
{
    QFETCH(QByteArray, identifier);
    QFETCH(int, length);
    QFETCH(int, code);

    Connection c;
    const sword status =
        OCIServerAttach(c.server, c.err, reinterpret_cast<const OraText *>(identifier.data()), length, DEFAULT);
    QCOMPARE(status, code ? ERROR : SUCCESS);
    QCOMPARE(errorCode(c.err), code);
    // An attach counts even when it fails to resolve.
    QCOMPARE(standinCounts().attach, 1L);
    if (status == SUCCESS)
        QCOMPARE(OCIServerDetach(c.server, c.err, DEFAULT), SUCCESS);
}

void tst_Standin::answersOnlyKnownStatements_data()
{
    QTest::addColumn<QByteArray>("user");
    QTest::addColumn<QByteArray>("password");
    QTest::addColumn<QByteArray>("sql");
    QTest::addColumn<int>("code");

    // A copy, so that chopped() below works on a value of its own.
    const QByteArray tablespaces = tablespacesSql;
    QTest::newRow("system reads DBA_ views") << QByteArray("system") << QByteArray("manager") << tablespaces << 0;
    QTest::newRow("scott may not") << QByteArray("scott") << QByteArray("tiger") << tablespaces << 942;
    QTest::newRow("nor V$ views") << QByteArray("scott") << QByteArray("tiger") << sessionsByUserSql
                                  << 942;
    QTest::newRow("scott reads the test table") << QByteArray("scott") << QByteArray("tiger") << QByteArray(typesSql)
                                                << 0;
    // chopped(2) drops the final CR LF, and the text then no longer matches a known statement.
    QTest::newRow("last line without CR LF") << QByteArray("system") << QByteArray("manager") << tablespaces.chopped(2)
                                             << 942;
    QTest::newRow("LF alone") << QByteArray("system") << QByteArray("manager")
                              << QByteArray(sessionsByUserSql).replace("\r\n", "\n") << 942;
    QTest::newRow("unknown query") << QByteArray("system") << QByteArray("manager")
                                   << QByteArray("select * from dual\r\n") << 942;
    // A statement that is no query is refused with ORA-00900 rather than the unknown query's
    // ORA-00942.
    QTest::newRow("not a query") << QByteArray("system") << QByteArray("manager")
                                 << QByteArray("  DELETE FROM scott.emp\r\n") << 900;
    QTest::newRow("the sessions' activity") << QByteArray("system") << QByteArray("manager") << activitySql << 0;
    QTest::newRow("scott may not read it") << QByteArray("scott") << QByteArray("tiger") << activitySql << 942;
    // The statement text is built for a given SQL id. An id no session runs still executes with
    // code 0; it simply finds nothing.
    const QByteArray statementText = *ActivityStatements::sqlTextStatement(u"7h35uxf5uhmm1");
    QTest::newRow("a statement's text") << QByteArray("system") << QByteArray("manager") << statementText << 0;
    QTest::newRow("nor that") << QByteArray("scott") << QByteArray("tiger") << statementText << 942;
    QTest::newRow("an id nobody runs") << QByteArray("system") << QByteArray("manager")
                                       << *ActivityStatements::sqlTextStatement(u"0000000000000") << 0;
    // A server would run whatever the quotes let in; this one knows only a plain literal.
    QTest::newRow("a literal broken open") << QByteArray("system") << QByteArray("manager")
                                           << QByteArray(statementText).replace("7h35uxf5uhmm1", "x' or 'a' = 'a")
                                           << 942;
}

void tst_Standin::answersOnlyKnownStatements()
{
    QFETCH(QByteArray, user);
    QFETCH(QByteArray, password);
    QFETCH(QByteArray, sql);
    QFETCH(int, code);

    Connection c;
    c.open(user, password);
    Stmt *stmt = c.prepare(sql);
    // The code decides the status: 0 expects SUCCESS, anything else ERROR.
    QCOMPARE(c.execute(stmt), code ? ERROR : SUCCESS);
    QCOMPARE(errorCode(c.err), code);
    OCIStmtRelease(stmt, c.err, nullptr, 0, DEFAULT);
    c.close();
    QCOMPARE(standinCounts().misuse, 0L);
}

void tst_Standin::catchesMisuse_data()
{
    QTest::addColumn<Misuse>("misuse");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("code");

    QTest::newRow("fetch before execute") << Misuse::FetchBeforeExecute << ERROR << 24338;
    QTest::newRow("wrong handle type") << Misuse::WrongHandleType << INVALID_HANDLE << 0;
    QTest::newRow("freed handle") << Misuse::FreedHandle << INVALID_HANDLE << 0;
    QTest::newRow("handle of another environment") << Misuse::ForeignEnvironment << INVALID_HANDLE << 0;
    QTest::newRow("unknown attribute") << Misuse::UnknownAttribute << ERROR << 24315;
    QTest::newRow("prefetch of two bytes") << Misuse::PrefetchOfWrongSize << ERROR << 24328;
    QTest::newRow("param past the last column") << Misuse::ParamOutOfRange << ERROR << 24334;
    QTest::newRow("define past the last column") << Misuse::DefineOutOfRange << ERROR << 1007;
    QTest::newRow("text column into an integer") << Misuse::UnsupportedConversion << ERROR << 932;
    QTest::newRow("fetch without defines") << Misuse::FetchWithoutDefines << ERROR << 24374;
    QTest::newRow("fetch after the end") << Misuse::FetchAfterEnd << ERROR << 1002;
    QTest::newRow("NULL without indicator") << Misuse::NullWithoutIndicator << ERROR << 1405;
    QTest::newRow("cut without indicator") << Misuse::CutWithoutIndicator << ERROR << 1406;
    QTest::newRow("prepared statement freed") << Misuse::ReleasedWithHandleFree << INVALID_HANDLE << 0;
    QTest::newRow("environment freed first") << Misuse::EnvFreedWithChildren << ERROR << 0;
    QTest::newRow("detach before session end") << Misuse::DetachWithSessionBegun << ERROR << 1010;
    QTest::newRow("session ended twice") << Misuse::SessionEndedTwice << ERROR << 1012;
    QTest::newRow("session ended through its freed handle")
        << Misuse::SessionEndedThroughFreedHandle << INVALID_HANDLE << 0;
    QTest::newRow("null handle freed") << Misuse::NullHandleFreed << INVALID_HANDLE << 0;
    // The client frees them all the same, but only a faulty caller leaves that to it.
    QTest::newRow("session freed while begun") << Misuse::SessionFreedWhileBegun << SUCCESS << 0;
    QTest::newRow("server freed while attached") << Misuse::ServerFreedWhileAttached << SUCCESS << 0;
    QTest::newRow("thread key left at environment free") << Misuse::ThreadKeyLeftAtEnvironmentFree << ERROR << 0;
    QTest::newRow("charset other than AL32UTF8") << Misuse::WrongCharset << ERROR << 0;
}

void tst_Standin::catchesMisuse()
{
    QFETCH(Misuse, misuse);
    QFETCH(int, status);
    QFETCH(int, code);

    Connection c;
    c.open();
    Stmt *stmt = c.prepare(typesSql);
    // Read after open and prepare, so only the provoked misuse can raise the counter by one.
    const long before = standinCounts().misuse;
    QCOMPARE(provoke(misuse, c, stmt), status);
    QCOMPARE(errorCode(c.err), code);
    QCOMPARE(standinCounts().misuse, before + 1);
    // Every misuse must leave the statement releasable, ReleasedWithHandleFree included. The
    // connection is not closed, so its destructor frees what is left.
    QCOMPARE(OCIStmtRelease(stmt, c.err, nullptr, 0, DEFAULT), SUCCESS);
}

// Error handles and descriptors go with their environment, as ODPI-C expects
// of its pooled error handles; another handle left behind is a leak warning.
void tst_Standin::freesWhatTheEnvironmentTakesAlong()
{
    const long handlesBefore = standinCounts().liveHandles;
    Env *env = nullptr;
    QCOMPARE(OCIEnvNlsCreate(&env, THREADED | OBJECT, nullptr, nullptr, nullptr, nullptr, 0, nullptr,
                             CHARSET_AL32UTF8, CHARSET_AL32UTF8),
             SUCCESS);
    void *handle = nullptr;
    // The second allocation overwrites handle, leaving the first error handle reachable only
    // through the environment free.
    QCOMPARE(OCIHandleAlloc(env, &handle, HTYPE_ERROR, 0, nullptr), SUCCESS);
    QCOMPARE(OCIHandleAlloc(env, &handle, HTYPE_ERROR, 0, nullptr), SUCCESS);
    void *timestamps[3] = {};
    QCOMPARE(OCIArrayDescriptorAlloc(env, timestamps, DTYPE_TIMESTAMP, 3, 0, nullptr), SUCCESS);
    // The environment, two error handles and three timestamp descriptors: 6.
    QCOMPARE(standinCounts().liveHandles, handlesBefore + 6);
    QCOMPARE(OCIHandleFree(env, HTYPE_ENV), SUCCESS);
    QCOMPARE(standinCounts().liveHandles, handlesBefore);
    // Error handles and descriptors left for the environment free raise no leak warning.
    QCOMPARE(standinCounts().leakWarnings, 0L);

    // Charsets 0, 0 are accepted as well as AL32UTF8.
    QCOMPARE(OCIEnvNlsCreate(&env, DEFAULT, nullptr, nullptr, nullptr, nullptr, 0, nullptr, 0, 0), SUCCESS);
    QCOMPARE(OCIHandleAlloc(env, &handle, HTYPE_SVCCTX, 0, nullptr), SUCCESS);
    // A service context left behind is freed all the same, so the live handles return to the
    // baseline, but it raises one leak warning and no misuse.
    QCOMPARE(OCIHandleFree(env, HTYPE_ENV), SUCCESS);
    QCOMPARE(standinCounts().liveHandles, handlesBefore);
    QCOMPARE(standinCounts().leakWarnings, 1L);
    QCOMPARE(standinCounts().misuse, 0L);
}

// The sample's decimal texts as the stand-in stores them, through the wire
// library's encoder it shares with the thin client, and TO_CHAR's text of
// the stored value as the stand-in shows it.
void tst_Standin::encodesNumbers_data()
{
    QTest::addColumn<QByteArray>("decimal");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("decoded"); // the server's text of the stored value

    QTest::newRow("0") << QByteArray("0") << QByteArray::fromHex("80") << QByteArray("0");
    QTest::newRow("1") << QByteArray("1") << QByteArray::fromHex("c102") << QByteArray("1");
    QTest::newRow("100") << QByteArray("100") << QByteArray::fromHex("c202") << QByteArray("100");
    // The text shows no leading zero before the point.
    QTest::newRow("0.5") << QByteArray("0.5") << QByteArray::fromHex("c033") << QByteArray(".5");
    QTest::newRow("1234.5678") << QByteArray("1234.5678") << QByteArray::fromHex("c20d23394f")
                               << QByteArray("1234.5678");
    QTest::newRow("-1") << QByteArray("-1") << QByteArray::fromHex("3e6466") << QByteArray("-1");
    QTest::newRow("-0.5") << QByteArray("-0.5") << QByteArray::fromHex("3f3366") << QByteArray("-.5");
    QTest::newRow("-1234.5678") << QByteArray("-1234.5678") << QByteArray::fromHex("3d59432d1766")
                                << QByteArray("-1234.5678");
    // Leading and trailing zeros do not change the stored bytes, and the text of the stored value
    // drops them.
    QTest::newRow("padding zeros") << QByteArray("0100.0500") << QByteArray::fromHex("c2020106")
                                   << QByteArray("100.05");
    // 40 nines: 20 base-100 digits, no terminator even when negative.
    QTest::newRow("40 nines") << QByteArray(40, '9') << QByteArray::fromHex("d4") + QByteArray(20, 100)
                              << QByteArray(40, '9');
    QTest::newRow("-40 nines") << "-" + QByteArray(40, '9') << QByteArray::fromHex("2b") + QByteArray(20, 2)
                               << "-" + QByteArray(40, '9');
    // More digits than fit are rounded, here up to a 1 followed by 42 zeros.
    QTest::newRow("42 nines round up") << QByteArray(42, '9') << QByteArray::fromHex("d602")
                                       << "1" + QByteArray(42, '0');
}

void tst_Standin::encodesNumbers()
{
    QFETCH(QByteArray, decimal);
    QFETCH(QByteArray, bytes);

    QFETCH(QByteArray, decoded);

    const thinwire::Bytes encoded = thinwire::encodeNumber(decimal.toStdString());
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(encoded.data()), qsizetype(encoded.size())), bytes);
    // Decodes the expected bytes, not the encoder's output, so the decoder is checked on its own
    // and not only as the encoder's inverse.
    const std::string text = thinwire::decodeNumber(
        thinwire::ByteView(reinterpret_cast<const std::uint8_t *>(bytes.constData()), std::size_t(bytes.size())));
    QCOMPARE(QByteArray::fromStdString(standin::numberText(text)), decoded);
}

// Binary targets: integers, OCINumber, OCIDate, doubles; and a cut caught by
// its indicator.
void tst_Standin::convertsTypedValues()
{
    Connection c;
    c.open();
    Stmt *stmt = c.prepare(typesSql);
    QCOMPARE(c.execute(stmt), SUCCESS);

    // All five rows of the test table in one fetch call.
    constexpr int rows = 5;
    qint64 ids[rows] = {};
    char text[rows][4] = {};
    unsigned char numbers[rows][NUMBER_SIZE] = {};
    char codes[rows][4] = {};
    Date created[rows] = {};
    Date stamps[rows] = {};
    double ratios[rows] = {};
    // One indicator array per column position, so defineAt finds it with position - 1. Lengths and
    // return codes are given for column 2 only.
    sb2 indicators[7][rows] = {};
    ub2 lengths[rows] = {};
    ub2 returnCodes[rows] = {};
    Define *define = nullptr;
    const auto defineAt = [&](ub4 position, void *buffer, sb4 size, ub2 type, ub2 *length, ub2 *returnCode) {
        return OCIDefineByPos(stmt, &define, c.err, position, buffer, size, type, indicators[position - 1], length,
                              returnCode, DEFAULT);
    };
    QCOMPARE(defineAt(1, ids, sizeof ids[0], SQLT_INT, nullptr, nullptr), SUCCESS);
    QCOMPARE(defineAt(2, text, sizeof text[0], SQLT_CHR, lengths, returnCodes), SUCCESS);
    QCOMPARE(defineAt(3, numbers, sizeof numbers[0], SQLT_VNU, nullptr, nullptr), SUCCESS);
    QCOMPARE(defineAt(4, codes, sizeof codes[0], SQLT_STR, nullptr, nullptr), SUCCESS);
    QCOMPARE(defineAt(5, created, sizeof created[0], SQLT_ODT, nullptr, nullptr), SUCCESS);
    QCOMPARE(defineAt(6, stamps, sizeof stamps[0], SQLT_ODT, nullptr, nullptr), SUCCESS);
    QCOMPARE(defineAt(7, ratios, sizeof ratios[0], SQLT_BDOUBLE, nullptr, nullptr), SUCCESS);

    // Row 1's cut in column 2 is caught by its indicator and return code, so the call answers
    // SUCCESS_WITH_INFO with ORA-24345, not the ERROR that CutWithoutIndicator gets.
    QCOMPARE(OCIStmtFetch2(stmt, c.err, rows, FETCH_NEXT, 0, DEFAULT), SUCCESS_WITH_INFO);
    QCOMPARE(errorCode(c.err), 24345);
    QCOMPARE(QList<qint64>(ids, ids + rows), (QList<qint64>{1, 2, 3, 4, 5}));

    // "Señal ñandú" is 14 bytes: 4 land, the indicator keeps the full length.
    QCOMPARE(QByteArray(text[0], lengths[0]), QByteArray("Se\xc3\xb1"));
    QCOMPARE(indicators[1][0], sb2(14));
    QCOMPARE(returnCodes[0], ub2(1406));
    // With an indicator, the NULL of row 2 is reported per row as -1 and return code 1405, not as
    // an error of the call.
    QCOMPARE(indicators[1][1], sb2(-1));
    QCOMPARE(returnCodes[1], ub2(1405));
    QCOMPARE(QByteArray(text[3], lengths[3]), QByteArray("cero"));
    QCOMPARE(returnCodes[3], ub2(0));

    // SQLT_VNU puts a length byte before the number's bytes. Row 2's -1234.5678 is 06 followed by
    // the six bytes encodesNumbers expects for that value, and row 4's zero is 01 followed by the
    // single byte for "0".
    QCOMPARE(QByteArray(reinterpret_cast<char *>(numbers[1]), 7), QByteArray::fromHex("063d59432d1766"));
    QCOMPARE(QByteArray(reinterpret_cast<char *>(numbers[3]), 2), QByteArray::fromHex("0180"));
    // SQLT_STR ends the value with a NUL, so the three-character CHAR keeps its padding and codes
    // needs four bytes a row.
    QCOMPARE(QByteArray(codes[2]), QByteArray("X  "));
    QCOMPARE(created[0].year, sb2(2026));
    QCOMPARE(created[0].month, ub1(12));
    QCOMPARE(created[0].second, ub1(30));
    // The TIMESTAMP column goes into an OCIDate too, so the date and time fields come through.
    QCOMPARE(stamps[3].day, ub1(29));
    QCOMPARE(stamps[3].hour, ub1(23));
    QCOMPARE(indicators[4][1], sb2(-1));
    QCOMPARE(ratios[3], 1e100);
    QCOMPARE(ratios[4], -0.001);

    OCIStmtRelease(stmt, c.err, nullptr, 0, DEFAULT);
    c.close();
}

// Text in the server's default formats, NULLs as indicators.
void tst_Standin::returnsTestTablesAsText()
{
    Connection c;
    c.open();
    // The text of row 5's AMOUNT, 38 nines.
    const QByteArray nines(38, '9');
    // DATE and TIMESTAMP in the server's default formats, and BINARY_DOUBLE in exponent form such
    // as "5.0E-001".
    QCOMPARE(queryText(c, typesSql),
             (QList<Row>{
                 {"1", "Señal ñandú", ".3", "ABC", "15-DEC-26", "15-DEC-26 10.20.30.123456 AM", "5.0E-001"},
                 {"2", "<NULL>", "-1234.5678", "<NULL>", "<NULL>", "<NULL>", "<NULL>"},
                 {"3", "x", "12345678901234567890.123456789", "X  ", "01-JAN-99", "01-JAN-99 12.00.00.000000 AM",
                  "-2.25E+000"},
                 {"4", "cero", "0", "000", "29-FEB-00", "29-FEB-00 11.59.59.000001 PM", "1.0E+100"},
                 {"5", QString(40, u'ñ').toUtf8(), nines, "Z  ", "01-JAN-26", "01-JAN-26 12.00.00.000000 AM", "-1.0E-003"},
             }));
    c.close();
}

// Full batches answer OCI_SUCCESS; the call that finds the end answers
// OCI_NO_DATA with ORA-01403, however many rows it placed.
void tst_Standin::fetchesInBatches()
{
    Connection c;
    c.open();
    Stmt *stmt = c.prepare(levelsSql);
    QCOMPARE(OCIStmtExecute(c.svc, stmt, c.err, 1, 0, nullptr, nullptr, DEFAULT), ERROR);
    QCOMPARE(errorCode(c.err), 24333);

    std::vector<sb4> levels(300);
    Define *define = nullptr;
    QCOMPARE(OCIDefineByPos(stmt, &define, c.err, 1, levels.data(), sizeof(sb4), SQLT_INT, nullptr, nullptr,
                            nullptr, DEFAULT),
             SUCCESS);
    // A row count on execute fetches the first rows at once.
    QCOMPARE(OCIStmtExecute(c.svc, stmt, c.err, 1, 0, nullptr, nullptr, DEFAULT), SUCCESS);
    QCOMPARE(levels[0], 1);

    // Starts at 1 for the row the execute already placed in levels[0].
    long total = 1;
    int fullBatches = 0;
    sword status = SUCCESS;
    while (status == SUCCESS) {
        status = OCIStmtFetch2(stmt, c.err, 300, FETCH_NEXT, 0, DEFAULT);
        ub4 fetched = 0;
        OCIAttrGet(stmt, HTYPE_STMT, &fetched, nullptr, ATTR_ROWS_FETCHED, c.err);
        // Each call places its rows from slot 0, so slot 0 holds the level after those counted so
        // far.
        QCOMPARE(levels[0], sb4(total + 1));
        total += fetched;
        fullBatches += status == SUCCESS;
    }
    QCOMPARE(status, NO_DATA);
    QCOMPARE(total, 10000L);
    // 9,999 rows after the execute: 33 full calls of 300 make 9,900, and a 34th call places 99
    // with NO_DATA.
    QCOMPARE(fullBatches, 33);
    // The last call's 99 rows fill slots 0 to 98, so level 10,000 sits at (9999 - 1) % 300 = 98.
    QCOMPARE(levels[(9999 - 1) % 300], 10000);
    // Only OCIStmtFetch2 calls count, not the execute that placed the first row.
    QCOMPARE(standinCounts().fetch, 34L);

    QCOMPARE(OCIStmtRelease(stmt, c.err, nullptr, 0, DEFAULT), SUCCESS);
    c.close();
}

// Rows prefetched with the execute, or brought by an earlier round trip, cost
// no round trip; a round trip brings the missing rows plus the prefetch, and
// the server says the result is done only when it had fewer rows left than
// asked, so a result of exactly the prefetch count costs one more trip.
void tst_Standin::countsFetchRoundTrips_data()
{
    QTest::addColumn<QByteArray>("faults");
    QTest::addColumn<QByteArray>("sql");
    QTest::addColumn<int>("prefetch"); // -1: the client's default of one row
    QTest::addColumn<int>("batch");
    QTest::addColumn<int>("rows");
    QTest::addColumn<long>("fetchCalls");
    QTest::addColumn<long>("roundTrips");

    // All 16 rows arrive with the execute, and the result is done, so one fetch call costs no
    // trip.
    QTest::newRow("sample view, prefetch 100") << QByteArray() << sessionsByProgramSql << 100 << 100 << 16 << 1L
                                               << 0L;
    QTest::newRow("sample view, default prefetch") << QByteArray() << sessionsByProgramSql << -1 << 100 << 16 << 1L
                                                   << 1L;
    // Execute brings 100 rows, not fewer than asked, so the end is unknown. The first call needs
    // no trip, and the second needs one to find the end.
    QTest::newRow("exactly the prefetch count") << QByteArray("sessions=100") << sessionsByUserSql << 100 << 100
                                                << 100 << 2L << 1L;
    // Execute asked for 101 and got 100, so the end is known: two calls and no trip.
    QTest::newRow("one row short of the prefetch") << QByteArray("sessions=100") << sessionsByUserSql << 101
                                                   << 100 << 100 << 2L << 0L;
    // After the 100 rows from the execute, each trip asks for 100 missing plus 100 prefetch. 49
    // trips bring 9,800, reaching 9,900, and the 50th gets only 100 of 200, so it is the last.
    QTest::newRow("10,000 rows, prefetch 100") << QByteArray() << QByteArray(levelsSql) << 100 << 100 << 10000
                                               << 101L << 50L;
    // With no prefetch, each of the 100 full calls and the final one costs a trip. The 100th
    // returns exactly what it asked, so only the 101st learns of the end.
    QTest::newRow("10,000 rows, no prefetch") << QByteArray() << QByteArray(levelsSql) << 0 << 100 << 10000
                                              << 101L << 101L;
    // The default prefetch of one row: each call asks for 299 missing plus 1, so all 34 calls cost
    // a trip.
    QTest::newRow("10,000 rows, default prefetch") << QByteArray() << QByteArray(levelsSql) << -1 << 300 << 10000
                                                   << 34L << 34L;
}

void tst_Standin::countsFetchRoundTrips()
{
    QFETCH(QByteArray, faults);
    QFETCH(QByteArray, sql);
    QFETCH(int, prefetch);
    QFETCH(int, batch);
    QFETCH(int, rows);
    QFETCH(long, fetchCalls);
    QFETCH(long, roundTrips);
    // 0 when the text parses, -1 when it does not, as parsesFaultSets shows. An empty text is
    // accepted.
    QCOMPARE(standinConfigure(faults.constData()), 0);
    Connection c;
    c.open();
    Stmt *stmt = c.prepare(sql);
    if (prefetch >= 0) {
        ub4 prefetchRows = ub4(prefetch);
        // A ub4, the size PrefetchOfWrongSize shows the attribute needs.
        QCOMPARE(OCIAttrSet(stmt, HTYPE_STMT, &prefetchRows, sizeof prefetchRows, ATTR_PREFETCH_ROWS, c.err), SUCCESS);
    }
    TextFetch fetch;
    // Set before define, which sizes the buffers from it.
    fetch.batch = ub4(batch);
    QCOMPARE(c.execute(stmt), SUCCESS);
    QCOMPARE(fetch.define(stmt, c.err), SUCCESS);
    QCOMPARE(fetch.fetchAll(stmt, c.err), NO_DATA);
    QCOMPARE(fetch.rows.size(), rows);
    QCOMPARE(standinCounts().fetch, fetchCalls);
    QCOMPARE(standinCounts().fetchRoundTrips, roundTrips);
    QCOMPARE(standinCounts().execute, 1L);
    QCOMPARE(OCIStmtRelease(stmt, c.err, nullptr, 0, DEFAULT), SUCCESS);
    c.close();
}

void tst_Standin::holdsTheSampleInstance()
{
    Connection c;
    c.open();

    const QList<Row> tablespaces = queryText(c, tablespacesSql);
    // Three of the tablespace rows are USERS.
    QCOMPARE(std::count_if(tablespaces.begin(), tablespaces.end(), [](const Row &r) { return r[0] == "USERS"; }), 3);
    QVERIFY(tablespaces.contains(Row{"EXAMPLE", "READ ONLY", "101.25", "101.25", "0"}));

    const QList<Row> files = queryText(c, dataFilesSql);
    QCOMPARE(files.size(), 7);
    QCOMPARE(files.first(), (Row{"/u01/app/oracle/oradata/TORVELAN/users03.dbf", "32767.99", "ONLINE"}));
    QCOMPARE(files[1], (Row{"/u01/app/oracle/oradata/TORVELAN/system01.dbf", "700", "SYSTEM"}));

    const QList<Row> programs = queryText(c, sessionsByProgramSql);
    QCOMPARE(programs.first(), (Row{"JDBC Thin Client", "4"}));
    // The last program row is a NULL name with a count of 0.
    QCOMPARE(programs.last(), (Row{"<NULL>", "0"}));

    const QList<Row> sessions = queryText(c, sessionsByUserSql);
    QCOMPARE(sessions.size(), 20);
    QCOMPARE(sessions.first()[0], QByteArray("appsrv"));
    QCOMPARE(sessions.last()[0], QByteArray("<NULL>"));
    c.close();
}

// sessions=N: a large v$session still sorted by OS user, NULLs last.
void tst_Standin::generatesSessions()
{
    QCOMPARE(standinConfigure("sessions=3000"), 0);
    Connection c;
    c.open();
    const QList<Row> sessions = queryText(c, sessionsByUserSql);
    QCOMPARE(sessions.size(), 3000);
    QList<QByteArray> osusers;
    for (const Row &row : sessions)
        osusers << row[0];
    // Rows before the first NULL must be sorted, and every row after it must be NULL, so NULL OS
    // users come only at the end.
    const auto firstNull = std::find(osusers.begin(), osusers.end(), "<NULL>");
    QVERIFY(firstNull != osusers.end());
    QVERIFY(std::is_sorted(osusers.begin(), firstNull));
    QVERIFY(std::all_of(firstNull, osusers.end(), [](const QByteArray &u) { return u == "<NULL>"; }));

    // The activity window's view of the same sessions: by SID, a blocked one in every 500.
    const QList<Row> activity = queryText(c, activitySql);
    QCOMPARE(activity.size(), 3000);
    QCOMPARE(activity.first()[0], QByteArray("1"));
    QCOMPARE(activity.last()[0], QByteArray("3000"));
    // Column 14 is non-NULL only for blocked sessions: one in every 500 of 3,000 is 6.
    QCOMPARE(std::count_if(activity.begin(), activity.end(), [](const Row &r) { return r[13] != "<NULL>"; }), 6);
    c.close();
}

void tst_Standin::injectsFaults_data()
{
    QTest::addColumn<QByteArray>("faults");
    // -1 means no step fails, so every step must succeed.
    QTest::addColumn<int>("failingStep"); // attach, logon, execute, rollback, session end, detach
    QTest::addColumn<int>("code");

    QTest::newRow("no listener") << QByteArray("attach=12541") << 0 << 12541;
    QTest::newRow("logon refused") << QByteArray("logon=1017") << 1 << 1017;
    QTest::newRow("view not readable") << QByteArray("execute:V$DATAFILE=942") << 2 << 942;
    // The fault names a view other than the one the execute step reads, so the whole life
    // succeeds.
    QTest::newRow("other view not hit") << QByteArray("execute:v$session=942") << -1 << 0;
    QTest::newRow("rollback") << QByteArray("rollback=3113") << 3 << 3113;
    QTest::newRow("session end") << QByteArray("sessionEnd=3114") << 4 << 3114;
    QTest::newRow("detach") << QByteArray("detach=3114") << 5 << 3114;
}

void tst_Standin::injectsFaults()
{
    QFETCH(QByteArray, faults);
    QFETCH(int, failingStep);
    QFETCH(int, code);

    QCOMPARE(standinConfigure(faults.constData()), 0);
    Connection c;
    const auto execute = [&] {
        Stmt *stmt = c.prepare(dataFilesSql);
        const sword status = c.execute(stmt);
        // Read before the release, which uses the same error handle. reportsErrors shows that a
        // call which succeeds leaves no record, so reading afterwards would find 0.
        const int codeLeft = errorCode(c.err);
        OCIStmtRelease(stmt, c.err, nullptr, 0, DEFAULT);
        return std::pair(status, codeLeft);
    };
    // The code is taken right after each call, before any later call can clear the handle.
    const auto outcome = [&](sword status) { return std::pair(status, errorCode(c.err)); };
    const std::function<std::pair<sword, int>()> steps[] = {
        [&] { return outcome(c.attach()); },
        [&] { return outcome(c.logOn("system", "manager")); },
        execute,
        [&] { return outcome(OCITransRollback(c.svc, c.err, DEFAULT)); },
        [&] { return outcome(OCISessionEnd(c.svc, c.err, c.session, DEFAULT)); },
        [&] { return outcome(OCIServerDetach(c.server, c.err, DEFAULT)); },
    };
    // Steps run in order, and every step before the failing one must succeed. After the failing
    // step the loop stops, and the destructor frees what is left.
    for (int step = 0; step < int(std::size(steps)); ++step) {
        const auto [status, codeLeft] = steps[step]();
        if (step == failingStep) {
            QCOMPARE(status, ERROR);
            QCOMPARE(codeLeft, code);
            break;
        }
        QCOMPARE(status, SUCCESS);
    }
    QCOMPARE(standinCounts().misuse, 0L);
}

// ORA-03113 after five rows, then every call on the session finds it gone;
// freeing the handles still works and is reported as cleaning up.
void tst_Standin::losesTheSessionMidFetch()
{
    // The fault fires after five rows of the v$session query.
    QCOMPARE(standinConfigure("fetch:v$session=3113@5"), 0);
    {
        Connection c;
        c.open();
        Stmt *stmt = c.prepare(sessionsByUserSql);
        QCOMPARE(c.execute(stmt), SUCCESS);
        TextFetch fetch;
        QCOMPARE(fetch.define(stmt, c.err), SUCCESS);
        QCOMPARE(OCIStmtFetch2(stmt, c.err, 4, FETCH_NEXT, 0, DEFAULT), SUCCESS);
        // Batches of 4: the first call places rows 1 to 4, and the second places row 5 before
        // failing, so ATTR_ROWS_FETCHED reads 1.
        QCOMPARE(OCIStmtFetch2(stmt, c.err, 4, FETCH_NEXT, 0, DEFAULT), ERROR);
        QCOMPARE(errorCode(c.err), 3113);
        ub4 fetched = 0;
        OCIAttrGet(stmt, HTYPE_STMT, &fetched, nullptr, ATTR_ROWS_FETCHED, c.err);
        QCOMPARE(fetched, ub4(1));
        // After ORA-03113, every call on the session answers ORA-03114, yet the statement release
        // still succeeds.
        QCOMPARE(OCIStmtFetch2(stmt, c.err, 4, FETCH_NEXT, 0, DEFAULT), ERROR);
        QCOMPARE(errorCode(c.err), 3114);
        QCOMPARE(OCIStmtRelease(stmt, c.err, nullptr, 0, DEFAULT), SUCCESS);
        QVERIFY(!c.prepare(sessionsByUserSql));
        QCOMPARE(errorCode(c.err), 3114);
        QCOMPARE(OCITransRollback(c.svc, c.err, DEFAULT), ERROR);
        QCOMPARE(OCISessionEnd(c.svc, c.err, c.session, DEFAULT), ERROR);
        QCOMPARE(OCIServerDetach(c.server, c.err, DEFAULT), ERROR);
        QCOMPARE(errorCode(c.err), 3114);
    }
    // Read after the block, so the destructor's frees are counted.
    const StandinCounters after = standinCounts();
    QCOMPARE(after.misuse, 0L);
    QCOMPARE(after.liveSessions, 0L);
    QCOMPARE(after.leakWarnings, 2L); // the begun session and the attached server
}

// sessionEndDelayMs: a break cuts the wait short with ORA-01013 and the
// session stays begun, so the next session end finds it.
void tst_Standin::breaksASlowLogoff()
{
    Connection c;
    c.open();
    // Set after open, and the delay applies to session end.
    QCOMPARE(standinConfigure("sessionEndDelayMs=60000"), 0);
    std::thread breaker([&c] {
        // Spins until the main thread is inside OCISessionEnd, so the break lands during the wait.
        while (standinCounts().sessionEnd == 0)
            std::this_thread::yield();
        Error *err = nullptr;
        // Its own error handle, because c.err belongs to the session end running on the other
        // thread.
        OCIHandleAlloc(c.env, reinterpret_cast<void **>(&err), HTYPE_ERROR, 0, nullptr);
        OCIBreak(c.svc, err);
        OCIHandleFree(err, HTYPE_ERROR);
    });
    QElapsedTimer ending;
    ending.start();
    QCOMPARE(OCISessionEnd(c.svc, c.err, c.session, DEFAULT), ERROR);
    breaker.join();
    // Well under the 60,000 ms delay, so the break, not the delay running out, ended the wait.
    QVERIFY(ending.elapsed() < 30000);
    QCOMPARE(errorCode(c.err), 1013);
    QCOMPARE(standinCounts().liveSessions, 1L);
    // Clears the delay before close, whose own session end would otherwise wait 60 seconds;
    // reportsAnotherRelease shows nullptr restoring the defaults.
    QCOMPARE(standinConfigure(nullptr), 0);
    c.close();
    QCOMPARE(standinCounts().misuse, 0L);
}

// define:<object>: the define fails with the code given, an answer the
// caller must handle, not misuse; the connection serves on.
void tst_Standin::failsADefine()
{
    QCOMPARE(standinConfigure("define:torvelan_types=4030"), 0);
    Connection c;
    c.open();
    Stmt *stmt = c.prepare(typesSql);
    QCOMPARE(c.execute(stmt), SUCCESS);
    TextFetch fetch;
    // The first define, column 1, fails, so fetch.define returns there with ORA-04030.
    QCOMPARE(fetch.define(stmt, c.err), ERROR);
    QCOMPARE(errorCode(c.err), 4030);
    QCOMPARE(OCIStmtRelease(stmt, c.err, nullptr, 0, DEFAULT), SUCCESS);
    // The same connection then reads another statement in full.
    QCOMPARE(queryText(c, dataFilesSql).size(), 7);
    c.close();
    QCOMPARE(standinCounts().misuse, 0L);
}

void tst_Standin::reportsAnotherRelease()
{
    QCOMPARE(standinConfigure("clientVersion=11.1"), 0);
    // Seeded with -1 so that any part the call leaves unwritten would show.
    sword version[5] = {-1, -1, -1, -1, -1};
    OCIClientVersion(&version[0], &version[1], &version[2], &version[3], &version[4]);
    QCOMPARE(std::vector<sword>(std::begin(version), std::end(version)), (std::vector<sword>{11, 1, 0, 0, 0}));
    QCOMPARE(standinConfigure(nullptr), 0);
    // Unwanted parts may be null.
    OCIClientVersion(&version[0], &version[1], nullptr, nullptr, nullptr);
    QCOMPARE(version[0], 19);
    QCOMPARE(version[1], 19);
}

void tst_Standin::parsesFaultSets_data()
{
    QTest::addColumn<QByteArray>("faults");
    QTest::addColumn<int>("result");

    QTest::newRow("empty") << QByteArray("") << 0;
    // Blanks around entries and a trailing semicolon are allowed.
    QTest::newRow("several") << QByteArray(" execute:v$datafile=942 ; fetch:v$session=3113@100;sessions=10;") << 0;
    QTest::newRow("delay") << QByteArray("attachDelayMs=20") << 0;
    QTest::newRow("logoff delay") << QByteArray("sessionEndDelayMs=20") << 0;
    QTest::newRow("define") << QByteArray("define:dual=4030") << 0;
    QTest::newRow("client release") << QByteArray("clientVersion=11.1") << 0;
    QTest::newRow("client release without minor") << QByteArray("clientVersion=11") << -1;
    QTest::newRow("statement delays") << QByteArray("executeDelayMs:v$session=5; fetchDelayMs:dual=5") << 0;
    QTest::newRow("delay without object") << QByteArray("fetchDelayMs:=5") << -1;
    QTest::newRow("understated describe") << QByteArray("describeChars:torvelan_types=1") << 0;
    QTest::newRow("describe width not a number") << QByteArray("describeChars:dual=x") << -1;
    QTest::newRow("no value") << QByteArray("attach") << -1;
    QTest::newRow("not a number") << QByteArray("logon=abc") << -1;
    QTest::newRow("negative") << QByteArray("logon=-1017") << -1;
    // A fetch fault needs its row count after @, as in 3113@5.
    QTest::newRow("fetch without rows") << QByteArray("fetch:v$session=3113") << -1;
    QTest::newRow("no object") << QByteArray("execute:=942") << -1;
    QTest::newRow("unknown key") << QByteArray("commit=3113") << -1;
}

void tst_Standin::parsesFaultSets()
{
    QFETCH(QByteArray, faults);
    QFETCH(int, result);

    // A known fault set first. A text that fails to parse must leave it, so logon gives ERROR; one
    // that parses, even empty, replaces it, so logon succeeds.
    QCOMPARE(standinConfigure("logon=28000"), 0);
    QCOMPARE(standinConfigure(faults.constData()), result);
    Connection c;
    c.attach();
    // A text that does not parse leaves the faults as they were.
    QCOMPARE(c.logOn("system", "manager"), result == 0 ? SUCCESS : ERROR);
}

void tst_Standin::tracesWithoutPasswords()
{
    standinTrace(1);
    {
        Connection c;
        c.open("system", "manager");
        c.close();
    }
    standinTrace(0);
    const QByteArray trace(standinTraceText());
    // Each traced call gives its name, its non-secret arguments and its status. The user name is
    // shown, and the password never is.
    QVERIFY2(trace.contains("OCIServerAttach db=TORVELAN -> 0\n"), trace.constData());
    QVERIFY(trace.contains("OCISessionBegin user=system -> 0\n"));
    QVERIFY(!trace.contains("manager"));
}

void tst_Standin::brokenBuildLacksFetch()
{
    // RTLD_LOCAL keeps this build's symbols from resolving other libraries' references.
    void *broken = dlopen(STANDIN_BROKEN_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    QVERIFY2(broken, dlerror());
// Expands once per entry point: each one must be exported except OCIStmtFetch2, which must be
// missing.
#define EXPECT_ENTRY_POINT(name) \
    QCOMPARE(dlsym(broken, #name) != nullptr, std::string_view(#name) != "OCIStmtFetch2");
    TORVELAN_OCI_ENTRY_POINTS(EXPECT_ENTRY_POINT)
#undef EXPECT_ENTRY_POINT
    dlclose(broken);
}

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(tst_Standin)
#include "tst_standin.moc"
