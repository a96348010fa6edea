// An injected fetch failure still delivers the rows before its limit, in the
// failing call too, as rows already on the wire would be.
#include "RowFetcher.h"

#include "DefinePlacement.h"
#include "ErrorCatalog.h"

#include <algorithm>

namespace standin {

bool hasAllDefines(const StmtHandle &stmt)
{
    // Only the first `columns` slots must be non-null. Extra slots are ignored, and a shorter list
    // fails.
    const std::size_t columns = stmt.result->columns.size();
    return stmt.defines.size() >= columns
           && std::all_of(stmt.defines.begin(), stmt.defines.begin() + static_cast<std::ptrdiff_t>(columns),
                          [](const DefineHandle *define) { return define != nullptr; });
}

void receiveRows(StmtHandle &stmt, std::size_t asked)
{
    // Asking for exactly what is left leaves serverDone false. With 10 rows, 7 received and 3
    // asked, all 10 arrive, but the end is learnt only on the next ask.
    const std::size_t left = stmt.result->rowCount() - stmt.rowsReceived;
    stmt.rowsReceived += std::min(asked, left);
    stmt.serverDone = asked > left;
}

oci::sword fetchRows(Call &call, StmtHandle &stmt, oci::ub4 nrows)
{
    if (!stmt.result)
        raise(24338);
    stmt.connection->requireAlive();
    if (stmt.finished)
        raise(1002);
    if (!hasAllDefines(stmt))
        raise(24374);
    const int delay = FaultSet::amountFor(call.state().faults.fetchDelays, stmt.text);
    // A non-zero return is the error number that cut the wait short.
    if (const int cut = call.serverWork(*stmt.connection, delay, stmt.callTimeoutMs)) {
        stmt.finished = true; // the server drops a cancelled cursor
        raise(cut);
    }
    for (std::size_t column = 0; column < stmt.result->columns.size(); ++column)
        checkDefine(stmt.result->columns[column], stmt.defines[column]->target);
    // Cleared before the zero-count cancel, so ROWS_FETCHED reads 0 in that case too.
    stmt.rowsFetched = 0;
    if (nrows == 0) { // a zero count cancels the cursor
        stmt.finished = true;
        return oci::SUCCESS;
    }

    const std::size_t held = stmt.rowsReceived - stmt.nextRow;
    // With prefetch 1, one row received and nrows 10, held is 1, so the round trip asks for 9 + 1
    // = 10 rows.
    if (held < nrows && !stmt.serverDone) {
        ++call.state().counters.fetchRoundTrips;
        receiveRows(stmt, nrows - held + stmt.prefetchRows);
    }

    const ResultTable &result = *stmt.result;
    // Counted against the whole table, not against rowsReceived.
    std::size_t wanted = std::min<std::size_t>(nrows, result.rowCount() - stmt.nextRow);
    // With a limit of 25, nextRow 20 and nrows 10, wanted becomes 5. A limit already passed gives
    // 0.
    const bool failing = stmt.failAfterRows && *stmt.failAfterRows < result.rowCount()
                         && stmt.nextRow + nrows > *stmt.failAfterRows;
    if (failing)
        wanted = *stmt.failAfterRows - std::min(stmt.nextRow, *stmt.failAfterRows);

    bool caught = false;
    std::string scratch;
    for (std::size_t i = 0; i < wanted; ++i) {
        const std::size_t row = stmt.nextRow;
        for (std::size_t column = 0; column < result.columns.size(); ++column) {
            const DefineTarget &define = stmt.defines[column]->target;
            // A timestamp define writes into the descriptor that belongs to batch row i.
            DateTime *timestamp = define.dty == oci::SQLT_TIMESTAMP
                                      ? &call.handle<TimestampHandle>(timestampDescriptorAt(define, i)).value
                                      : nullptr;
            const Placement placed =
                placeCell(result.columns[column], result.at(row, column), define, i, scratch, timestamp);
            // Without indicators, a NULL raises ORA-01405 and a cut value raises ORA-01406.
            // Earlier rows of this call stay counted in nextRow and rowsFetched.
            if (placed != Placement::Whole && !define.indicators)
                raise(placed == Placement::Null ? 1405 : 1406);
            caught = caught || placed == Placement::Truncated;
        }
        ++stmt.nextRow;
        ++stmt.rowsFetched;
    }

    if (failing)
        stmt.connection->failWith(stmt.failCode);
    // A short batch returns NO_DATA even when a value was cut, so ORA-24345 comes only with a full
    // batch.
    if (wanted < nrows) {
        stmt.finished = true;
        call.inform(1403);
        return oci::NO_DATA;
    }
    if (caught) {
        call.inform(24345);
        return oci::SUCCESS_WITH_INFO;
    }
    return oci::SUCCESS;
}

} // namespace standin
