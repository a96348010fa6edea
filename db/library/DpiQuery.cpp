// Rows come in arrays of fetchArraySize with as many prefetched by the
// execute, so a 10,000-row result costs about 100 fetch round trips.
#include "DpiQuery.h"

#include "ColumnVariable.h"
#include "DbLogging.h"
#include "DpiError.h"
#include "OdpiFunctions.h"
#include "SqlError.h"

#include <QElapsedTimer>
#include <memory>
#include <vector>

namespace {

constexpr std::uint32_t fetchArraySize = 100;
constexpr std::uint32_t prefetchRows = fetchArraySize;

// Releases the statement on every exit from runQuery, including a checkDpi or cancel that throws
// after the prepare.
struct StatementRelease
{
    void operator()(dpiStmt *stmt) const { odpi().dpiStmt_release(stmt); }
};
using Statement = std::unique_ptr<dpiStmt, StatementRelease>;

Statement prepare(dpiContext *context, dpiConn *connection, const QByteArray &text)
{
    dpiStmt *stmt = nullptr;
    // The text goes to the server unchanged, its length passed explicitly, with no scrollable
    // cursor and no statement-cache tag.
    checkDpi(context, odpi().dpiConn_prepareStmt(connection, 0, text.constData(), uint32_t(text.size()), nullptr, 0, &stmt));
    return Statement(stmt);
}

} // namespace

QueryResult runQuery(dpiContext *context, dpiConn *connection, const QByteArray &statement,
                     const std::function<bool()> &cancelled)
{
    QElapsedTimer timer;
    timer.start();
    qCInfo(dbSql).noquote() << "running" << statement;

    // The variables outlive the statement's use of them: declared first, released last.
    std::vector<ColumnVariable> variables;
    const Statement stmt = prepare(context, connection, statement);
    checkDpi(context, odpi().dpiStmt_setFetchArraySize(stmt.get(), fetchArraySize));
    checkDpi(context, odpi().dpiStmt_setPrefetchRows(stmt.get(), prefetchRows));
    uint32_t columns = 0;
    checkDpi(context, odpi().dpiStmt_execute(stmt.get(), DPI_MODE_EXEC_DEFAULT, &columns));

    QueryResult result;
    // Fields are sized before any variable is built, because each ColumnVariable writes its
    // describe through a reference into this vector, which must not reallocate meanwhile.
    result.fields.resize(columns);
    result.columns.resize(columns);
    variables.reserve(columns);
    for (uint32_t position = 1; position <= columns; ++position)
        variables.emplace_back(context, connection, stmt.get(), position, fetchArraySize,
                               result.fields[position - 1]);

    int fetchCalls = 0;
    // Starts at 1 so that the first fetch always runs.
    int moreRows = 1;
    while (moreRows) {
        // Checked only between fetch calls; a round trip already under way is not interrupted
        // here.
        if (cancelled && cancelled())
            throw cancelledByUser();
        uint32_t first = 0;
        uint32_t rows = 0;
        // `first` is where this call's rows begin in each variable's buffer; 250 rows arrive as
        // arrays of 100, 100 and 50.
        checkDpi(context, odpi().dpiStmt_fetchRows(stmt.get(), fetchArraySize, &first, &rows, &moreRows));
        ++fetchCalls;
        for (uint32_t column = 0; column < columns; ++column)
            variables[column].appendRows(result.columns[column], first, rows);
    }
    // Gives back each column's spare capacity once no more rows will be appended.
    for (ResultColumn &column : result.columns)
        column.shrinkToFit();
    qCInfo(dbSql) << result.rowCount() << "rows," << columns << "columns," << fetchCalls << "fetch calls in"
                  << timer.elapsed() << "ms";
    return result;
}
