// A decimal is handled as a string of significant digits with the position
// of its point; base-100 digits are pairs of those digits once the point
// falls between two pairs, which makes the exponent a whole power of 100.
#include "NumberCodec.h"

#include "WireError.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>

namespace thinwire {
namespace {

// Zero has no digit bytes: it is this one byte. decodeNumber also maps this one byte back to "0".
constexpr std::uint8_t zeroByte = 0x80;
constexpr std::uint8_t positiveBase = 0xC1; // exponent byte of 100^0
// This closing byte cannot be mistaken for a digit, because negative digit bytes are 101 - pair,
// which runs from 2 to 101.
constexpr std::uint8_t negativeEnd = 102;
// Twenty base-100 pairs, so at most 40 decimal digits are kept. Anything after that is rounded
// away in encodeNumber.
constexpr std::size_t maxPairs = 20;
constexpr int lowestExponent = -65; // 100^-65 = 1e-130
constexpr int highestExponent = 62; // below 100^63 = 1e126
// This is the text decodeNumber returns for either infinity form, with a leading '-' added for the
// negative one.
const std::string infinityDigits = "1" + std::string(126, '0');

// Significant digits without leading or trailing zeros, and how many digits
// stand before the point (negative: zeros between the point and the digits).
struct Digits
{
    bool negative = false;
    std::string digits;
    // Worked examples: "120.5" gives digits "1205" with pointIndex 3, and "0.00123" gives digits
    // "123" with pointIndex -2.
    int pointIndex = 0;
};

Digits parseDecimal(std::string_view text)
{
    Digits d;
    std::string_view rest = text;
    if (!rest.empty() && (rest.front() == '-' || rest.front() == '+')) {
        d.negative = rest.front() == '-';
        rest.remove_prefix(1);
    }
    bool seenPoint = false;
    bool seenDigit = false;
    int exponent = 0;
    while (!rest.empty()) {
        const char c = rest.front();
        if (std::isdigit(static_cast<unsigned char>(c))) {
            seenDigit = true;
            if (!(c == '0' && d.digits.empty())) // leading zeros carry no value
                d.digits += c;
            if (!seenPoint && !d.digits.empty())
                ++d.pointIndex;
            // Each zero between the point and the first significant digit moves the point one
            // place further left.
            if (seenPoint && d.digits.empty())
                --d.pointIndex;
        } else if (c == '.' && !seenPoint) {
            seenPoint = true;
        } else if ((c == 'e' || c == 'E') && seenDigit) {
            rest.remove_prefix(1);
            if (!rest.empty() && rest.front() == '+')
                rest.remove_prefix(1);
            // std::from_chars accepts a leading '-' but not '+', which is why the '+' is dropped
            // first. An empty exponent, an overflowing one or trailing characters all throw.
            const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), exponent);
            if (error != std::errc() || end != rest.data() + rest.size())
                throw WireError("not a number: \"" + std::string(text) + "\"");
            rest = {};
            break;
        } else {
            throw WireError("not a number: \"" + std::string(text) + "\"");
        }
        rest.remove_prefix(1);
    }
    // "", "-" and "." throw here. "0" and "0.000" pass, but leave no digits, so encodeNumber
    // returns the zero byte.
    if (!seenDigit)
        throw WireError("not a number: \"" + std::string(text) + "\"");
    while (!d.digits.empty() && d.digits.back() == '0')
        d.digits.pop_back();
    // Example: "2.5E+3" has digits "25" and pointIndex 1, and the exponent moves the point to 4,
    // which is 2500.
    d.pointIndex += exponent;
    return d;
}

// Two decimal digits to a pair; the string is of even length.
int pairAt(const std::string &digits, std::size_t pair)
{
    return (digits[2 * pair] - '0') * 10 + (digits[2 * pair + 1] - '0');
}

} // namespace

