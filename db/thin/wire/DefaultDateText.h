// The texts a server gives a DATE or a TIMESTAMP fetched as text in its
// default English formats (NLS_DATE_FORMAT DD-MON-RR, NLS_TIMESTAMP_FORMAT
// DD-MON-RR HH.MI.SSXFF AM). The client-library path fetches a TIMESTAMP as
// that text, so the thin path writes the same, and the stand-ins answer with it.
// Threads: any; pure functions.
#pragma once

#include "DateTimeCodec.h"

#include <string>

namespace thinwire {

// "05-JAN-26"
std::string defaultDateText(const DateTimeFields &when);

// "05-JAN-26 01.02.03.123456 PM" with `fractionDigits` (0-9) digits of the
// fraction, truncated as the server does; none and no point for 0.
std::string defaultTimestampText(const DateTimeFields &when, int fractionDigits);

} // namespace thinwire
