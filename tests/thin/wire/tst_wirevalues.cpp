// Column values byte for byte: NUMBER, DATE, TIMESTAMP, BINARY_FLOAT and
// BINARY_DOUBLE. The bytes are the server's (and the npm thin client's, which
// computed them); the texts are what the client-library path shows for the
// same values, so that a grid reads the same on both paths.
#include "BinaryFloatCodec.h"
#include "DateTimeCodec.h"
#include "NumberCodec.h"
#include "WireError.h"
#include "WireTestSupport.h"

#include <QTest>
#include <cmath>
#include <limits>

using namespace thinwire;

namespace {

// The decimal text of 10 to the power 126: a 1 followed by 126 zeros. It is what decodeNumber
// shows for plus infinity, and with a leading minus sign for minus infinity.
const QByteArray infinity = "1" + QByteArray(126, '0');

} // namespace

// The tests are data driven. Each foo_data() slot adds named rows, and QtTest then runs the
// matching foo() once per row, fetching the row's columns by name with QFETCH. No state is kept
// between slots or rows.
class tst_WireValues : public QObject
{
    Q_OBJECT

private slots:
    // Pairs of slots, in the order QtTest runs them. Each *_data slot must keep the name of its
    // test slot with the _data suffix, or QtTest will not link the two.
    void numbers_data();
    void numbers();
    void numberRounding_data();
    void numberRounding();
    void badNumbers_data();
    void badNumbers();
    void dates_data();
    void dates();
    void badDates_data();
    void badDates();
    void doubles_data();
    void doubles();
    void floats_data();
    void floats();
};

// Three columns per row. The first is the text given to encodeNumber, the second is the hex it
// must produce, and the third is the text decodeNumber gives back for that hex. The first and
// third differ where the encoding drops form: trailing zeros, a plus sign or exponent notation.
void tst_WireValues::numbers_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("shown");
    QTest::newRow("zero") << QByteArray("0") << QByteArray("80") << QByteArray("0");
    QTest::newRow("one") << QByteArray("1") << QByteArray("c102") << QByteArray("1");
    QTest::newRow("minus one") << QByteArray("-1") << QByteArray("3e6466") << QByteArray("-1");
    QTest::newRow("half") << QByteArray("0.5") << QByteArray("c033") << QByteArray("0.5");
    QTest::newRow("minus half") << QByteArray("-0.5") << QByteArray("3f3366") << QByteArray("-0.5");
    QTest::newRow("hundred") << QByteArray("100") << QByteArray("c202") << QByteArray("100");
    // Both the integer zeros and the fraction zeros vanish, so "1000.00" and "1000" encode alike
    // and decode to "1000".
    QTest::newRow("trailing zeros") << QByteArray("1000.00") << QByteArray("c20b") << QByteArray("1000");
    QTest::newRow("fraction trailing zero") << QByteArray("1.10") << QByteArray("c1020b") << QByteArray("1.1");
    QTest::newRow("negative fraction") << QByteArray("-123.45") << QByteArray("3d644e3866") << QByteArray("-123.45");
    QTest::newRow("small fraction") << QByteArray("0.000123") << QByteArray("bf0218") << QByteArray("0.000123");
    QTest::newRow("minus a thousandth") << QByteArray("-0.001") << QByteArray("405b66") << QByteArray("-0.001");
    QTest::newRow("sample amount") << QByteArray("12345678901234567890.05") << QByteArray("ca0d23394f5b0d23394f5b06")
                                   << QByteArray("12345678901234567890.05");
    QTest::newRow("38 digits") << QByteArray("12345678901234567890123456789012345678")
                               << QByteArray("d30d23394f5b0d23394f5b0d23394f5b0d23394f")
                               << QByteArray("12345678901234567890123456789012345678");
    QTest::newRow("38 digits negative") << QByteArray("-12345678901234567890123456789012345678")
                                        << QByteArray("2c59432d170b59432d170b59432d170b59432d1766")
                                        << QByteArray("-12345678901234567890123456789012345678");
    // Forty significant digits still fit, so this row round-trips exactly like the 38-digit rows.
    // The row's name marks the difference in the last byte.
    QTest::newRow("40 digits, no end byte room") << QByteArray("-1234567890123456789012345678901234567890")
                                                 << QByteArray("2b59432d170b59432d170b59432d170b59432d170b")
                                                 << QByteArray("-1234567890123456789012345678901234567890");
    // The shown text has 129 zeros after the point and then a 1, so the 1 sits in the 130th
    // decimal place. The decoder writes it out in full, never in exponent notation.
    QTest::newRow("1e-130") << QByteArray("1e-130") << QByteArray("8002")
                            << "0." + QByteArray(129, '0') + "1";
    QTest::newRow("-1e-130") << QByteArray("-1E-130") << QByteArray("7f6466")
                             << "-0." + QByteArray(129, '0') + "1";
    // The expected hex is built as "ff" followed by twenty "64" pairs, since replace() turns each
    // of the 20 'd' characters into "64". That is 21 bytes in all. The shown text is forty nines
    // and then 86 zeros.
    QTest::newRow("largest") << QByteArray("9999999999999999999999999999999999999999e86")
                             << "ff" + QByteArray(20, 'd').replace('d', "64")
                             << QByteArray(40, '9') + QByteArray(86, '0');
    // Built the same way as the row above, with "00" and twenty "02" pairs.
    QTest::newRow("most negative") << QByteArray("-9999999999999999999999999999999999999999e86")
                                   << "00" + QByteArray(20, 'd').replace('d', "02")
                                   << "-" + QByteArray(40, '9') + QByteArray(86, '0');
    // The sign and the exponent are only notation: "+2.5E+3" gives the same bytes as "2500", and
    // it is shown as "2500".
    QTest::newRow("exponent notation") << QByteArray("+2.5E+3") << QByteArray("c21a") << QByteArray("2500");
}