Bytes encodeNumber(std::string_view decimal)
{
    Digits d = parseDecimal(decimal);
    if (d.digits.empty())
        return {zeroByte};

    // Put the point between two pairs, and fill the last pair.
    if (d.pointIndex % 2 != 0) {
        d.digits.insert(d.digits.begin(), '0');
        ++d.pointIndex;
    }
    if (d.digits.size() % 2 != 0)
        d.digits += '0';

    // The 41st digit decides the rounding. The sign is kept apart from the digits, so rounding the
    // magnitude up is rounding half away from zero. The carry runs leftwards through any 9s.
    if (d.digits.size() > 2 * maxPairs) {
        const bool roundUp = d.digits[2 * maxPairs] >= '5';
        d.digits.resize(2 * maxPairs);
        for (std::size_t i = d.digits.size(); roundUp && i-- > 0;) {
            if (d.digits[i] != '9') {
                ++d.digits[i];
                break;
            }
            d.digits[i] = '0';
            if (i == 0) { // 99..99 became 100..00: one pair more in front
                d.digits.insert(0, "01");
                d.pointIndex += 2;
                d.digits.resize(2 * maxPairs);
            }
        }
        // Rounding can leave zero pairs at the end, and the encoding has no trailing zero pairs.
        while (d.digits.size() >= 2 && d.digits.compare(d.digits.size() - 2, 2, "00") == 0)
            d.digits.resize(d.digits.size() - 2);
    }

    // pointIndex is always even at this point, so the division is exact. Examples: 4 gives
    // exponent 1, so 01 20 50 reads as 1×100 + 20 + 50/100. Likewise -2 gives exponent -2, so
    // pairs 12 30 read as 0.00123.
    const int exponent = d.pointIndex / 2 - 1;
    if (exponent > highestExponent)
        throw WireError("number out of range: \"" + std::string(decimal) + "\"");
    if (exponent < lowestExponent)
        return {zeroByte};

    const std::size_t pairs = d.digits.size() / 2;
    Bytes bytes;
    bytes.reserve(pairs + 2);
    if (d.negative) {
        // The complement keeps the order of negative numbers reversed. For exponent 0 this byte is
        // ~0xC1, which is 0x3E.
        bytes.push_back(static_cast<std::uint8_t>(~(positiveBase + exponent)));
        for (std::size_t i = 0; i < pairs; ++i)
            bytes.push_back(static_cast<std::uint8_t>(101 - pairAt(d.digits, i)));
        if (pairs < maxPairs)
            bytes.push_back(negativeEnd);
    } else {
        bytes.push_back(static_cast<std::uint8_t>(positiveBase + exponent));
        for (std::size_t i = 0; i < pairs; ++i)
            bytes.push_back(static_cast<std::uint8_t>(pairAt(d.digits, i) + 1));
    }
    return bytes;
}

std::string decodeNumber(ByteView bytes)
{
    if (bytes.empty())
        throw WireError("NUMBER of no bytes");
    if (bytes.size() == 1 && bytes[0] == zeroByte)
        return "0";
    if (bytes.size() == 1 && bytes[0] == 0x00)
        return "-" + infinityDigits;
    if (bytes.size() == 2 && bytes[0] == 0xFF && bytes[1] == 101)
        return infinityDigits;

    // Positive exponent bytes run from 0xC1 - 65 (0x80) to 0xFF, so they all have the top bit set.
    // The 0x80 zero byte has already returned above.
    const bool negative = (bytes[0] & 0x80) == 0;
    const int exponent = (negative ? static_cast<std::uint8_t>(~bytes[0]) : bytes[0]) - positiveBase;
    ByteView mantissa = bytes.subspan(1);
    // Only a negative number can end in the closing byte, and it is dropped before the pairs are
    // counted.
    if (negative && !mantissa.empty() && mantissa.back() == negativeEnd)
        mantissa = mantissa.first(mantissa.size() - 1);
    if (mantissa.empty() || mantissa.size() > maxPairs)
        throw WireError("NUMBER of " + std::to_string(mantissa.size()) + " digit bytes");

    std::string digits;
    for (const std::uint8_t byte : mantissa) {
        // This inverts both digit mappings. Any byte that maps outside 0..99 is one the encoder
        // never writes.
        const int pair = negative ? 101 - byte : byte - 1;
        if (pair < 0 || pair > 99)
            throw WireError("NUMBER digit byte " + std::to_string(byte));
        digits += static_cast<char>('0' + pair / 10);
        digits += static_cast<char>('0' + pair % 10);
    }
    // The first pair carries the exponent's power of 100, so encodeNumber never writes 00 there.
    if (digits.compare(0, 2, "00") == 0)
        throw WireError("NUMBER with a leading zero digit");

    // Pair 0 stands for 100^exponent: 2 * (exponent + 1) digits precede the point.
    const int pointIndex = 2 * (exponent + 1);
    std::string whole;
    std::string fraction;
    if (pointIndex <= 0) {
        fraction = std::string(static_cast<std::size_t>(-pointIndex), '0') + digits;
    } else if (static_cast<std::size_t>(pointIndex) >= digits.size()) {
        // Example: exponent 1 with digits "12" gives pointIndex 4, so the whole part is "1200".
        whole = digits + std::string(static_cast<std::size_t>(pointIndex) - digits.size(), '0');
    } else {
        whole = digits.substr(0, static_cast<std::size_t>(pointIndex));
        fraction = digits.substr(static_cast<std::size_t>(pointIndex));
    }
    whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size()));
    // If the fraction is all zeros, npos + 1 wraps to 0 and the whole fraction is erased.
    fraction.erase(fraction.find_last_not_of('0') + 1);

    std::string text = negative ? "-" : "";
    text += whole.empty() ? "0" : whole;
    if (!fraction.empty())
        text += "." + fraction;
    return text;
}

} // namespace thinwire
