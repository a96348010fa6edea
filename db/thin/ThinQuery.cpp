// A row may repeat cells of the row before it: the server then sends a bit
// vector in which a cleared bit marks a column it left out, and the cell is
// the previous row's again.
#include "ThinQuery.h"

#include "DbLogging.h"
#include "ThinColumns.h"
#include "SqlError.h"
#include "ThinFailure.h"
#include "TtcCapabilities.h"
#include "TtcLimits.h"
#include "WireError.h"

#include <QElapsedTimer>
#include <QtEndian>
#include <cstring>
#include <iterator>
#include <string>

using thinwire::ByteReader;
using thinwire::ByteWriter;
using Handled = TtcExchange::Handled;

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

// What the responses to the execute and the fetches build up.
class RowReader
{
public:
    explicit RowReader(const ttc::Negotiated &negotiated) : m_negotiated(negotiated)
    {
    }

    Handled operator()(std::uint8_t type, ByteReader &reader)
    {
        switch (type) {
        case ttc::message::describeInfo:
            return readDescribe(reader);
        case ttc::message::rowHeader:
            readRowHeader(reader);
            return Handled::Read;
        case ttc::message::bitVector:
            readBitVector(reader);
            return Handled::Read;
        case ttc::message::rowData:
            return readRows(reader);
        case ttc::message::parameter:
            skipReturnParameters(reader);
            return Handled::Read;
        default:
            return Handled::NotMine;
        }
    }

    // Before each call: rows the call may bring.
    void startCall(std::uint32_t rowsAsked)
    {
        m_rowsLeft = rowsAsked;
    }

    QueryResult result;
    std::optional<QString> unsupported;

private:
    void requireDescribe(const char *what) const
    {
        if (!m_described)
            throw thinwire::WireError(std::string(what) + " before the describe");
    }

    std::size_t bitVectorSize() const { return (m_list.columns.size() + 7) / 8; }

    // A second describe would drop the rows read under the first.
    Handled readDescribe(ByteReader &reader)
    {
        if (m_described)
            throw thinwire::WireError("a second describe of one statement");
        (void)reader.takeBytesWithLength();
        SelectList list = readSelectList(reader, m_negotiated);
        unsupported = list.unsupported;
        result.fields = list.fields;
        result.columns = std::vector<ResultColumn>(list.columns.size());
        m_list = std::move(list);
        m_repeats.resize(8 * bitVectorSize());
        m_described = true;
        return unsupported ? Handled::Abandon : Handled::Read;
    }

    void readRowHeader(ByteReader &reader)
    {
        reader.skip(1);   // flags
        reader.takeUb2(); // requests
        reader.takeUb4(); // iteration
        reader.takeUb4(); // iterations
        reader.takeUb2(); // buffer length
        std::optional<thinwire::Bytes> bits;
        if (reader.takeUb4() > 0)
            bits = reader.takeBytesWithLength();
        if (reader.takeUb4() > 0)
            (void)reader.takeBytesWithLength(); // rowid
        if (bits) {
            if (bits->size() < bitVectorSize())
                throw thinwire::WireError("a bit vector of " + std::to_string(bits->size()) + " bytes for "
                                          + std::to_string(m_list.columns.size()) + " columns");
            keepBitVector(*bits);
        }
    }

    // Reading the same bit vector again changes nothing.
    void readBitVector(ByteReader &reader)
    {
        requireDescribe("a bit vector");
        reader.takeUb2(); // columns sent
        keepBitVector(reader.takeBytes(bitVectorSize()));
    }

    // A bit a column, a cleared one for a column left out, turned into a
    // flag a column in the room the describe made (whole bytes of them): the
    // rows test the flags twice a cell, the bit vector comes once a row.
    void keepBitVector(thinwire::ByteView bits)
    {
        std::uint8_t *repeats = m_repeats.data();
        for (std::size_t at = 0; at < m_repeats.size() / 8; ++at, repeats += 8) {
            // Bit i of the byte to bit 0 of byte i, in three steps of halves.
            std::uint64_t spread = bits[at];
            spread = (spread | spread << 28) & 0x0000000F0000000Fu;
            spread = (spread | spread << 14) & 0x0003000300030003u;
            spread = (spread | spread << 7) & 0x0101010101010101u;
            spread ^= 0x0101010101010101u;
            qToLittleEndian(spread, repeats); // byte i, column 8 * at + i
        }
        m_bitVectorSent = true;
    }

