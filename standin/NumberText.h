// Oracle's NUMBER, held by the sample database as exact decimal text
// ("-1234.5678"), and what the client makes of it: TO_CHAR's default text and
// the C binary types. The server's storage bytes are the wire library's
// (NumberCodec.h), shared with the thin client. Threads: any; pure functions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace standin {

// TO_CHAR with no format: no leading zero before the point, no trailing zeros
// (".5", "-1234.5678", "0").
std::string numberText(std::string_view decimal);

double numberToDouble(std::string_view decimal);

// Rounded half away from zero; empty when it does not fit in `bytes` (4 or 8).
std::optional<std::int64_t> numberToInteger(std::string_view decimal, std::size_t bytes);

} // namespace standin
