// Oracle's type numbers on the wire are the client's SQLT codes, so a
// Field's type is the same on both paths.
#include "ThinColumns.h"

#include "BinaryFloatCodec.h"
#include "DateTimeCodec.h"
#include "DefaultDateText.h"
#include "HexText.h"
#include "NumberCodec.h"
#include "ThinFailure.h"
#include "ThinTexts.h"
#include "TtcCapabilities.h"
#include "TtcCodes.h"
#include "TtcLimits.h"
#include "ValueText.h"
#include "WireError.h"
#include "WireText.h"

#include <QStringDecoder>

using thinwire::ByteReader;

namespace {

namespace oracletype = thinwire::ttc::oracletype;

constexpr std::uint8_t nationalForm = 2; // character set form of NCHAR and NVARCHAR2

// The most columns a select list has (tables and views with extended
// columns); a describe announcing more is not from a server.
constexpr std::uint32_t maximumColumns = 4096;
// The longest value of any type this session shows: 32,767 bytes (an
// extended VARCHAR2 or RAW), which a national text's conversion may grow.
constexpr std::size_t longestValue = 4 * 32767;

// National text in UTF8 is UTF-8 bytes as the database's text is.
ThinColumn::Form textForm(std::uint8_t characterSetForm, std::uint16_t nationalCharacterSet)
{
    if (characterSetForm != nationalForm)
        return ThinColumn::Form::Text;
    switch (nationalCharacterSet) {
    case ttc::utf16CharacterSet: return ThinColumn::Form::NationalText;
    case ttc::oldUtf8CharacterSet:
    case ttc::utf8CharacterSet: return ThinColumn::Form::Text;
    default: return ThinColumn::Form::Unsupported;
    }
}

ThinColumn::Form formOf(std::uint8_t type, std::uint8_t characterSetForm, std::uint16_t nationalCharacterSet)
{
    switch (type) {
    case oracletype::varchar:
    case oracletype::character:
        return textForm(characterSetForm, nationalCharacterSet);
    case oracletype::raw: return ThinColumn::Form::Raw;
    case oracletype::number: return ThinColumn::Form::Number;
    case oracletype::date: return ThinColumn::Form::Date;
    case oracletype::timestamp: return ThinColumn::Form::Timestamp;
    case oracletype::binaryFloat: return ThinColumn::Form::Float;
    case oracletype::binaryDouble: return ThinColumn::Form::Double;
    default: return ThinColumn::Form::Unsupported;
    }
}

Field::Kind kindOf(ThinColumn::Form form)
{
    switch (form) {
    case ThinColumn::Form::Number:
    case ThinColumn::Form::Float:
    case ThinColumn::Form::Double:
        return Field::Kind::Number;
    case ThinColumn::Form::Date:
    case ThinColumn::Form::Timestamp:
        return Field::Kind::DateTime;
    default:
        return Field::Kind::Text;
    }
}

// A text of the describe: a UB4 that says whether one follows, then the text.
QString describedText(ByteReader &reader)
{
    return reader.takeUb4() > 0 ? textOf(reader.takeBytesWithLength()) : QString();
}

void readColumn(ByteReader &reader, const ttc::Negotiated &negotiated, Field &field, ThinColumn &column,
                std::uint8_t &type)
{
    type = reader.takeU8();
    reader.skip(1); // flags
    const auto precision = std::int8_t(reader.takeU8());
    const auto scale = std::int8_t(reader.takeU8());
    column.maxSize = reader.takeUb4();
    reader.takeUb4(); // largest array
    reader.takeUb8(); // continuation flags
    if (reader.takeUb4() > 0)
        (void)reader.takeBytesWithLength(); // object type id
    reader.takeUb2(); // type version
    reader.takeUb2(); // character set id
    const std::uint8_t characterSetForm = reader.takeU8();
    reader.takeUb4(); // size in characters
    if (negotiated.fieldVersion >= ttc::fieldversion::v12_2)
        reader.takeUb4(); // column id
    reader.skip(2); // nullable, old name length
    field.name = describedText(reader);
    describedText(reader); // schema of an object type
    describedText(reader); // name of an object type
    reader.takeUb2(); // position
    reader.takeUb4(); // flags of user-defined types
    if (negotiated.fieldVersion >= ttc::fieldversion::v23_1) {
        describedText(reader); // domain schema
        describedText(reader); // domain name
    }
    if (negotiated.fieldVersion >= ttc::fieldversion::v23_1_ext3 && reader.takeUb4() > 0) {
        reader.skip(1);
        const std::uint32_t annotations = reader.takeUb4();
        reader.skip(1);
        for (std::uint32_t i = 0; i < annotations; ++i) {
            reader.takeUb4();
            (void)reader.takeBytesWithLength(); // key
            describedText(reader);              // value
            reader.takeUb4();                   // flags
        }
        reader.takeUb4();
    }
    if (negotiated.fieldVersion >= ttc::fieldversion::v23_4) {
        reader.takeUb4(); // vector dimensions
        reader.skip(2);   // vector format and flags
    }

    column.form = formOf(type, characterSetForm, negotiated.nationalCharacterSet);
    column.trailed = column.maxSize > negotiated.maxStringSize;
    field.type = type;
    field.kind = kindOf(column.form);
    field.size = int(column.maxSize);
    field.precision = field.kind == Field::Kind::Number ? precision : 0;
    // A timestamp's scale is its fractional-second precision.
    field.scale = column.form == ThinColumn::Form::Number || column.form == ThinColumn::Form::Timestamp ? scale : 0;
    column.fractionDigits = column.form == ThinColumn::Form::Timestamp ? scale : 0;
}

void appendNational(ResultColumn &cells, thinwire::ByteView bytes)
{
    QStringDecoder fromUtf16(QStringConverter::Utf16BE);
    const QString text = fromUtf16(QByteArrayView(reinterpret_cast<const char *>(bytes.data()), qsizetype(bytes.size())));
    cells.append(text.toUtf8());
}

// The server's default text of a TIMESTAMP (NLS_TIMESTAMP_FORMAT
// "DD-MON-RR HH.MI.SSXFF AM" in AMERICAN), the text the client library gets
// when it fetches one as characters.
} // namespace

