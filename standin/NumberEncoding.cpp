// Conversions of decimal text; the base-100 digits are aligned on the decimal
// point, which is what makes the exponent a whole power of 100.
#include "NumberEncoding.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <vector>

namespace standin {
namespace {

// A decimal split at its point, without leading zeros in the whole part or
// trailing zeros in the fraction (zero has both parts empty).
struct Decimal {
    // Converts decimal text to and from the server's NUMBER storage bytes and to TO_CHAR text and
    // C numbers, every path starting from splitDecimal's normalised sign, whole part and fraction.
    // encodeNumber pads the parts into base-100 digits aligned on the point, drops leading zero
    // digits while lowering the exponent, rounds to 20 digits and writes the exponent byte and
    // digits, complemented for negatives. decodeNumber undoes that and hands its padded text to
    // numberText for the final form.
    bool negative = false;
    std::string whole;
    std::string fraction;

    bool isZero() const { return whole.empty() && fraction.empty(); }
};

// Does not check the characters; "-0012.340" splits into negative, "12" and "34", and "-0.0"
// becomes zero with the sign cleared, so no "-0" is ever produced.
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

constexpr std::size_t maxDigitBytes = 20;

} // namespace

NumberBytes encodeNumber(std::string_view text)
{
    NumberBytes out;
    const Decimal d = splitDecimal(text);
    if (d.isZero()) {
        // Zero is stored as the single byte 0x80 with no digits.
        out.bytes[0] = 0x80;
        out.length = 1;
        return out;
    }

    // Pad both parts to whole base-100 digits around the point.
    const std::string whole = (d.whole.size() % 2 ? "0" : "") + d.whole;
    const std::string fraction = d.fraction + (d.fraction.size() % 2 ? "0" : "");
    const std::string digits = whole + fraction;
    // For "123.45" the padded digits are "012345", the exponent is 4/2 - 1 = 1 and the base-100
    // digits are 1, 23, 45.
    int exponent = static_cast<int>(whole.size() / 2) - 1;

    std::string pairs; // one char per base-100 digit, values 0..99
    for (std::size_t i = 0; i < digits.size(); i += 2)
        pairs.push_back(static_cast<char>((digits[i] - '0') * 10 + (digits[i + 1] - '0')));
    std::size_t first = 0;
    // A non-zero decimal always has a non-zero pair; each leading zero pair lowers the exponent,
    // so "0.005" gives pairs 0, 50 and ends with exponent -2 and the single pair 50.
    while (pairs[first] == 0)
        ++first;
    exponent -= static_cast<int>(first);
    pairs.erase(0, first);

    if (pairs.size() > maxDigitBytes) {
        // Only the 21st digit decides; a carry runs from the last kept digit toward the first.
        const bool roundUp = pairs[maxDigitBytes] >= 50;
        pairs.resize(maxDigitBytes);
        for (std::size_t i = maxDigitBytes; roundUp && i-- > 0;) {
            if (++pairs[i] < 100)
                break;
            pairs[i] = 0;
            // When every kept digit was 99 the value becomes 1 followed by zeros at the next power
            // of 100, so the exponent rises by one.
            if (i == 0) {
                pairs.insert(pairs.begin(), 1);
                pairs.pop_back();
                ++exponent;
            }
        }
    }
    // The stored form has no trailing zero digits; the first pair is non-zero, so this never
    // empties the string.
    while (pairs.back() == 0)
        pairs.pop_back();

    if (d.negative) {
        // Negatives store 0x3E minus the exponent and 101 minus each digit: -123.45 becomes 0x3D,
        // 100, 78, 56 and the terminator 102.
        out.bytes[0] = static_cast<oci::ub1>(0x3E - exponent);
        for (char pair : pairs)
            out.bytes[++out.length] = static_cast<oci::ub1>(101 - pair);
        if (pairs.size() < maxDigitBytes)
            out.bytes[++out.length] = 102;
    } else {
        // Positives store 0xC1 plus the exponent and each digit plus one: 123.45 becomes 0xC2, 2,
        // 24, 46.
        out.bytes[0] = static_cast<oci::ub1>(0xC1 + exponent);
        for (char pair : pairs)
            out.bytes[++out.length] = static_cast<oci::ub1>(pair + 1);
    }
    // The digits were written from index 1 on, so the length still lacks the exponent byte at
    // index 0.
    ++out.length; // the exponent byte
    return out;
}

std::optional<std::string> decodeNumber(const oci::ub1 *bytes, std::size_t length)
{
    // At most one exponent byte and 20 digit bytes.
    if (length == 0 || length > maxDigitBytes + 1)
        return std::nullopt;
    // 0x80 means zero only when it stands alone.
    if (bytes[0] == 0x80)
        return length == 1 ? std::optional<std::string>("0") : std::nullopt;
    const bool negative = bytes[0] < 0x80;
    const int exponent = negative ? 0x3E - bytes[0] : bytes[0] - 0xC1;
    std::vector<int> pairs;
    for (std::size_t i = 1; i < length; ++i) {
        // The terminator 102 is accepted only as the last byte of a negative number.
        if (negative && bytes[i] == 102 && i + 1 == length)
            break;
        const int pair = negative ? 101 - bytes[i] : bytes[i] - 1;
        if (pair < 0 || pair > 99)
            return std::nullopt;
        pairs.push_back(pair);
    }
    if (pairs.empty())
        return std::nullopt;

    // Base-100 digit i stands at power exponent - i; zeros fill the gap to the point.
    std::string text = negative ? "-" : "";
    const int lowest = exponent - static_cast<int>(pairs.size()) + 1;
    // Writes two digits per power from the highest down to the lowest, always reaching power 0 and
    // writing '.' before power -1; 0xBF, 51 (exponent -2, digit 50) writes "00.0050".
    for (int power = std::max(exponent, 0); power >= std::min(lowest, 0); --power) {
        if (power == -1)
            text += '.';
        const int index = exponent - power;
        const int pair = index >= 0 && index < static_cast<int>(pairs.size()) ? pairs[static_cast<std::size_t>(index)] : 0;
        text += static_cast<char>('0' + pair / 10);
        text += static_cast<char>('0' + pair % 10);
    }
    // Strips the zero padding: "00.0050" becomes ".005" and "0123.45" becomes "123.45".
    return numberText(text);
}

std::string numberText(std::string_view text)
{
    const Decimal d = splitDecimal(text);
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
    // std::from_chars leaves the value untouched when the text does not start with a number, so
    // such text gives 0.
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

std::optional<std::int64_t> numberToInteger(std::string_view text, std::size_t bytes)
{
    const Decimal d = splitDecimal(text);
    std::uint64_t magnitude = 0;
    if (!d.whole.empty()) {
        // std::from_chars reports an error for a whole part too large for 64 bits, which makes the
        // result empty.
        const auto [end, error] = std::from_chars(d.whole.data(), d.whole.data() + d.whole.size(), magnitude);
        if (error != std::errc())
            return std::nullopt;
    }
    // Only the first fraction digit decides, on the magnitude, so "2.5" gives 3, "-2.5" gives -3
    // and "2.49" gives 2.
    if (!d.fraction.empty() && d.fraction.front() >= '5')
        ++magnitude;

    const std::uint64_t limit = bytes == 4 ? std::uint64_t(std::numeric_limits<std::int32_t>::max())
                                           : std::uint64_t(std::numeric_limits<std::int64_t>::max());
    // Negatives may go one further: with 4 bytes -2147483648 fits and 2147483648 does not.
    if (magnitude > limit + (d.negative ? 1 : 0))
        return std::nullopt;
    // The negation is done in unsigned arithmetic, so a magnitude of 2^63 converts to the lowest
    // 64-bit value.
    return d.negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
}

} // namespace standin
