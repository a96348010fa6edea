/*
 * Converts bytes to upper-case hexadecimal text, and parses hexadecimal text of either case back
 * to bytes, two characters per byte.
 */
#include "HexText.h"

#include "WireError.h"

namespace thinwire {

static int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    // -1 marks a character outside 0-9, A-F and a-f, which parseHex turns into a WireError.
    return -1;
}

std::string hexUpper(ByteView bytes)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (const std::uint8_t byte : bytes) {
        text += digits[byte >> 4];
        text += digits[byte & 0x0F];
    }
    return text;
}

Bytes parseHex(std::string_view text)
{
    if (text.size() % 2 != 0)
        throw WireError("hex value of odd length " + std::to_string(text.size()));
    Bytes bytes;
    bytes.reserve(text.size() / 2);
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const int high = hexValue(text[i]);
        const int low = hexValue(text[i + 1]);
        if (high < 0 || low < 0)
            throw WireError("hex value with a character that is no hex digit at " + std::to_string(i));
        // For example, "1f" gives 1 << 4 | 15 = 0x1F.
        bytes.push_back(static_cast<std::uint8_t>(high << 4 | low));
    }
    return bytes;
}

} // namespace thinwire