    // Reads this row and the rows that follow it in the bytes at hand, each
    // with the bit vector before it: one message a row would cost a call of
    // the handler a row. What follows the first row and is cut short is left
    // unread, for the answer's reader to try again as messages of their own.
    Handled readRows(ByteReader &reader)
    {
        if (!readRow(reader))
            return Handled::CutShort;
        while (m_rowsLeft > 0) {
            ByteReader next = reader;
            try {
                if (next.nextIs(ttc::message::bitVector)) {
                    next.skip(1);
                    readBitVector(next);
                }
                if (!next.nextIs(ttc::message::rowData))
                    break;
                next.skip(1);
                if (!readRow(next))
                    break;
            } catch (const thinwire::WireCutShort &) {
                break;
            }
            reader = next;
        }
        return Handled::Read;
    }

    // A row cut short at a packet's end must leave the result as it was, to
    // be read again whole once the rest came (false, or WireCutShort). Most
    // rows are told whole or cut by their length bytes alone; any other row
    // is first read through without keeping anything (that pass alone can
    // meet the end of the bytes) with the same function that then reads it
    // cell by cell into the result, so the second pass ends where the first
    // did.
    bool readRow(ByteReader &reader)
    {
        requireDescribe("a row");
        if (m_rowsLeft == 0)
            throw thinwire::WireError("more rows than the call asked for");
        const bool read = m_bitVectorSent ? readRowAs<true>(reader) : readRowAs<false>(reader);
        if (read) {
            m_bitVectorSent = false;
            --m_rowsLeft;
        }
        return read;
    }

    // readRow() for a row with a bit vector before it or without one: the
    // rows without one test no flags.
    template <bool WithBitVector>
    bool readRowAs(ByteReader &reader)
    {
        const std::size_t count = m_list.columns.size();
        const ThinColumn *const columns = m_list.columns.data();
        ResultColumn *const cells = result.columns.data();
        const std::uint8_t *const repeats = m_repeats.data();
        const auto repeated = [repeats](std::size_t column) { return WithBitVector && repeats[column] != 0; };

        const std::optional<bool> whole = shortRowIsWhole(reader.rest(), repeated);
        if (whole == false)
            return false;
        ByteReader values = reader;
        if (!whole) {
            for (std::size_t column = 0; column < count; ++column) {
                if (!repeated(column))
                    readValue(reader, columns[column], m_value);
            }
        }
        for (std::size_t column = 0; column < count; ++column) {
            if (repeated(column)) {
                repeatCell(cells[column]);
            } else {
                readValue(values, columns[column], m_value);
                appendCell(cells[column], columns[column], m_value);
            }
        }
        reader = values;
        return true;
    }

    // Whether a row's values lie whole in `bytes`, told by their length
    // bytes alone when every one is in the short form; nullopt for a row
    // with a value in another form (chunks, a trailer), which only reading
    // it tells.
    template <typename Repeated>
    std::optional<bool> shortRowIsWhole(thinwire::ByteView bytes, const Repeated &repeated) const
    {
        std::size_t at = 0;
        for (std::size_t column = 0; column < m_list.columns.size(); ++column) {
            const ThinColumn &described = m_list.columns[column];
            if (repeated(column) || described.maxSize == 0)
                continue;
            if (described.trailed)
                return std::nullopt;
            if (at >= bytes.size())
                return false;
            const std::uint8_t length = bytes[at];
            if (length > thinwire::ttc::maxShortLength && length != thinwire::ttc::nullLengthMark)
                return std::nullopt;
            at += 1 + (length == thinwire::ttc::nullLengthMark ? 0 : length);
        }
        return at <= bytes.size();
    }

    // The cell of the row before, again. Its bytes are copied out first:
    // appending may move the column's text.
    void repeatCell(ResultColumn &cells)
    {
        if (cells.rowCount() == 0 || cells.isNull(cells.rowCount() - 1))
            return cells.appendNull();
        const QByteArrayView previous = cells.bytes(cells.rowCount() - 1);
        const auto size = std::size_t(previous.size());
        if (m_repeated.size() < size)
            m_repeated.resize(size);
        std::memcpy(m_repeated.data(), previous.data(), size);
        cells.append(QByteArrayView(m_repeated.data(), previous.size()));
    }

    static void skipReturnParameters(ByteReader &reader)
    {
        const std::uint16_t outputs = reader.takeUb2();
        for (std::uint16_t i = 0; i < outputs; ++i)
            reader.takeUb4();
        reader.skip(reader.takeUb2()); // transaction
        skipKeywordPairs(reader, reader.takeUb2());
        reader.skip(reader.takeUb2()); // registration
    }

    const ttc::Negotiated &m_negotiated;
    SelectList m_list;
    bool m_described = false;
    std::uint32_t m_rowsLeft = 0;
    std::vector<std::uint8_t> m_repeats; // a column's flag: the next row leaves it out
    bool m_bitVectorSent = false;        // for the next row: m_repeats holds its bit vector
    CellValue m_value;      // the cell being read, kept for its buffer of chunks
    std::vector<char> m_repeated; // a repeated cell's bytes, kept for its room
};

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
