// A cell as text, in the server's default NLS formats (AMERICAN_AMERICA):
// what a client gets when it defines any column as a character buffer.
#pragma once

#include "ResultTable.h"

#include <string>
#include <string_view>

namespace standin {

// Text cells come back as they are, without a copy; other kinds are written
// into `scratch`, which the result then points into. The cell must not be NULL.
std::string_view cellText(const ColumnDescription &column, const Cell &cell, std::string &scratch);

// DD-MON-RR ("15-DEC-26").
std::string dateText(const DateTime &when);

// DD-MON-RR HH.MI.SSXFF AM with `fractionDigits` fraction digits.
std::string timestampText(const DateTime &when, int fractionDigits);

// TO_CHAR of a BINARY_DOUBLE: scientific, at least one decimal, a three-digit
// exponent ("5.0E-001", "-2.25E+000", "1.0E+100"); "0", "Inf", "-Inf", "Nan".
std::string binaryDoubleText(double value);

} // namespace standin
