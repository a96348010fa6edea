#include "ServerMessages.h"

#include "CellEncoding.h"
#include "ErrorCatalog.h"

#include <algorithm>
#include <bit>
#include <variant>

namespace standin {
namespace {


constexpr std::uint8_t protocolVersion = 6;
constexpr std::string_view banner = "x86_64/Linux 2.4.xx";
constexpr std::size_t compileCapCount = 53;
constexpr std::size_t fieldVersionCap = 7;
constexpr std::uint8_t runtimeCompat81 = 2;
constexpr std::size_t runtimeCapCount = 7;
constexpr std::size_t timeZoneCap = 1;
constexpr std::uint8_t timeZoneExtended = 0x01;
// The database time zone, UTC: a duration's middle value, then hours and
// minutes in excess-60, then the trailer of a fixed offset.
constexpr std::uint8_t databaseTimeZone[] = {0x80, 0, 0, 0, 60, 60, 0x80, 0, 0, 0, 0};
constexpr std::uint8_t implicitForm = 1; // the database character set, not the national one

void putLittleEndian16(TtcOut &out, std::uint16_t value)
{
    out.putU8(std::uint8_t(value));
    out.putU8(std::uint8_t(value >> 8));
}

std::uint8_t wireType(ColumnKind kind)
{
    switch (kind) {
    case ColumnKind::VarChar2: return ttc::oracletype::varchar;
    case ColumnKind::Number: return ttc::oracletype::number;
    case ColumnKind::Date: return ttc::oracletype::date;
    case ColumnKind::Char: return ttc::oracletype::character;
    case ColumnKind::BinaryDouble: return ttc::oracletype::binaryDouble;
    case ColumnKind::Timestamp: return ttc::oracletype::timestamp;
    }
    return 0;
}

void writeColumn(TtcOut &out, const ColumnDescription &column, std::uint8_t type, std::size_t position,
                 std::uint8_t fieldVersion, std::uint16_t charset)
{
    out.putU8(type);
    out.putU8(0); // flags
    out.putU8(std::uint8_t(column.kind == ColumnKind::Timestamp ? 0 : column.precision));
    out.putU8(std::uint8_t(column.scale));
    out.putUb4(column.dataSize);
    out.putUb4(0); // array elements
    out.putUb8(0); // continuation flags
    out.putUb4(0); // no type OID
    out.putUb2(0); // type version
    out.putUb2(column.isText() ? charset : 0);
    out.putU8(column.isText() ? implicitForm : 0);
    out.putUb4(column.isText() ? column.characters() : 0);
    if (fieldVersion >= ttc::fieldversion::v12_2)
        out.putUb4(0); // column id in the table
    out.putU8(column.nullable ? 1 : 0);
    out.putU8(0); // v7 name length
    out.putUb4(std::uint32_t(column.name.size()));
    if (!column.name.empty())
        out.putTextWithLength(column.name);
    out.putUb4(0); // schema
    out.putUb4(0); // type name
    out.putUb2(std::uint16_t(position));
    out.putUb4(0); // user-defined type flags
    if (fieldVersion >= ttc::fieldversion::v23_1) {
        out.putUb4(0); // no domain schema
        out.putUb4(0); // no domain name
    }
    if (fieldVersion >= ttc::fieldversion::v23_1_ext3)
        out.putUb4(0); // no annotations
    if (fieldVersion >= ttc::fieldversion::v23_4) {
        out.putUb4(0); // vector dimensions
        out.putU8(0);  // vector format
        out.putU8(0);  // vector flags
    }
}

} // namespace

void writeProtocolReply(TtcOut &out, const NetFaults &faults)
{
    out.putU8(ttc::message::protocol);
    out.putU8(protocolVersion);
    out.putU8(0);
    out.putText(banner);
    out.putU8(0);
    putLittleEndian16(out, faults.databaseCharset);
    out.putU8(0);             // server flags
    putLittleEndian16(out, 0); // no further elements
    // The format descriptor: five header bytes, two zero-length arrays, then
    // the national character set at offset 9.
    const std::uint8_t formats[] = {0, 0, 0, 0, 0, 0, 0, 0, 0, std::uint8_t(faults.nationalCharset >> 8),
                                    std::uint8_t(faults.nationalCharset & 0xFF)};
    out.putU16(sizeof formats);
    out.putBytes(formats);
    thinwire::Bytes compileCaps(compileCapCount, 0);
    compileCaps[fieldVersionCap] = std::min(faults.fieldVersion, serverFieldVersion);
    out.putBytesWithLength(compileCaps);
    thinwire::Bytes runtimeCaps(runtimeCapCount, 0);
    runtimeCaps[0] = runtimeCompat81;
    runtimeCaps[timeZoneCap] = timeZoneExtended;
    out.putBytesWithLength(runtimeCaps);
}

void writeDataTypesReply(TtcOut &out, const DataTypesRequest &request)
{
    out.putU8(ttc::message::dataTypes);
    if (request.timeZoneSent)
        out.putBytes(databaseTimeZone);
    for (const auto &[type, conversion, representation] : request.types) {
        out.putU16(type);
        out.putU16(conversion);
        if (conversion != 0) {
            out.putU16(representation);
            out.putU16(0);
        }
    }
    out.putU16(0);
}

void writeReturnValues(TtcOut &out, const std::vector<ReturnValue> &values)
{
    out.putU8(ttc::message::parameter);
    out.putUb2(std::uint16_t(values.size()));
    for (const ReturnValue &value : values)
        out.putKeyValue(value.key, value.value, value.flags);
}

void writeWarning(TtcOut &out, int code)
{
    const std::string text = oraText(code);
    out.putU8(ttc::message::warning);
    out.putUb2(std::uint16_t(code));
    out.putUb2(std::uint16_t(text.size()));
    out.putUb2(0); // flags
    out.putTextWithLength(text);
}

void writeCallEnd(TtcOut &out, const CallEnd &end, std::uint8_t fieldVersion)
{
    out.putU8(ttc::message::error);
    out.putUb4(0); // call status: no transaction
    out.putUb2(0); // end-to-end sequence
    out.putUb4(std::uint32_t(end.rowCount));
    out.putUb2(std::uint16_t(end.code));
    out.putUb2(0);
    out.putUb2(0);
    out.putUb2(std::uint16_t(end.cursorId));
    out.putSb2(0); // error position
    out.putZeros(6); // SQL type, fatal, flags, cursor options, UPI parameter, warnings
    out.putUb4(0);   // row id: block address, partition, a byte, block, slot
    out.putUb2(0);
    out.putU8(0);
    out.putUb4(0);
    out.putUb2(0);
    out.putUb4(0); // OS error
    out.putZeros(2);
    out.putUb2(0); // padding
    out.putUb4(0); // successful iterations
    out.putUb4(0); // logical row id
    out.putUb2(0); // batch errors
    out.putUb4(0);
    out.putUb2(0);
    out.putUb4(std::uint32_t(end.code));
    out.putUb8(end.rowCount);
    if (fieldVersion >= ttc::fieldversion::v20_1) {
        out.putUb4(0); // SQL type
        out.putUb4(0); // server checksum
    }
    if (end.code != 0)
        out.putTextWithLength(oraText(end.code) + "\n");
}

void writeEndOfRequest(TtcOut &out)
{
    out.putU8(ttc::message::endOfRequest);
}

void writeStatus(TtcOut &out)
{
    out.putU8(ttc::message::status);
    out.putUb4(0); // call status: no transaction
    out.putUb2(0); // end-to-end sequence
}

void writeServerPiggybacks(TtcOut &out, unsigned kinds)
{
    namespace opcode = ttc::serverpiggyback;
    const auto begin = [&out, kinds](NetFaults::Piggyback kind, std::uint8_t code) {
        if ((kinds & kind) == 0)
            return false;
        out.putU8(ttc::message::serverPiggyback);
        out.putU8(code);
        return true;
    };
    begin(NetFaults::cacheInvalidation, opcode::queryCacheInvalidation);
    // The process id's bytes after their count, and after their length
    // again: the npm client skips that byte, python-oracledb reads it.
    if (begin(NetFaults::processId, opcode::osProcessId)) {
        constexpr std::uint8_t processId[] = {0x00, 0x00, 0x30, 0x39};
        out.putUb2(sizeof processId);
        out.putBytesWithLength(processId);
    }
    begin(NetFaults::traceEvent, opcode::traceEvent);
    // Session state sync: one attribute, the current schema (keyword 168),
    // its value in the key's place as servers send it; then the flags.
    if (begin(NetFaults::sessionSync, opcode::attributesInSync)) {
        out.putUb2(1); // data types
        out.putU8(1);
        out.putUb4(1); // attributes
        out.putU8(1);
        constexpr std::string_view schema = "SYSTEM";
        constexpr std::uint16_t currentSchemaKeyword = 168;
        out.putUb2(std::uint16_t(schema.size()));
        out.putTextWithLength(schema);
        out.putUb2(0); // no value
        out.putUb2(currentSchemaKeyword);
        out.putUb4(0); // flags
    }
    // The logical transaction id the next commit would carry.
    if (begin(NetFaults::transactionId, opcode::logicalTransactionId)) {
        const thinwire::Bytes ltxid(16, 0x5A);
        out.putUb4(std::uint32_t(ltxid.size()));
        out.putBytesWithLength(ltxid);
    }
    if (begin(NetFaults::extendedSync, opcode::extendedSync)) {
        out.putUb2(0);
        out.putU8(0);
    }
}

void writeDescribeInfo(TtcOut &out, const std::vector<ColumnDescription> &columns, std::uint8_t fieldVersion,
                       std::uint8_t firstColumnType, std::uint16_t charset)
{
    out.putU8(ttc::message::describeInfo);
    out.putU8(0); // no cursor data
    std::uint32_t rowSize = 0;
    for (const ColumnDescription &column : columns)
        rowSize += column.dataSize;
    out.putUb4(rowSize);
    out.putUb4(std::uint32_t(columns.size()));
    if (!columns.empty())
        out.putU8(0);
    for (std::size_t i = 0; i < columns.size(); ++i)
        writeColumn(out, columns[i], i == 0 && firstColumnType != 0 ? firstColumnType : wireType(columns[i].kind), i + 1,
                    fieldVersion, charset);
    out.putUb4(0); // no date
    out.putUb4(0); // flags
    out.putUb4(0);
    out.putUb4(0);
    out.putUb4(0);
    out.putUb4(0);
}

namespace {

// `bits`, when not empty, is the bit vector of the row that follows.
void writeRowHeader(TtcOut &out, const thinwire::Bytes &bits)
{
    out.putU8(ttc::message::rowHeader);
    out.putU8(0);  // flags
    out.putUb2(0); // requests
    out.putUb4(0); // iteration
    out.putUb4(0); // iterations
    out.putUb2(0); // buffer length
    out.putUb4(std::uint32_t(bits.size()));
    if (!bits.empty())
        out.putBytesWithLength(bits);
    out.putUb4(0); // no row id
}

// Each cell of a row as it goes on the wire: two cells repeat when these
// bytes are equal.
std::vector<thinwire::Bytes> encodedRow(const ResultTable &table, std::size_t row, const RowForm &form)
{
    std::vector<thinwire::Bytes> cells;
    cells.reserve(table.columns.size());
    for (std::size_t column = 0; column < table.columns.size(); ++column) {
        TtcOut cell;
        writeCell(cell, table.columns[column], table.at(row, column), form.chunkedText);
        cells.push_back(cell.take());
    }
    return cells;
}

// One bit a column, set for a column the row sends; empty when the row
// repeats nothing of `previous`.
thinwire::Bytes sentColumns(const std::vector<thinwire::Bytes> &previous, const std::vector<thinwire::Bytes> &cells)
{
    if (previous.empty())
        return {};
    thinwire::Bytes bits((cells.size() + 7) / 8, 0);
    bool repeats = false;
    for (std::size_t column = 0; column < cells.size(); ++column) {
        if (cells[column] == previous[column])
            repeats = true;
        else
            bits[column / 8] |= std::uint8_t(1u << (column % 8));
    }
    return repeats ? bits : thinwire::Bytes();
}

std::uint16_t countOfSent(const thinwire::Bytes &bits)
{
    std::uint16_t count = 0;
    for (const std::uint8_t byte : bits)
        count += std::uint16_t(std::popcount(byte));
    return count;
}

} // namespace

void writeRows(TtcOut &out, const ResultTable &table, std::size_t first, std::size_t last, const RowForm &form)
{
    if (first == last)
        return;
    std::vector<thinwire::Bytes> previous;
    if (form.bitVectors && first > 0)
        previous = encodedRow(table, first - 1, form);
    for (std::size_t row = first; row < last; ++row) {
        std::vector<thinwire::Bytes> cells = encodedRow(table, row, form);
        const thinwire::Bytes bits = form.bitVectors ? sentColumns(previous, cells) : thinwire::Bytes();
        const bool header = row == first && (bits.empty() || form.vectorInHeader);
        if (header) {
            writeRowHeader(out, bits);
        } else if (!bits.empty()) {
            out.putU8(ttc::message::bitVector);
            out.putUb2(countOfSent(bits));
            out.putBytes(bits);
        }
        out.putU8(ttc::message::rowData);
        for (std::size_t column = 0; column < cells.size(); ++column) {
            if (bits.empty() || (bits[column / 8] & (1u << (column % 8))) != 0)
                out.putBytes(cells[column]);
        }
        previous = std::move(cells);
    }
}

} // namespace standin
