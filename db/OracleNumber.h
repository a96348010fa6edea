// Oracle's internal NUMBER format (as in an OCINumber after its length byte)
// decoded to exact decimal text, with no binary floating point in between.
#pragma once

#include <QByteArrayView>
#include <QString>

// `number`: the exponent byte and the base-100 digit bytes, e.g. C2 0D 23 39 4F
// for 1234.5678. Returns "0", "-0.001", "12345678901234567890.123456789"...;
// "~" and "-~" for the two infinities; an empty text for an empty input.
QString oracleNumberText(QByteArrayView number);
