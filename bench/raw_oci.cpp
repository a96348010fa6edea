// The floor under both the program and ODPI-C: the fewest client-library
// calls that bring every row of the sessions-by-user view to the caller
// (prepare, prefetch 100, execute, a describe and define per column,
// OCIStmtFetch2 in arrays of 100), each value touched once, nothing kept.
// Declared by the stand-in's own OciApi.h and linked to it directly.
//   raw_oci [--sessions N]
#include "BenchSetup.h"
#include "CountedRegion.h"
#include "EntryPoints.h"
#include "OciApi.h"
#include "SentStatements.h"

#include <QCoreApplication>
#include <vector>

using namespace oci;

namespace {

constexpr ub4 arraySize = 100;
constexpr ub4 bytesPerCharacter = 4;

Error *err = nullptr;

// Treats SUCCESS_WITH_INFO as success; anything else prints the first error record's code, for
// example 942 as ORA-00942, and ends the process, so no caller handles errors itself.
void check(sword status, const char *what)
{
    if (status == SUCCESS || status == SUCCESS_WITH_INFO)
        return;
    sb4 code = 0;
    OCIErrorGet(err, 1, nullptr, &code, nullptr, 0, HTYPE_ERROR);
    std::fprintf(stderr, "%s failed: status %d, ORA-%05d\n", what, status, code);
    std::exit(1);
}

// One column's array of text values.
struct Column {
    // Bytes per value in `values`; value i starts at i times width.
    ub4 width = 0;
    std::vector<char> values;
    // Per-row null indicator (-1 for null) and returned length, both filled by each fetch.
    std::vector<sb2> indicators = std::vector<sb2>(arraySize);
    std::vector<ub2> lengths = std::vector<ub2>(arraySize);
};

// Every row of `sql`; returns a sum over the values so that none is skipped.
std::uint64_t fetchAll(SvcCtx *svc, const QByteArray &sql, long &cells)
{
    std::uint64_t sum = 0;
    Stmt *stmt = nullptr;
    check(OCIStmtPrepare2(svc, &stmt, err, reinterpret_cast<const OraText *>(sql.constData()),
                          ub4(sql.size()), nullptr, 0, NTV_SYNTAX, DEFAULT),
          "prepare");
    ub4 prefetch = arraySize;
    check(OCIAttrSet(stmt, HTYPE_STMT, &prefetch, sizeof prefetch, ATTR_PREFETCH_ROWS, err), "prefetch");
    check(OCIStmtExecute(svc, stmt, err, 0, 0, nullptr, nullptr, DEFAULT), "execute");
    ub4 count = 0;
    check(OCIAttrGet(stmt, HTYPE_STMT, &count, nullptr, ATTR_PARAM_COUNT, err), "column count");
    std::vector<Column> columns(count);
    for (ub4 position = 1; position <= count; ++position) {
        Column &column = columns[position - 1];
        void *param = nullptr;
        ub2 size = 0;
        check(OCIParamGet(stmt, HTYPE_STMT, err, &param, position), "describe");
        check(OCIAttrGet(param, DTYPE_PARAM, &size, nullptr, ATTR_DATA_SIZE, err), "size");
        OCIDescriptorFree(param, DTYPE_PARAM);
        // A column described as 30 gets 120 bytes per value and 12,000 bytes for its 100-row
        // array.
        column.width = size * bytesPerCharacter;
        column.values.resize(std::size_t(column.width) * arraySize);
        Define *define = nullptr;
        // SQLT_CHR asks for every column as text, numbers included, written into this column's
        // buffers at a stride of width.
        check(OCIDefineByPos(stmt, &define, err, position, column.values.data(), sb4(column.width), SQLT_CHR,
                             column.indicators.data(), column.lengths.data(), nullptr, DEFAULT),
              "define");
    }
    sword status = SUCCESS;
    // The loop ends on the first fetch that is not SUCCESS; NO_DATA still carries the rows of the
    // last, partial array, so they are summed before leaving.
    while (status == SUCCESS) {
        status = OCIStmtFetch2(stmt, err, arraySize, FETCH_NEXT, 0, DEFAULT);
        if (status != NO_DATA)
            check(status, "fetch");
        ub4 rows = 0;
        // ATTR_ROWS_FETCHED gives the rows of this fetch only, for example 100, 100, then 37 for
        // 237 rows.
        OCIAttrGet(stmt, HTYPE_STMT, &rows, nullptr, ATTR_ROWS_FETCHED, err);
        for (const Column &column : columns)
            for (ub4 row = 0; row < rows; ++row)
                sum += column.indicators[row] == -1 ? 1 : column.lengths[row];
        cells += long(rows) * count;
    }
    check(OCIStmtRelease(stmt, err, nullptr, 0, DEFAULT), "release");
    return sum;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    configureSessions(QCoreApplication::arguments());
    const QByteArray sql = viewStatements().back();

    Env *env = nullptr;
    Server *server = nullptr;
    SvcCtx *svc = nullptr;
    Session *session = nullptr;
    if (OCIEnvNlsCreate(&env, THREADED, nullptr, nullptr, nullptr, nullptr, 0, nullptr, CHARSET_AL32UTF8,
                        CHARSET_AL32UTF8)
        != SUCCESS)
        return 1;
    // Every handle comes from the environment before the attach, and err exists before the first
    // check uses it.
    OCIHandleAlloc(env, reinterpret_cast<void **>(&err), HTYPE_ERROR, 0, nullptr);
    OCIHandleAlloc(env, reinterpret_cast<void **>(&server), HTYPE_SERVER, 0, nullptr);
    OCIHandleAlloc(env, reinterpret_cast<void **>(&svc), HTYPE_SVCCTX, 0, nullptr);
    OCIHandleAlloc(env, reinterpret_cast<void **>(&session), HTYPE_SESSION, 0, nullptr);
    check(OCIServerAttach(server, err, nullptr, 0, DEFAULT), "attach");
    // Writable arrays for the attribute calls; sizeof minus one drops the terminator, giving
    // lengths 6 and 7.
    char user[] = "system";
    char password[] = "manager";
    OCIAttrSet(svc, HTYPE_SVCCTX, server, 0, ATTR_SERVER, err);
    OCIAttrSet(session, HTYPE_SESSION, user, sizeof user - 1, ATTR_USERNAME, err);
    OCIAttrSet(session, HTYPE_SESSION, password, sizeof password - 1, ATTR_PASSWORD, err);
    OCIAttrSet(svc, HTYPE_SVCCTX, session, 0, ATTR_SESSION, err);
    check(OCISessionBegin(svc, err, session, CRED_RDBMS, DEFAULT), "logon");

    // The stand-in makes its generated sessions once per process: not counted.
    long cells = 0;
    // The first fetch runs outside the counted region, so one-time set-up is left out; cells is
    // then reset so that only the counted run's cells are printed.
    std::uint64_t sum = fetchAll(svc, sql, cells);
    cells = 0;
    {
        const CountedRegion counted;
        // Only this second, identical fetch runs while `counted` is alive.
        sum += fetchAll(svc, sql, cells);
    }
    check(OCISessionEnd(svc, err, session, DEFAULT), "session end");
    check(OCIServerDetach(server, err, DEFAULT), "detach");
    // Freed child-first, with the environment last, since every other handle was allocated from
    // it.
    for (auto [handle, type] : {std::pair<void *, ub4>{session, HTYPE_SESSION}, {svc, HTYPE_SVCCTX},
                                {server, HTYPE_SERVER}, {err, HTYPE_ERROR}, {env, HTYPE_ENV}})
        OCIHandleFree(handle, type);
    std::printf("cells: %ld\nchecksum: %llu\n", cells, static_cast<unsigned long long>(sum));
    return 0;
}