void tst_WireValues::numbers()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, shown);
    // Three checks tie the codecs together. The input text encodes to the expected bytes, those
    // bytes decode to the shown text, and the shown text encodes back to the same bytes. So every
    // shown text is a canonical form that survives another encode.
    QCOMPARE(toHex(encodeNumber(text.toStdString())), bytes);
    QCOMPARE(QByteArray::fromStdString(decodeNumber(fromHex(bytes))), shown);
    QCOMPARE(toHex(encodeNumber(shown.toStdString())), bytes);
}

// These rows lose information on encode, so they are checked only as encode followed by decode,
// never against bytes.
void tst_WireValues::numberRounding_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("shown");
    // Only 40 significant digits are kept. The 41st digit, a 1, is dropped and comes back as a
    // zero in the integer part.
    QTest::newRow("41 digits, last dropped") << QByteArray("12345678901234567890123456789012345678901")
                                             << QByteArray("12345678901234567890123456789012345678900");
    QTest::newRow("half rounds away from zero") << QByteArray("-0.12345678901234567890123456789012345678905")
                                                << QByteArray("-0.1234567890123456789012345678901234567891");
    // Forty-five nines exceed the digits kept. Rounding up carries through every one of them and
    // reaches 1.
    QTest::newRow("carry into a new pair") << "0." + QByteArray(45, '9') << QByteArray("1");
    QTest::newRow("below 1e-130 is zero") << QByteArray("1e-131") << QByteArray("0");
    QTest::newRow("minus zero") << QByteArray("-0.000") << QByteArray("0");
    // Infinity as the server sends it: 1e126, beyond what can be encoded.
    QTest::newRow("plus infinity") << QByteArray() << infinity;
    QTest::newRow("minus infinity") << QByteArray() << "-" + infinity;
}

// Rows with empty text are the infinity rows. For them the bytes are fixed here, because no text
// can be encoded into them.
void tst_WireValues::numberRounding()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, shown);
    if (text.isEmpty()) {
        // The sign of the expected text picks which fixed byte string is decoded.
        const Bytes bytes = shown.startsWith('-') ? fromHex("00") : fromHex("ff65");
        QCOMPARE(QByteArray::fromStdString(decodeNumber(bytes)), shown);
        // The infinity text is beyond the encodable range, so encodeNumber must throw WireError
        // instead of rounding or clamping.
        QVERIFY_THROWS_EXCEPTION(WireError, encodeNumber(shown.toStdString()));
        return;
    }
    // The middle bytes are not checked. Only the decoded text must match, so these rows pin the
    // rounding and the lower limit, not a byte layout.
    QCOMPARE(QByteArray::fromStdString(decodeNumber(encodeNumber(text.toStdString()))), shown);
}

