// The indicator of a cut value holds its full length, the length array what
// was written; the fixed-width types must be given exactly their width.
#include "DefinePlacement.h"

#include "CellText.h"
#include "ErrorCatalog.h"
#include "NumberCodec.h"
#include "NumberText.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace standin {
namespace {

// Row return codes: nullCode marks a NULL row, truncatedCode a text value that was cut, and 0 a
// row placed whole.
constexpr oci::ub2 nullCode = 1405;
constexpr oci::ub2 truncatedCode = 1406;

bool isText(oci::ub2 dty)
{
    return dty == oci::SQLT_CHR || dty == oci::SQLT_STR || dty == oci::SQLT_AFC;
}

// Whether the column converts to the fixed-width type at that buffer size.
bool fixedWidthAllowed(ColumnKind kind, oci::ub2 dty, oci::sb8 size)
{
    // Each case pairs a target type with the column kinds it converts from and the only buffer
    // widths it accepts. For example, a Number column defined as SQLT_INT with size 2 gets false,
    // and checkDefine then raises ORA-00932.
    switch (dty) {
    case oci::SQLT_BFLOAT:
        return (kind == ColumnKind::Number || kind == ColumnKind::BinaryDouble) && size == 4;
    case oci::SQLT_TIMESTAMP: // an array of descriptor addresses
        return (kind == ColumnKind::Date || kind == ColumnKind::Timestamp) && size == sizeof(void *);
    case oci::SQLT_INT:
        return kind == ColumnKind::Number && (size == 4 || size == 8);
    case oci::SQLT_FLT:
        return (kind == ColumnKind::Number || kind == ColumnKind::BinaryDouble) && (size == 4 || size == 8);
    case oci::SQLT_BDOUBLE:
        return (kind == ColumnKind::Number || kind == ColumnKind::BinaryDouble) && size == 8;
    case oci::SQLT_VNU:
        return kind == ColumnKind::Number && size == static_cast<oci::sb4>(oci::NUMBER_SIZE);
    case oci::SQLT_ODT:
        return (kind == ColumnKind::Date || kind == ColumnKind::Timestamp) && size == sizeof(oci::Date);
    default:
        return false;
    }
}

double asDouble(const ColumnDescription &column, const Cell &cell)
{
    // A BinaryDouble cell already holds a double; a Number cell holds number text, which
    // numberToDouble converts.
    return column.kind == ColumnKind::BinaryDouble ? std::get<double>(cell)
                                                   : numberToDouble(std::get<std::string>(cell));
}

// Writes the fixed-width value of the cell to `slot`.
void writeFixed(const ColumnDescription &column, const Cell &cell, oci::ub2 dty, oci::sb8 size, char *slot)
{
    // SQLT_TIMESTAMP has no case because placeCell stores that value into the descriptor instead.
    // Text types never reach this function.
    switch (dty) {
    case oci::SQLT_INT: {
        // numberToInteger gets the buffer width. An empty result raises ORA-01455; otherwise a
        // 4-byte buffer gets the value narrowed to std::int32_t and an 8-byte buffer gets the full
        // value.
        const auto value = numberToInteger(std::get<std::string>(cell), static_cast<std::size_t>(size));
        if (!value)
            raise(1455);
        if (size == 4) {
            const auto narrow = static_cast<std::int32_t>(*value);
            std::memcpy(slot, &narrow, sizeof narrow);
        } else {
            std::memcpy(slot, &*value, sizeof *value);
        }
        break;
    }
    case oci::SQLT_FLT:
    case oci::SQLT_BFLOAT:
    case oci::SQLT_BDOUBLE: {
        // After checkDefine, SQLT_BFLOAT is always 4 bytes and SQLT_BDOUBLE always 8, so the width
        // alone chooses float or double here, as it does for SQLT_FLT.
        const double value = asDouble(column, cell);
        if (size == 4) {
            const auto narrow = static_cast<float>(value);
            std::memcpy(slot, &narrow, sizeof narrow);
        } else {
            std::memcpy(slot, &value, sizeof value);
        }
        break;
    }
    case oci::SQLT_VNU: {
        // At most 21 bytes: the length byte and they fill OCINumber's 22.
        const thinwire::Bytes number = thinwire::encodeNumber(std::get<std::string>(cell));
        // The whole NUMBER_SIZE slot is zeroed first, so bytes past the encoding are defined.
        std::memset(slot, 0, oci::NUMBER_SIZE);
        slot[0] = static_cast<char>(number.size());
        std::memcpy(slot + 1, number.data(), number.size());
        break;
    }
    case oci::SQLT_ODT: {
        const DateTime &when = std::get<DateTime>(cell);
        // Only year through second are copied, so any fraction of a second is dropped.
        const oci::Date date{static_cast<oci::sb2>(when.year), static_cast<oci::ub1>(when.month),
                             static_cast<oci::ub1>(when.day), static_cast<oci::ub1>(when.hour),
                             static_cast<oci::ub1>(when.minute), static_cast<oci::ub1>(when.second)};
        std::memcpy(slot, &date, sizeof date);
        break;
    }
    }
}

template <class T>
void setAt(T *array, std::size_t row, T value)
{
    if (array)
        array[row] = value;
}

// Either length array may be absent; each one that is given receives the same count in its own
// width.
void setLength(const DefineTarget &define, std::size_t row, std::size_t length)
{
    setAt<oci::ub2>(define.lengths, row, static_cast<oci::ub2>(length));
    setAt<oci::ub4>(define.wideLengths, row, static_cast<oci::ub4>(length));
}

} // namespace

