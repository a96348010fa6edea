// Doubles go through to_chars, never printf: printf's decimal point follows the
// process locale, which a Qt program takes from the user's environment.
#include "CellText.h"

#include "DefaultDateText.h"
#include "NumberText.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace standin {
namespace {

thinwire::DateTimeFields fieldsOf(const DateTime &when)
{
    // Microseconds are scaled by 1000 to the nanoseconds the date formatter takes.
    return {when.year, when.month, when.day, when.hour, when.minute, when.second,
            static_cast<std::uint32_t>(when.microsecond) * 1000u};
}

} // namespace

std::string dateText(const DateTime &when)
{
    return thinwire::defaultDateText(fieldsOf(when));
}

std::string timestampText(const DateTime &when, int fractionDigits)
{
    return thinwire::defaultTimestampText(fieldsOf(when), fractionDigits);
}

std::string binaryDoubleText(double value)
{
    // NaN, infinities and zero get fixed texts before to_chars, whose output would not fit the
    // pattern below.
    if (std::isnan(value))
        return "Nan";
    if (std::isinf(value))
        return value < 0 ? "-Inf" : "Inf";
    if (value == 0)
        return "0";

    char shortest[32];
    // With no precision, to_chars writes the shortest text that reads back as the same double.
    const auto result = std::to_chars(shortest, shortest + sizeof shortest, value, std::chars_format::scientific);
    const std::string_view text(shortest, static_cast<std::size_t>(result.ptr - shortest));
    const std::size_t e = text.find('e');
    std::string mantissa(text.substr(0, e));
    // Example: 0.5 is written as "5e-01"; the mantissa "5" becomes "5.0", exponent -1 becomes
    // "E-001", giving "5.0E-001".
    if (mantissa.find('.') == std::string::npos)
        mantissa += ".0";
    int exponent = 0;
    // from_chars does not accept a leading '+', so it is skipped.
    std::from_chars(text.data() + e + 1 + (text[e + 1] == '+'), text.data() + text.size(), exponent);
    char tail[16];
    std::snprintf(tail, sizeof tail, "E%c%03d", exponent < 0 ? '-' : '+', std::abs(exponent));
    return mantissa + tail;
}

std::string_view cellText(const ColumnDescription &column, const Cell &cell, std::string &scratch)
{
    switch (column.kind) {
    case ColumnKind::VarChar2:
    case ColumnKind::Char:
        // Text cells are returned as a view into the cell itself, so `scratch` is left untouched.
        return std::get<std::string>(cell);
    case ColumnKind::Number:
        scratch = numberText(std::get<std::string>(cell));
        break;
    case ColumnKind::Date:
        scratch = dateText(std::get<DateTime>(cell));
        break;
    case ColumnKind::Timestamp:
        scratch = timestampText(std::get<DateTime>(cell), column.scale);
        break;
    case ColumnKind::BinaryDouble:
        scratch = binaryDoubleText(std::get<double>(cell));
        break;
    }
    // The view points into `scratch`, so it is valid only until `scratch` is changed or destroyed.
    return scratch;
}

} // namespace standin
