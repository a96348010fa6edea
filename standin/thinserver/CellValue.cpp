// NUMBER goes out in the server's storage form (NumberEncoding.h); DATE and
// TIMESTAMP as 7 and 11 bytes of excess-100 century and year, month, day and
// excess-1 hour, minute and second, the timestamp's nanoseconds big-endian;
// BINARY_DOUBLE as its big-endian IEEE bytes with the sign bit flipped for
// positives and every bit for negatives, so that the bytes sort as the values.
#include "CellValue.h"

#include "NumberEncoding.h"

#include <bit>
#include <cstdint>
#include <variant>

namespace standin {
namespace {

void writeDateTime(thinwire::ByteWriter &out, const DateTime &when, bool withFraction)
{
    std::uint8_t bytes[11] = {
        std::uint8_t(when.year / 100 + 100), std::uint8_t(when.year % 100 + 100), std::uint8_t(when.month),
        std::uint8_t(when.day),              std::uint8_t(when.hour + 1),         std::uint8_t(when.minute + 1),
        std::uint8_t(when.second + 1),
    };
    const std::uint32_t nanoseconds = std::uint32_t(when.microsecond) * 1000;
    for (int i = 0; i < 4; ++i)
        bytes[7 + i] = std::uint8_t(nanoseconds >> (24 - 8 * i));
    out.putBytesWithLength(thinwire::ByteView(bytes, withFraction ? 11 : 7));
}

void writeBinaryDouble(thinwire::ByteWriter &out, double value)
{
    std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
    bits = (bits >> 63) ? ~bits : bits | (std::uint64_t(1) << 63);
    std::uint8_t bytes[8];
    for (int i = 0; i < 8; ++i)
        bytes[i] = std::uint8_t(bits >> (56 - 8 * i));
    out.putBytesWithLength(bytes);
}

} // namespace

void writeCellValue(thinwire::ByteWriter &out, const ColumnDescription &column, const Cell &cell)
{
    if (const auto *text = std::get_if<std::string>(&cell)) {
        if (text->empty()) {
            out.putNull();
        } else if (column.kind == ColumnKind::Number) {
            const NumberBytes number = encodeNumber(*text);
            out.putBytesWithLength(thinwire::ByteView(number.bytes.data(), number.length));
        } else {
            out.putTextWithLength(*text);
        }
    } else if (const auto *when = std::get_if<DateTime>(&cell)) {
        writeDateTime(out, *when, column.kind == ColumnKind::Timestamp && when->microsecond != 0);
    } else if (const auto *value = std::get_if<double>(&cell)) {
        writeBinaryDouble(out, *value);
    } else {
        out.putNull();
    }
}

} // namespace standin
