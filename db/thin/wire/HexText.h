// Binary values as logon's key/value pairs carry them: hexadecimal text,
// upper-case when we write it, either case when we read it.
// Threads: any; pure functions.
#pragma once

#include "Bytes.h"

#include <string>
#include <string_view>

namespace thinwire {

std::string hexUpper(ByteView bytes);
// Throws WireError on an odd length or a character that is no hex digit.
Bytes parseHex(std::string_view text);

} // namespace thinwire
