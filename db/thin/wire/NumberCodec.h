// Oracle NUMBER as it travels: an exponent byte and up to 20 base-100 digit
// bytes. Positive: exponent 0xC1 + e, digits + 1. Negative: every byte
// complemented (exponent 0x3E - e, digits 101 - d) and, with fewer than 20
// digits, a closing byte 102. Zero is the single byte 0x80; the single byte
// 0x00 and the bytes FF 65 are minus and plus infinity (±1e126).
// Threads: any; pure functions.
#pragma once

#include "Bytes.h"

#include <string>
#include <string_view>

namespace thinwire {

// The exact decimal text the client-library path shows for the same value
// (the text ODPI-C makes of a NUMBER fetched as bytes): an optional '-', the
// whole part, at least "0", and '.' with the fraction only when it is not
// zero; never an exponent: "0", "0.5", "-1234.5678", "1000". Infinity is 1
// and 126 zeros. Throws WireError on bytes a server does not send.
std::string decodeNumber(ByteView bytes);

// `decimal`: an optional '-' or '+', digits with an optional '.', and an
// optional exponent ("1e-130", "-2.5E+3"). Rounded half away from zero to the
// 20 base-100 digits the server keeps; below 1e-130 it becomes zero, as the
// server stores it. Throws WireError when the text is not a number or its
// magnitude reaches 1e126.
Bytes encodeNumber(std::string_view decimal);

} // namespace thinwire
