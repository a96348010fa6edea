// The floor under the program's query path through ODPI-C: the fewest calls
// that bring every row of a view to the caller (prepare, execute, a define
// per column, dpiStmt_fetchRows in arrays of 100 with a prefetch of 100), each
// value touched once and nothing kept.
//   raw_fetch [--sessions N]          counts the sessions-by-user view
//   raw_fetch --click [--sessions N]  counts a logon and the four views
// bench/compare.sh runs it under callgrind beside the program.
#include "BenchSetup.h"
#include "CountedRegion.h"
#include "SentStatements.h"

#include <QCoreApplication>
#include <dpi.h>
#include <vector>

namespace {

constexpr std::uint32_t arraySize = 100;

dpiContext *context = nullptr;

[[noreturn]] void fail(const char *what)
{
    dpiErrorInfo info{};
    dpiContext_getError(context, &info);
    std::fprintf(stderr, "%s: %.*s\n", what, int(info.messageLength), info.message);
    std::exit(1);
}

void check(int status, const char *what)
{
    if (status < 0)
        fail(what);
}

dpiConn *logOn()
{
    dpiCommonCreateParams common{};
    dpiContext_initCommonCreateParams(context, &common);
    common.createMode = DPI_MODE_CREATE_THREADED;
    common.encoding = "UTF-8";
    common.nencoding = "UTF-8";
    dpiConn *conn = nullptr;
    check(dpiConn_create(context, "system", 6, "manager", 7, "", 0, &common, nullptr, &conn), "logon");
    return conn;
}

// Every row of `sql`; returns a sum over the values so that none is skipped.
std::uint64_t fetchAll(dpiConn *conn, const QByteArray &sql, long &cells)
{
    dpiStmt *stmt = nullptr;
    check(dpiConn_prepareStmt(conn, 0, sql.constData(), std::uint32_t(sql.size()), nullptr, 0, &stmt), "prepare");
    check(dpiStmt_setFetchArraySize(stmt, arraySize), "array size");
    check(dpiStmt_setPrefetchRows(stmt, arraySize), "prefetch");
    std::uint32_t columns = 0;
    check(dpiStmt_execute(stmt, DPI_MODE_EXEC_DEFAULT, &columns), "execute");
    std::vector<dpiVar *> variables(columns);
    std::vector<dpiData *> data(columns);
    for (std::uint32_t position = 1; position <= columns; ++position) {
        dpiQueryInfo info{};
        check(dpiStmt_getQueryInfo(stmt, position, &info), "describe");
        const bool number = info.typeInfo.oracleTypeNum == DPI_ORACLE_TYPE_NUMBER;
        check(dpiConn_newVar(conn, number ? DPI_ORACLE_TYPE_NUMBER : DPI_ORACLE_TYPE_VARCHAR, DPI_NATIVE_TYPE_BYTES,
                             arraySize, number ? 0 : info.typeInfo.clientSizeInBytes, 1, 0, nullptr,
                             &variables[position - 1], &data[position - 1]),
              "variable");
        check(dpiStmt_define(stmt, position, variables[position - 1]), "define");
    }
    std::uint64_t sum = 0;
    int more = 1;
    while (more) {
        std::uint32_t first = 0;
        std::uint32_t rows = 0;
        check(dpiStmt_fetchRows(stmt, arraySize, &first, &rows, &more), "fetch");
        for (std::uint32_t column = 0; column < columns; ++column) {
            for (std::uint32_t row = first; row < first + rows; ++row) {
                const dpiData &value = data[column][row];
                sum += value.isNull ? 1 : value.value.asBytes.length;
            }
        }
        cells += long(rows) * columns;
    }
    for (dpiVar *variable : variables)
        dpiVar_release(variable);
    dpiStmt_release(stmt);
    return sum;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    configureSessions(arguments);
    const bool click = arguments.contains(QStringLiteral("--click"));
    const std::vector<QByteArray> statements = viewStatements();

    dpiErrorInfo error{};
    dpiContextCreateParams params{};
    params.defaultEncoding = "UTF-8";
    if (dpiContext_createWithParams(DPI_MAJOR_VERSION, DPI_MINOR_VERSION, &params, &context, &error) < 0) {
        std::fprintf(stderr, "no client library: %.*s\n", int(error.messageLength), error.message);
        return 1;
    }
    // What the program's benchmarks warm up first: the client's first logon and
    // the stand-in's generated sessions, made once per process.
    std::uint64_t sum = 0;
    long cells = 0;
    dpiConn *conn = logOn();
    for (const QByteArray &statement : statements)
        sum += fetchAll(conn, statement, cells);
    if (click) {
        dpiConn_close(conn, DPI_MODE_CONN_CLOSE_DEFAULT, nullptr, 0);
        dpiConn_release(conn);
    }
    cells = 0;
    {
        const CountedRegion counted;
        if (click) {
            conn = logOn();
            for (const QByteArray &statement : statements)
                sum += fetchAll(conn, statement, cells);
        } else {
            sum += fetchAll(conn, statements.back(), cells);
        }
    }
    dpiConn_close(conn, DPI_MODE_CONN_CLOSE_DEFAULT, nullptr, 0);
    dpiConn_release(conn);
    std::printf("cells: %ld\nchecksum: %llu\n", cells, static_cast<unsigned long long>(sum));
    return 0;
}
