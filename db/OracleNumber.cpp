// Format: zero is the single byte 0x80. A positive value has exponent byte
// 0xC1 + e and digit bytes d + 1 for value = d1.d2d3... x 100^e; a negative
// one stores the complements (0x3E - e, 101 - d) and ends in 102 when it has
// fewer than 20 digits.
#include "OracleNumber.h"

namespace {

constexpr unsigned char zeroByte = 0x80;
constexpr unsigned char negativeTerminator = 102;

} // namespace

QString oracleNumberText(QByteArrayView number)
{
    if (number.isEmpty())
        return {};
    const auto exponentByte = static_cast<unsigned char>(number.front());
    const bool positive = exponentByte & 0x80;
    if (number.size() == 1)
        return exponentByte == zeroByte ? QStringLiteral("0") : QStringLiteral("-~");
    if (number == QByteArrayView("\xFF\x65"))
        return QStringLiteral("~");

    QByteArrayView digitBytes = number.sliced(1);
    if (!positive && static_cast<unsigned char>(digitBytes.back()) == negativeTerminator)
        digitBytes.chop(1);
    const int exponent = positive ? exponentByte - 0xC1 : 0x3E - exponentByte;

    // Two decimal digits per base-100 digit; the point sits after the pair
    // that carries 100^0.
    QByteArray digits;
    for (char byte : digitBytes) {
        const int digit = positive ? static_cast<unsigned char>(byte) - 1 : 101 - static_cast<unsigned char>(byte);
        digits.append(char('0' + digit / 10)).append(char('0' + digit % 10));
    }
    const qsizetype pointAt = 2 * (qsizetype(exponent) + 1);
    if (pointAt <= 0)
        digits.prepend(QByteArray(-pointAt, '0'));
    else if (pointAt > digits.size())
        digits.append(QByteArray(pointAt - digits.size(), '0'));
    QByteArray integral = digits.first(qMax<qsizetype>(pointAt, 0));
    QByteArray fraction = digits.sliced(qMax<qsizetype>(pointAt, 0));

    while (integral.startsWith('0'))
        integral.remove(0, 1);
    while (fraction.endsWith('0'))
        fraction.chop(1);
    QByteArray text = positive ? QByteArray() : QByteArray("-");
    text += integral.isEmpty() ? QByteArray("0") : integral;
    if (!fraction.isEmpty())
        text += '.' + fraction;
    return QString::fromLatin1(text);
}
