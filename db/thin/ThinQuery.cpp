#include "ThinQuery.h"

#include "DbLogging.h"
#include "RowReader.h"
#include "SqlError.h"
#include "ThinFailure.h"
#include "TtcCapabilities.h"
#include "WireError.h"

#include <QElapsedTimer>
#include <iterator>
#include <string>

using thinwire::ByteReader;
using thinwire::ByteWriter;

namespace {

constexpr std::uint32_t noDataFound = 1403;

// Execute options.
namespace executeoption {
constexpr std::uint32_t parse = 0x01;
constexpr std::uint32_t execute = 0x20;
constexpr std::uint32_t fetch = 0x40;
constexpr std::uint32_t notPlsql = 0x8000;
} // namespace executeoption
constexpr std::uint32_t implicitResultSets = 0x8000; // execute flags
constexpr std::uint32_t longestLong = 0x7fffffff;
// The execute's options array as thin clients send it for a query; the
// tenth entry holds the execute flags.
constexpr std::uint32_t executeOptions[13] = {1, 0, 0, 0, 0, 0, 0, 1, 0, implicitResultSets, 0, 0, 0};

thinwire::Bytes executeRequest(TtcExchange &exchange, std::vector<std::uint32_t> &cursorsToClose,
                               const QByteArray &statement)
{
    const std::uint8_t fieldVersion = exchange.fieldVersion();
    ByteWriter writer;
    closeCursorsOn(exchange, writer, cursorsToClose);
    // A byte 1 or 0 before a field says whether the value it points to
    // follows later in the message (the statement, the options array) or
    // not at all.
    exchange.beginCall(writer, ttc::function::execute);
    writer.putUb4(executeoption::parse | executeoption::execute | executeoption::fetch | executeoption::notPlsql);
    writer.putUb4(0);                                // cursor: none yet, the server opens one
    writer.putU8(1);                                 // the statement follows
    writer.putUb4(std::uint32_t(statement.size()));  // its length
    writer.putU8(1);                                 // the options array follows
    writer.putUb4(std::uint32_t(std::size(executeOptions))); // its length
    writer.putU8(0);                                 // no output options array
    writer.putU8(0);                                 // no output options length
    writer.putUb4(0);                                // prefetch buffer: the server's
    writer.putUb4(thinFetchArraySize);               // rows the execute brings
    writer.putUb4(longestLong);                      // longest LONG value taken
    writer.putU8(0);                                 // no binds
    writer.putUb4(0);                                // bind count
    writer.putU8(0);                                 // no application context
    writer.putU8(0);                                 // no transaction context
    writer.putU8(0);                                 // no transaction context length
    writer.putU8(0);                                 // no key/value list
    writer.putU8(0);                                 // no key/value list length
    writer.putU8(0);                                 // no defines: the server's types are taken
    writer.putUb4(0);                                // define count
    writer.putUb4(0);                                // registration id, low half
    writer.putU8(0);                                 // no object list
    writer.putU8(1);                                 // object list length: asked for
    writer.putU8(0);                                 // no bind list
    writer.putUb4(0);                                // bind list length
    writer.putU8(0);                                 // no database name
    writer.putUb4(0);                                // database name length
    writer.putUb4(0);                                // registration id, high half
    writer.putU8(0);                                 // no DML row counts
    writer.putUb4(0);                                // their count
    writer.putU8(0);                                 // no DML row counts length
    if (fieldVersion >= ttc::fieldversion::v12_2) {
        writer.putU8(0);   // no SQL signature
        writer.putUb4(0);  // its length
        writer.putU8(0);   // no SQL id
        writer.putUb4(0);  // its size
        writer.putU8(0);   // no SQL id length
        if (fieldVersion >= ttc::fieldversion::v12_2_ext1) {
            writer.putU8(0);  // no chunk ids
            writer.putUb4(0); // their count
        }
    }
    writer.putBytesWithLength(thinwire::ByteView(reinterpret_cast<const std::uint8_t *>(statement.constData()),
                                                 std::size_t(statement.size())));
    for (const std::uint32_t option : executeOptions)
        writer.putUb4(option);
    return writer.take();
}

thinwire::Bytes fetchRequest(TtcExchange &exchange, std::uint32_t cursor)
{
    ByteWriter writer;
    exchange.beginCall(writer, ttc::function::fetch);
    writer.putUb4(cursor);
    writer.putUb4(thinFetchArraySize);
    return writer.take();
}

// Keeps the cursor's number for the next call to close, on every way out.
class CursorKeeper
{
public:
    explicit CursorKeeper(std::vector<std::uint32_t> &toClose) : m_toClose(toClose) {}
    ~CursorKeeper()
    {
        if (cursor != 0)
            m_toClose.push_back(cursor);
    }
    CursorKeeper(const CursorKeeper &) = delete;
    CursorKeeper &operator=(const CursorKeeper &) = delete;

