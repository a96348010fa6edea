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

// Reads one value of `column` as it travels in a row into `value`.
void readValue(thinwire::ByteReader &reader, const ThinColumn &column, CellValue &value);

// Appends the cell of `value` to `cells`. Throws WireError on a value that
// breaks its type's format.
void appendCell(ResultColumn &cells, const ThinColumn &column, const CellValue &value);