void tst_WireValues::badNumbers_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("text");
    // Empty input must be refused on both sides. It is not read as zero.
    QTest::newRow("no bytes") << QByteArray("") << QByteArray("");
    QTest::newRow("exponent alone") << QByteArray("c1") << QByteArray("1.2.3");
    QTest::newRow("digit byte 0") << QByteArray("c100") << QByteArray("12a");
    QTest::newRow("digit byte 101 positive") << QByteArray("c165") << QByteArray("-");
    QTest::newRow("negative digit byte 1") << QByteArray("3e0166") << QByteArray("e5");
    QTest::newRow("leading zero digit") << QByteArray("c20102") << QByteArray("1e");
    // Twenty-one "02" pairs after the first byte give 22 bytes. That is one byte more than the
    // longest valid value in numbers_data().
    QTest::newRow("21 digit bytes") << "c1" + QByteArray(21, 'd').replace('d', "02") << QByteArray("1e126");
    QTest::newRow("negative end byte alone") << QByteArray("3e66") << QByteArray("-1e126");
}

// Each row: bytes decodeNumber refuses, and a text encodeNumber refuses.
void tst_WireValues::badNumbers()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, text);
    QVERIFY_THROWS_EXCEPTION(WireError, decodeNumber(fromHex(bytes)));
    QVERIFY_THROWS_EXCEPTION(WireError, encodeNumber(text.toStdString()));
}

void tst_WireValues::dates_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("day");
    QTest::addColumn<int>("hour");
    QTest::addColumn<int>("minute");
    QTest::addColumn<int>("second");
    QTest::addColumn<uint>("nanosecond");
    // Rows without a fraction are 7 bytes (14 hex characters). Rows with nanoseconds are 11 bytes.
    // Negative years are BC, so -1 is 1 BC; there is no year 0 between 1 BC and 1 AD.
    QTest::newRow("a DATE") << QByteArray("787e0c0f0b151f") << 2026 << 12 << 15 << 10 << 20 << 30 << 0u;
    QTest::newRow("TIMESTAMP with fraction") << QByteArray("787e0c0f0b151f0754d4c0") << 2026 << 12 << 15 << 10 << 20
                                             << 30 << 123000000u;
    QTest::newRow("last second of 9999") << QByteArray("c7c70c1f183c3c") << 9999 << 12 << 31 << 23 << 59 << 59 << 0u;
    QTest::newRow("last nanosecond") << QByteArray("c7c70c1f183c3c3b9ac9ff") << 9999 << 12 << 31 << 23 << 59 << 59
                                     << 999999999u;
    QTest::newRow("1 AD") << QByteArray("64650101010101") << 1 << 1 << 1 << 0 << 0 << 0 << 0u;
    QTest::newRow("1 BC") << QByteArray("64630c1f010101") << -1 << 12 << 31 << 0 << 0 << 0 << 0u;
    QTest::newRow("first day of the calendar") << QByteArray("35580101010101") << -4712 << 1 << 1 << 0 << 0 << 0 << 0u;
    QTest::newRow("100 BC") << QByteArray("63640101010101") << -100 << 1 << 1 << 0 << 0 << 0 << 0u;
}

void tst_WireValues::dates()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(int, day);
    QFETCH(int, hour);
    QFETCH(int, minute);
    QFETCH(int, second);
    QFETCH(uint, nanosecond);
    // Aggregate order: year, month, day, hour, minute, second, nanosecond.
    const DateTimeFields expected{year, month, day, hour, minute, second, nanosecond};
    QVERIFY(decodeDateTime(fromHex(bytes)) == expected);
    // encodeTimestamp must give back the 7-byte form when the nanoseconds are zero, not 11 bytes
    // with a zero fraction, since both row kinds compare to the same hex.
    QCOMPARE(toHex(encodeTimestamp(expected)), bytes);
    // A DATE has no fraction. encodeDate agrees with encodeTimestamp when the nanoseconds are
    // zero, and throws WireError otherwise rather than truncating.
    if (nanosecond == 0)
        QCOMPARE(toHex(encodeDate(expected)), bytes);
    else
        QVERIFY_THROWS_EXCEPTION(WireError, encodeDate(expected));
}

void tst_WireValues::badDates_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // dates() accepts 7 and 11 bytes. These rows show that 6 bytes, and 13 bytes with time-zone
    // bytes, are refused.
    QTest::newRow("6 bytes") << QByteArray("787e0c0f0b15");
    QTest::newRow("13 bytes, with time zone") << QByteArray("787e0c0f0b151f0754d4c0143c");
    QTest::newRow("month 13") << QByteArray("787e0d0f0b151f");
    QTest::newRow("day 0") << QByteArray("787e0c000b151f");
    QTest::newRow("hour byte 0") << QByteArray("787e0c0f00151f");
    QTest::newRow("hour 24") << QByteArray("787e0c0f19151f");
    QTest::newRow("second 60") << QByteArray("787e0c0f0b153d");
    QTest::newRow("year 0") << QByteArray("64640101010101");
    QTest::newRow("year 10000") << QByteArray("c8640101010101");
    QTest::newRow("before 4712 BC") << QByteArray("35570101010101");
    QTest::newRow("century and year disagree") << QByteArray("78630101010101");
    // The nanosecond field must stay below one billion. The row name says this fraction is exactly
    // one second, which is rejected rather than carried into the seconds.
    QTest::newRow("a whole second of nanoseconds") << QByteArray("787e0c0f0b151f3b9aca00");
}