void checkDefine(const ColumnDescription &column, const DefineTarget &define)
{
    // The buffer check comes before the type check, so a define with no buffer raises ORA-01010
    // rather than ORA-00932.
    if (!define.value || define.size <= 0)
        raise(1010);
    if (!isText(define.dty) && !fixedWidthAllowed(column.kind, define.dty, define.size))
        raise(932);
}

const void *timestampDescriptorAt(const DefineTarget &define, std::size_t row)
{
    // The buffer holds one pointer per row, so it is indexed by pointer. checkDefine requires
    // define.size to equal sizeof(void *) for this type.
    return static_cast<void *const *>(define.value)[row];
}

Placement placeCell(const ColumnDescription &column, const Cell &cell, const DefineTarget &define,
                    std::size_t row, std::string &scratch, DateTime *timestamp)
{
    // Rows sit define.size bytes apart: with size 8, row 3 starts at byte 24. A SQLT_TIMESTAMP row
    // never writes through this slot.
    char *slot = static_cast<char *>(define.value) + row * static_cast<std::size_t>(define.size);
    if (std::holds_alternative<std::monostate>(cell)) {
        setAt<oci::sb2>(define.indicators, row, -1);
        setLength(define, row, 0);
        setAt<oci::ub2>(define.returnCodes, row, nullCode);
        return Placement::Null;
    }

    if (!isText(define.dty)) {
        if (define.dty == oci::SQLT_TIMESTAMP)
            *timestamp = std::get<DateTime>(cell);
        else
            writeFixed(column, cell, define.dty, define.size, slot);
        // A fixed-width value fills its buffer exactly, so the length written is define.size.
        setAt<oci::sb2>(define.indicators, row, 0);
        setLength(define, row, static_cast<std::size_t>(define.size));
        setAt<oci::ub2>(define.returnCodes, row, 0);
        return Placement::Whole;
    }

    const std::string_view text = cellText(column, cell, scratch);
    const bool terminated = define.dty == oci::SQLT_STR;
    // SQLT_STR keeps one byte for the terminator. Example: 10 characters into size 6 give room 5
    // and copied 5, with the terminator at byte 5, indicator 10, length 5 and code 1406.
    const std::size_t room = static_cast<std::size_t>(define.size) - (terminated ? 1 : 0);
    const std::size_t copied = std::min(text.size(), room);
    std::memcpy(slot, text.data(), copied);
    if (terminated)
        slot[copied] = '\0';
    const bool cut = copied < text.size();
    // Fixed-length CHAR fills the whole buffer with blanks.
    const bool padded = define.dty == oci::SQLT_AFC;
    // When the text was cut, copied equals room and no blanks are written. "ab" into an SQLT_AFC
    // buffer of 6 gets four blanks and length 6, where SQLT_CHR would report length 2.
    if (padded)
        std::memset(slot + copied, ' ', room - copied);
    const std::size_t written = padded ? room : copied;
    // The indicator is an sb2, so a full length above 32767 is reported as 32767.
    const auto fullLength = std::min<std::size_t>(text.size(), std::numeric_limits<oci::sb2>::max());
    setAt<oci::sb2>(define.indicators, row, cut ? static_cast<oci::sb2>(fullLength) : 0);
    setLength(define, row, written);
    setAt<oci::ub2>(define.returnCodes, row, cut ? truncatedCode : 0);
    return cut ? Placement::Truncated : Placement::Whole;
}

} // namespace standin
