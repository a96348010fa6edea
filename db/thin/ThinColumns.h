// The select list as the server describes it over Oracle Net, and how each
// cell of a row becomes the same text the client-library path keeps for it
// (see ColumnVariable): numbers as their exact decimal text, DATE as
// "YYYY-MM-DD HH:MM:SS", TIMESTAMP in the server's default format,
// BINARY_FLOAT/DOUBLE as their shortest round-trip text, RAW as hex, text
// as UTF-8 (national text arrives as UTF-16).
// Threads: the worker's, which runs the statement.
#pragma once

#include "ByteReader.h"
#include "Field.h"
#include "ResultColumn.h"
#include "TtcCapabilities.h"
#include "TtcLimits.h"

#include <QList>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

struct ThinColumn
{
    enum class Form { Text, NationalText, Raw, Number, Date, Timestamp, Float, Double, Unsupported };

    Form form = Form::Text;
    std::uint32_t maxSize = 0;
    int fractionDigits = 0; // a timestamp's
    // Values above the server's string limit are followed by an indicator
    // and a return code.
    bool trailed = false;
};

struct SelectList
{
    QList<Field> fields;
    std::vector<ThinColumn> columns;
    // The first column of a type this session cannot show, as a message.
    std::optional<QString> unsupported;
};

// Reads a describe message (after its type byte) for a server as
// `negotiated` says: its field version, how long its strings go, the
// character set of its national text (AL16UTF16 or UTF8; a column in
// another is of a type this session cannot show).
SelectList readSelectList(thinwire::ByteReader &reader, const ttc::Negotiated &negotiated);

// One value of a row as read: most values are short and are read in place
// (a view into the response's bytes, valid until more bytes are added);
// a long value comes in chunks, gathered in `gathered`.
struct CellValue
{
    bool null = true;
    thinwire::ByteView bytes;
    thinwire::Bytes gathered;
};

// Reads one value of `column` as it travels in a row into `value`. The
// short form is read here, inline, as a row reads one per cell; the rest
// out of line.
inline void readValue(thinwire::ByteReader &reader, const ThinColumn &column, CellValue &value);

// Appends the cell of `value` to `cells`: text inline, as most cells are;
// the rest out of line. Throws WireError on a value that breaks its type's
// format.
inline void appendCell(ResultColumn &cells, const ThinColumn &column, const CellValue &value);

// The parts of the two above that most cells do not take.
void readLongValue(thinwire::ByteReader &reader, std::uint8_t length, CellValue &value);
void readTrailer(thinwire::ByteReader &reader);
void appendConvertedCell(ResultColumn &cells, const ThinColumn &column, const CellValue &value);

inline void readValue(thinwire::ByteReader &reader, const ThinColumn &column, CellValue &value)
{
    value.null = true;
    if (column.maxSize == 0)
        return;
    const std::uint8_t length = reader.takeU8();
    if (length - 1u < thinwire::ttc::maxShortLength) { // 1 to 252
        value.bytes = reader.takeBytes(length);
        value.null = false;
    } else if (length != 0 && length != thinwire::ttc::nullLengthMark) {
        readLongValue(reader, length, value);
    }
    if (column.trailed)
        readTrailer(reader);
}

inline void appendCell(ResultColumn &cells, const ThinColumn &column, const CellValue &value)
{
    if (value.null || column.form != ThinColumn::Form::Text)
        return appendConvertedCell(cells, column, value);
    cells.append(QByteArrayView(reinterpret_cast<const char *>(value.bytes.data()), qsizetype(value.bytes.size())));
}
