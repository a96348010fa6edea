#include "RowReader.h"

#include "AnswerMessages.h"
#include "TtcLimits.h"
#include "WireError.h"

#include <QtEndian>
#include <cstring>
#include <string>

using thinwire::ByteReader;

RowReader::Handled RowReader::operator()(std::uint8_t type, ByteReader &reader)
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

void RowReader::requireDescribe(const char *what) const
{
    if (!m_described)
        throw thinwire::WireError(std::string(what) + " before the describe");
}

// A second describe would drop the rows read under the first.
RowReader::Handled RowReader::readDescribe(ByteReader &reader)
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

void RowReader::readRowHeader(ByteReader &reader)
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
void RowReader::readBitVector(ByteReader &reader)
{
    requireDescribe("a bit vector");
    reader.takeUb2(); // columns sent
    keepBitVector(reader.takeBytes(bitVectorSize()));
}

// A bit a column, a cleared one for a column left out, turned into a
// flag a column in the room the describe made (whole bytes of them): the
// rows test the flags twice a cell, the bit vector comes once a row.
void RowReader::keepBitVector(thinwire::ByteView bits)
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

// Whether a row's values lie whole in `bytes`, told by their length
// bytes alone when every one is in the short form; nullopt for a row
// with a value in another form (chunks, a trailer), which only reading
// it tells.
template <typename Repeated>
std::optional<bool> RowReader::shortRowIsWhole(thinwire::ByteView bytes, const Repeated &repeated) const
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

// readRow() for a row with a bit vector before it or without one: the
// rows without one test no flags.
template <bool WithBitVector>
bool RowReader::readRowAs(ByteReader &reader)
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

// Reads this row and the rows that follow it in the bytes at hand, each
// with the bit vector before it: one message a row would cost a call of
// the handler a row. What follows the first row and is cut short is left
// unread, for the answer's reader to try again as messages of their own.
RowReader::Handled RowReader::readRows(ByteReader &reader)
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
bool RowReader::readRow(ByteReader &reader)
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

// The cell of the row before, again. Its bytes are copied out first:
// appending may move the column's text.
void RowReader::repeatCell(ResultColumn &cells)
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

void RowReader::skipReturnParameters(ByteReader &reader)
{
    const std::uint16_t outputs = reader.takeUb2();
    for (std::uint16_t i = 0; i < outputs; ++i)
        reader.takeUb4();
    reader.skip(reader.takeUb2()); // transaction
    skipKeywordPairs(reader, reader.takeUb2());
    reader.skip(reader.takeUb2()); // registration
}