    std::uint32_t cursor = 0;

private:
    std::vector<std::uint32_t> &m_toClose;
};

// True when rows are left to fetch; throws the call's failure. An answer
// whose count of rows or cursor is not the call's belongs to another call:
// the session is out of step, and no row of it is shown.
bool moreRows(const CallOutcome &outcome, const RowReader &rows, std::uint32_t cursor)
{
    if (rows.unsupported)
        throw thinFailure(*rows.unsupported);
    if (outcome.errorNumber != 0 && outcome.errorNumber != noDataFound)
        throw serverFailure(outcome.errorNumber, outcome.errorText);
    if (outcome.rowCount != std::uint64_t(rows.result.rowCount()))
        throw thinwire::WireError("answer out of step with its call: the server counts " + std::to_string(outcome.rowCount)
                        + " rows, " + std::to_string(rows.result.rowCount()) + " came");
    if (cursor != 0 && outcome.cursorId != 0 && outcome.cursorId != cursor)
        throw thinwire::WireError("answer out of step with its call: cursor " + std::to_string(outcome.cursorId)
                        + " where " + std::to_string(cursor) + " runs");
    return outcome.errorNumber != noDataFound;
}

} // namespace

void closeCursorsOn(TtcExchange &exchange, ByteWriter &writer, std::vector<std::uint32_t> &cursors)
{
    if (cursors.empty())
        return;
    exchange.beginPiggyback(writer, ttc::function::closeCursors);
    writer.putU8(1);
    writer.putUb4(std::uint32_t(cursors.size()));
    for (const std::uint32_t cursor : cursors)
        writer.putUb4(cursor);
    cursors.clear();
}

QueryResult runThinQuery(TtcExchange &exchange, const ttc::Negotiated &negotiated, std::vector<std::uint32_t> &cursorsToClose,
                         const QByteArray &statement, const std::function<bool()> &cancelled)
{
    QElapsedTimer timer;
    timer.start();
    qCInfo(dbSql).noquote() << "running" << statement;
    RowReader rows(negotiated);
    const TtcExchange::Handler handler = [&rows](std::uint8_t type, ByteReader &reader) { return rows(type, reader); };
    CursorKeeper keeper(cursorsToClose);

    rows.startCall(thinFetchArraySize);
    CallOutcome outcome = exchange.call(executeRequest(exchange, cursorsToClose, statement), handler, cancelled);
    keeper.cursor = outcome.cursorId;
    int fetchCalls = 0;
    for (bool more = moreRows(outcome, rows, 0);; more = moreRows(outcome, rows, keeper.cursor)) {
        if (cancelled && cancelled())
            throw cancelledByUser();
        if (!more)
            break;
        rows.startCall(thinFetchArraySize);
        outcome = exchange.call(fetchRequest(exchange, keeper.cursor), handler, cancelled);
        ++fetchCalls;
    }
    for (ResultColumn &column : rows.result.columns)
        column.shrinkToFit();
    qCInfo(dbSql) << rows.result.rowCount() << "rows," << rows.result.fields.size() << "columns," << fetchCalls
                  << "fetch calls in" << timer.elapsed() << "ms";
    return std::move(rows.result);
}
