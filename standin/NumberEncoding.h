// Oracle's NUMBER, held by the sample database as exact decimal text
// ("-1234.5678"), and what the client makes of it: the server's storage
// bytes, TO_CHAR's default text and the C binary types.
#pragma once

#include "OciApi.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace standin {

// The server's storage format: an exponent byte, up to 20 base-100 digit bytes
// and, for a negative number with fewer than 20 digits, the terminator 102.
struct NumberBytes {
    std::array<oci::ub1, 21> bytes{};
    std::size_t length = 0;
};

// `decimal` is an optional '-', digits and an optional '.' with more digits.
// More than 20 base-100 digits are rounded half away from zero, as the server stores them.
NumberBytes encodeNumber(std::string_view decimal);

// The other way: the decimal text of storage bytes, empty when they are not
// a number the server could have stored.
std::optional<std::string> decodeNumber(const oci::ub1 *bytes, std::size_t length);

// TO_CHAR with no format: no leading zero before the point, no trailing zeros
// (".5", "-1234.5678", "0").
std::string numberText(std::string_view decimal);

double numberToDouble(std::string_view decimal);

// Rounded half away from zero; empty when it does not fit in `bytes` (4 or 8).
std::optional<std::int64_t> numberToInteger(std::string_view decimal, std::size_t bytes);

} // namespace standin
