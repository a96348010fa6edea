// A query result as the server hands it to the client: the described columns
// and the rows, one cell per column, row after row.
#pragma once

#include "OciApi.h"

#include <cstddef>
#include <string>
#include <variant>
#include <vector>

namespace standin {

struct DateTime {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int microsecond = 0;
};

// NULL, text (VARCHAR2 and CHAR, UTF-8; NUMBER as exact decimal text), a DATE
// or TIMESTAMP, or a BINARY_DOUBLE. The column says how a string is meant.
using Cell = std::variant<std::monostate, std::string, DateTime, double>;

enum class ColumnKind { VarChar2, Char, Number, Date, Timestamp, BinaryDouble };

// What an implicit describe of the column reports.
struct ColumnDescription {
    std::string name;
    ColumnKind kind = ColumnKind::VarChar2;
    oci::ub2 dataSize = 0;  // bytes
    oci::sb2 precision = 0;
    oci::sb1 scale = 0;
    bool nullable = true;
    oci::ub2 charSize = 0;  // a text column declared in characters; 0 when in bytes

    // The length in characters, as the describe reports it for text.
    oci::ub2 characters() const { return charSize != 0 ? charSize : dataSize; }

    oci::ub2 dataType() const;
    bool isText() const { return kind == ColumnKind::VarChar2 || kind == ColumnKind::Char; }
};

ColumnDescription varchar2Column(std::string name, oci::ub2 bytes, bool nullable = true);
ColumnDescription charColumn(std::string name, oci::ub2 bytes);
// VARCHAR2(n CHAR) in the AL32UTF8 database: room for n characters of up to
// four bytes each.
ColumnDescription varchar2CharColumn(std::string name, oci::ub2 characters);
// Plain NUMBER, as COUNT and ROUND report it: precision 0, scale -127.
ColumnDescription numberColumn(std::string name);
ColumnDescription numberColumn(std::string name, oci::sb2 precision, oci::sb1 scale, bool nullable);
ColumnDescription dateColumn(std::string name);
ColumnDescription timestampColumn(std::string name, oci::sb1 fractionDigits);
ColumnDescription binaryDoubleColumn(std::string name);

struct ResultTable {
    std::vector<ColumnDescription> columns;
    std::vector<Cell> cells; // row-major

    std::size_t rowCount() const { return columns.empty() ? 0 : cells.size() / columns.size(); }
    const Cell &at(std::size_t row, std::size_t column) const { return cells[row * columns.size() + column]; }
};

} // namespace standin
