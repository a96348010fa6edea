// Conversions of decimal text, split once at its point.
#include "NumberText.h"

#include <charconv>
#include <limits>

namespace standin {
namespace {

// A decimal split at its point, without leading zeros in the whole part or
// trailing zeros in the fraction (zero has both parts empty).
struct Decimal {
    // Turns exact decimal text into TO_CHAR's default text, a double or a rounded integer of a
    // chosen width, each by first normalising it with splitDecimal. The functions keep no state.
    bool negative = false;
    std::string whole;
    std::string fraction;

    bool isZero() const { return whole.empty() && fraction.empty(); }
};

// No character check is made; "-00.500" gives negative, an empty whole part and "5", and any form
// of zero loses its sign.
Decimal splitDecimal(std::string_view text)
{
    Decimal d;
    if (!text.empty() && text.front() == '-') {
        d.negative = true;
        text.remove_prefix(1);
    }
    const std::size_t point = text.find('.');
    std::string_view whole = text.substr(0, point);
    std::string_view fraction = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
    while (!whole.empty() && whole.front() == '0')
        whole.remove_prefix(1);
    while (!fraction.empty() && fraction.back() == '0')
        fraction.remove_suffix(1);
    d.whole = whole;
    d.fraction = fraction;
    if (d.isZero())
        d.negative = false;
    return d;
}

} // namespace

std::string numberText(std::string_view text)
{
    const Decimal d = splitDecimal(text);
    // Every zero, whatever its sign or padding, prints as "0".
    if (d.isZero())
        return "0";
    std::string out = d.negative ? "-" : "";
    out += d.whole;
    if (!d.fraction.empty())
        out += "." + d.fraction;
    return out;
}

double numberToDouble(std::string_view text)
{
    double value = 0;
    // Text that std::from_chars cannot read leaves the value at 0.
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

std::optional<std::int64_t> numberToInteger(std::string_view text, std::size_t bytes)
{
    const Decimal d = splitDecimal(text);
    std::uint64_t magnitude = 0;
    if (!d.whole.empty()) {
        const auto [end, error] = std::from_chars(d.whole.data(), d.whole.data() + d.whole.size(), magnitude);
        if (error != std::errc())
            return std::nullopt;
    }
    // Rounds the magnitude on its first fraction digit, so "-7.5" gives -8 and "7.49" gives 7.
    if (!d.fraction.empty() && d.fraction.front() >= '5')
        ++magnitude;

    const std::uint64_t limit = bytes == 4 ? std::uint64_t(std::numeric_limits<std::int32_t>::max())
                                           : std::uint64_t(std::numeric_limits<std::int64_t>::max());
    // For 8 bytes the limit is 9223372036854775807, and a negative value may reach
    // -9223372036854775808.
    if (magnitude > limit + (d.negative ? 1 : 0))
        return std::nullopt;
    // Unsigned negation followed by the conversion turns a magnitude of 2^63 into the lowest
    // 64-bit value.
    return d.negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
}

} // namespace standin
