// The values' byte forms are the wire library's; the sample database holds
// NUMBER as decimal text, DATE and TIMESTAMP as fields, BINARY_DOUBLE as a double.
#include "CellEncoding.h"

#include "BinaryFloatCodec.h"
#include "DateTimeCodec.h"
#include "NumberCodec.h"

#include <variant>

namespace standin {
namespace {

thinwire::DateTimeFields fieldsOf(const DateTime &when)
{
    return {when.year,   when.month,  when.day, when.hour, when.minute, when.second,
            std::uint32_t(when.microsecond) * 1000};
}

// The server's own writer of the long form, apart from the wire library's,
// which only uses it past 252 bytes: the mark 0xFE, each chunk after its
// UB4 length, a zero length at the end.
constexpr std::uint8_t longFormMark = 0xFE;
constexpr std::size_t chunkLength = 5;

void putChunked(thinwire::ByteWriter &out, std::string_view text)
{
    out.putU8(longFormMark);
    for (std::size_t start = 0; start < text.size(); start += chunkLength) {
        const std::string_view chunk = text.substr(start, chunkLength);
        out.putUb4(std::uint32_t(chunk.size()));
        out.putText(chunk);
    }
    out.putUb4(0);
}

} // namespace

void writeCell(thinwire::ByteWriter &out, const ColumnDescription &column, const Cell &cell, bool chunkedText)
{
    if (const auto *text = std::get_if<std::string>(&cell)) {
        if (text->empty())
            out.putNull();
        else if (column.kind == ColumnKind::Number)
            out.putBytesWithLength(thinwire::encodeNumber(*text));
        else if (chunkedText)
            putChunked(out, *text);
        else
            out.putTextWithLength(*text);
    } else if (const auto *when = std::get_if<DateTime>(&cell)) {
        out.putBytesWithLength(column.kind == ColumnKind::Timestamp ? thinwire::encodeTimestamp(fieldsOf(*when))
                                                                     : thinwire::encodeDate(fieldsOf(*when)));
    } else if (const auto *value = std::get_if<double>(&cell)) {
        out.putBytesWithLength(thinwire::encodeBinaryDouble(*value));
    } else {
        out.putNull();
    }
}

} // namespace standin
