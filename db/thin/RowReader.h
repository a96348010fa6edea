// What the answers to a query's execute and fetches build up: the describe,
// then the rows into the result's columns. A row may repeat cells of the row
// before it: the server then sends a bit vector in which a cleared bit marks
// a column it left out, and the cell is the previous row's again. Every
// count and length is checked against what was received and what the call
// asked for; a row cut short at a packet's end leaves the result as it was.
// Threads: the worker's.
#pragma once

#include "QueryResult.h"
#include "ThinColumns.h"
#include "TtcCapabilities.h"
#include "TtcExchange.h"

#include <optional>
#include <vector>

class RowReader
{
public:
    explicit RowReader(const ttc::Negotiated &negotiated) : m_negotiated(negotiated) {}

    // The answer's handler: reads the messages of a query's answers, leaves
    // the others to the exchange.
    TtcExchange::Handled operator()(std::uint8_t type, thinwire::ByteReader &reader);

    // Before each call: rows the call may bring.
    void startCall(std::uint32_t rowsAsked) { m_rowsLeft = rowsAsked; }

    QueryResult result;
    // Set by a describe with a column of a type not read: the answer is
    // abandoned and the view fails with it.
    std::optional<QString> unsupported;

private:
    using Handled = TtcExchange::Handled;

    void requireDescribe(const char *what) const;
    std::size_t bitVectorSize() const { return (m_list.columns.size() + 7) / 8; }
    Handled readDescribe(thinwire::ByteReader &reader);
    void readRowHeader(thinwire::ByteReader &reader);
    void readBitVector(thinwire::ByteReader &reader);
    void keepBitVector(thinwire::ByteView bits);
    Handled readRows(thinwire::ByteReader &reader);
    bool readRow(thinwire::ByteReader &reader);
    template <bool WithBitVector>
    bool readRowAs(thinwire::ByteReader &reader);
    template <typename Repeated>
    std::optional<bool> shortRowIsWhole(thinwire::ByteView bytes, const Repeated &repeated) const;
    void repeatCell(ResultColumn &cells);
    static void skipReturnParameters(thinwire::ByteReader &reader);

    const ttc::Negotiated &m_negotiated;
    SelectList m_list;
    bool m_described = false;
    std::uint32_t m_rowsLeft = 0;
    std::vector<std::uint8_t> m_repeats; // a column's flag: the next row leaves it out
    bool m_bitVectorSent = false;        // for the next row: m_repeats holds its bit vector
    CellValue m_value;                   // the cell being read, kept for its buffer of chunks
    std::vector<char> m_repeated;        // a repeated cell's bytes, kept for its room
};
