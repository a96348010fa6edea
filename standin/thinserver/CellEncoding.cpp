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

} // namespace

void writeCell(thinwire::ByteWriter &out, const ColumnDescription &column, const Cell &cell)
{
    if (const auto *text = std::get_if<std::string>(&cell)) {
        if (text->empty())
            out.putNull();
        else if (column.kind == ColumnKind::Number)
            out.putBytesWithLength(thinwire::encodeNumber(*text));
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
