// Doubles go through to_chars, never printf: printf's decimal point follows the
// process locale, which a Qt program takes from the user's environment.
#include "CellText.h"

#include "NumberEncoding.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace standin {
namespace {

constexpr const char *monthNames[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                      "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

} // namespace

std::string dateText(const DateTime &when)
{
    char text[16];
    std::snprintf(text, sizeof text, "%02d-%s-%02d", when.day, monthNames[when.month - 1], when.year % 100);
    return text;
}

std::string timestampText(const DateTime &when, int fractionDigits)
{
    const int hour12 = when.hour % 12 == 0 ? 12 : when.hour % 12;
    char clock[16];
    std::snprintf(clock, sizeof clock, " %02d.%02d.%02d", hour12, when.minute, when.second);
    std::string text = dateText(when) + clock;
    if (fractionDigits > 0) {
        char fraction[8];
        std::snprintf(fraction, sizeof fraction, "%06d", when.microsecond);
        text += '.';
        text.append(fraction, static_cast<std::size_t>(std::min(fractionDigits, 6)));
    }
    text += when.hour < 12 ? " AM" : " PM";
    return text;
}

std::string binaryDoubleText(double value)
{
    if (std::isnan(value))
        return "Nan";
    if (std::isinf(value))
        return value < 0 ? "-Inf" : "Inf";
    if (value == 0)
        return "0";

    char shortest[32];
    const auto result = std::to_chars(shortest, shortest + sizeof shortest, value, std::chars_format::scientific);
    const std::string_view text(shortest, static_cast<std::size_t>(result.ptr - shortest));
    const std::size_t e = text.find('e');
    std::string mantissa(text.substr(0, e));
    if (mantissa.find('.') == std::string::npos)
        mantissa += ".0";
    int exponent = 0;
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
    return scratch;
}

} // namespace standin