SelectList readSelectList(ByteReader &reader, const ttc::Negotiated &negotiated)
{
    SelectList list;
    reader.takeUb4(); // longest row
    const std::uint32_t count = reader.takeUb4();
    if (count > maximumColumns)
        throw thinwire::WireError("a describe of " + std::to_string(count) + " columns");
    if (count > 0)
        reader.skip(1);
    list.fields.resize(count);
    list.columns.resize(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint8_t type = 0;
        readColumn(reader, negotiated, list.fields[i], list.columns[i], type);
        if (list.columns[i].form != ThinColumn::Form::Unsupported || list.unsupported)
            continue;
        const bool text = type == oracletype::varchar || type == oracletype::character;
        list.unsupported = text ? ThinTexts::unsupportedNationalCharacterSet(list.fields[i].name,
                                                                             negotiated.nationalCharacterSet)
                                : ThinTexts::unsupportedColumnType(list.fields[i].name, type);
    }
    if (reader.takeUb4() > 0)
        (void)reader.takeBytesWithLength(); // the server's current date
    for (int i = 0; i < 4; ++i)
        reader.takeUb4(); // flags and limits of the describe
    if (reader.takeUb4() > 0)
        (void)reader.takeBytesWithLength();
    return list;
}

// The chunked form: 0xFE, then UB4-sized chunks up to a zero, gathered.
void readLongValue(ByteReader &reader, std::uint8_t length, CellValue &value)
{
    if (length != thinwire::ttc::longLengthMark)
        throw thinwire::WireError("cell: length byte " + std::to_string(length));
    value.gathered.clear();
    for (std::uint32_t chunk = reader.takeUb4(); chunk != 0; chunk = reader.takeUb4()) {
        if (chunk > longestValue - value.gathered.size())
            throw thinwire::WireError("cell: a value of more than " + std::to_string(longestValue) + " bytes");
        const thinwire::ByteView part = reader.takeBytes(chunk);
        value.gathered.insert(value.gathered.end(), part.begin(), part.end());
    }
    value.bytes = value.gathered;
    value.null = value.gathered.empty();
}

void readTrailer(ByteReader &reader)
{
    reader.takeSb4(); // indicator
    reader.takeUb4(); // return code
}

void appendConvertedCell(ResultColumn &cells, const ThinColumn &column, const CellValue &value)
{
    if (value.null) {
        cells.appendNull();
        return;
    }
    const thinwire::ByteView bytes = value.bytes;
    switch (column.form) {
    case ThinColumn::Form::Text:
        return cells.append(QByteArrayView(reinterpret_cast<const char *>(bytes.data()), qsizetype(bytes.size())));
    case ThinColumn::Form::NationalText:
        return appendNational(cells, bytes);
    case ThinColumn::Form::Raw:
        return cells.append(QByteArrayView(thinwire::hexUpper(bytes)));
    case ThinColumn::Form::Number: {
        const std::string text = thinwire::decodeNumber(bytes);
        return cells.append(QByteArrayView(text.data(), qsizetype(text.size())));
    }
    case ThinColumn::Form::Date: {
        const thinwire::DateTimeFields when = thinwire::decodeDateTime(bytes);
        return appendDateTime(cells, when.year, when.month, when.day, when.hour, when.minute, when.second);
    }
    case ThinColumn::Form::Timestamp:
        return cells.append(QByteArrayView(
            thinwire::defaultTimestampText(thinwire::decodeDateTime(bytes), column.fractionDigits)));
    case ThinColumn::Form::Float:
        return appendShortest(cells, thinwire::decodeBinaryFloat(bytes));
    case ThinColumn::Form::Double:
        return appendShortest(cells, thinwire::decodeBinaryDouble(bytes));
    case ThinColumn::Form::Unsupported:
        break;
    }
    cells.appendNull();
}