void tst_WireValues::badDates()
{
    QFETCH(QByteArray, bytes);
    QVERIFY_THROWS_EXCEPTION(WireError, decodeDateTime(fromHex(bytes)));
}

void tst_WireValues::doubles_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("zero") << 0.0 << QByteArray("8000000000000000");
    QTest::newRow("minus zero") << -0.0 << QByteArray("7fffffffffffffff");
    QTest::newRow("one") << 1.0 << QByteArray("bff0000000000000");
    QTest::newRow("minus one") << -1.0 << QByteArray("400fffffffffffff");
    QTest::newRow("-2.25") << -2.25 << QByteArray("3ffdffffffffffff");
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << QByteArray("fff0000000000000");
    QTest::newRow("minus infinity") << -std::numeric_limits<double>::infinity() << QByteArray("000fffffffffffff");
    QTest::newRow("smallest subnormal") << std::numeric_limits<double>::denorm_min() << QByteArray("8000000000000001");
    QTest::newRow("minus smallest subnormal") << -std::numeric_limits<double>::denorm_min()
                                              << QByteArray("7ffffffffffffffe");
    QTest::newRow("largest") << std::numeric_limits<double>::max() << QByteArray("ffefffffffffffff");
    // Only the NaN with these bytes is checked on encode.
    QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << QByteArray("fff8000000000000");
}

void tst_WireValues::doubles()
{
    QFETCH(double, value);
    QFETCH(QByteArray, bytes);
    QCOMPARE(toHex(encodeBinaryDouble(value)), bytes);
    const double decoded = decodeBinaryDouble(fromHex(bytes));
    // NaN never compares equal, even to itself, so only its class is checked after decode.
    if (std::isnan(value)) {
        QVERIFY(std::isnan(decoded));
        return;
    }
    QCOMPARE(decoded, value);
    // 0.0 and -0.0 compare equal, so the sign bit is checked separately. This is what tells the
    // zero rows apart from the minus zero rows.
    QCOMPARE(std::signbit(decoded), std::signbit(value));
}

void tst_WireValues::floats_data()
{
    QTest::addColumn<float>("value");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("zero") << 0.0f << QByteArray("80000000");
    QTest::newRow("minus zero") << -0.0f << QByteArray("7fffffff");
    QTest::newRow("minus one") << -1.0f << QByteArray("407fffff");
    // 0.1 has no exact float, so the bytes are those of the nearest float. The decoded value must
    // equal that same float.
    QTest::newRow("0.1") << 0.1f << QByteArray("bdcccccd");
    QTest::newRow("minus infinity") << -std::numeric_limits<float>::infinity() << QByteArray("007fffff");
    QTest::newRow("smallest subnormal") << std::numeric_limits<float>::denorm_min() << QByteArray("80000001");
    QTest::newRow("largest") << std::numeric_limits<float>::max() << QByteArray("ff7fffff");
}

void tst_WireValues::floats()
{
    QFETCH(float, value);
    QFETCH(QByteArray, bytes);
    QCOMPARE(toHex(encodeBinaryFloat(value)), bytes);
    const float decoded = decodeBinaryFloat(fromHex(bytes));
    QCOMPARE(decoded, value);
    QCOMPARE(std::signbit(decoded), std::signbit(value));
    // Lengths must be exact. One byte too many makes decodeBinaryFloat throw, and the 4 bytes of a
    // float given to decodeBinaryDouble, which takes 8, throw too.
    QVERIFY_THROWS_EXCEPTION(WireError, decodeBinaryFloat(fromHex(bytes + "00")));
    QVERIFY_THROWS_EXCEPTION(WireError, decodeBinaryDouble(fromHex(bytes)));
}

// The codecs need no widgets, so the test runs with a QCoreApplication and no display.
QTEST_GUILESS_MAIN(tst_WireValues)
#include "tst_wirevalues.moc"
