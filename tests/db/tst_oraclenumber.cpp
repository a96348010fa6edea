// The NUMBER decoder against hand-checked encodings: signs, exponents at both
// ends of the range, the negative terminator and its absence, infinities.
#include "OracleNumber.h"

#include <QTest>

// Qt Test harness for the NUMBER decoder; it has one data-driven test and no fixture or shared
// state.
class tst_OracleNumber : public QObject
{
    Q_OBJECT

private slots:
    // Each row pairs a spaced hex encoding with the exact text the decoder must return.
    void decodes_data();
    void decodes();
};

void tst_OracleNumber::decodes_data()
{
    QTest::addColumn<QByteArray>("hex");
    QTest::addColumn<QString>("text");

    // The expected text is compared character for character, so each row also fixes padding zeros,
    // the leading "0." and the minus sign.
    QTest::newRow("zero") << QByteArray("80") << "0";
    QTest::newRow("one") << QByteArray("C1 02") << "1";
    QTest::newRow("hundred keeps its zeros") << QByteArray("C2 02") << "100";
    QTest::newRow("ten thousand") << QByteArray("C3 02") << "10000";
    QTest::newRow("half") << QByteArray("C0 33") << "0.5";
    QTest::newRow("0.3 stays decimal") << QByteArray("C0 1F") << "0.3";
    QTest::newRow("0.01") << QByteArray("C0 02") << "0.01";
    QTest::newRow("0.000001") << QByteArray("BE 02") << "0.000001";
    QTest::newRow("1.1") << QByteArray("C1 02 0B") << "1.1";
    QTest::newRow("123.45") << QByteArray("C2 02 18 2E") << "123.45";
    QTest::newRow("1234.5678") << QByteArray("C2 0D 23 39 4F") << "1234.5678";
    QTest::newRow("twenty digits and nine decimals")
        << QByteArray("CA 0D 23 39 4F 5B 0D 23 39 4F 5B 0D 23 39 4F 5B") << "12345678901234567890.123456789";
    // The encoding is built by repeating a spaced byte, so it keeps the same spaced form as the
    // literal rows and fromHex reads it unchanged.
    QTest::newRow("38 nines") << QByteArray("D3" + QByteArray(" 64").repeated(19)) << QString(38, u'9');
    // The expected text is built with QString(count, char) so the run of zeros has an exact,
    // checkable length.
    QTest::newRow("largest exponent") << QByteArray("FF 0B") << "1" + QString(125, u'0');
    QTest::newRow("smallest exponent") << QByteArray("80 0A 5B") << "0." + QString(129, u'0') + "99";
    QTest::newRow("minus one") << QByteArray("3E 64 66") << "-1";
    QTest::newRow("minus hundred") << QByteArray("3D 64 66") << "-100";
    QTest::newRow("-0.001") << QByteArray("40 5B 66") << "-0.001";
    QTest::newRow("-123.45") << QByteArray("3D 64 4E 38 66") << "-123.45";
    QTest::newRow("-1234.5678") << QByteArray("3D 59 43 2D 17 66") << "-1234.5678";
    QTest::newRow("minus 38 nines") << QByteArray("2C" + QByteArray(" 02").repeated(19) + " 66")
                                    << "-" + QString(38, u'9');
    QTest::newRow("negative with 20 digits has no terminator")
        << QByteArray("2B 59 43 2D 17 0B 59 43 2D 17 0B 59 43 2D 17 0B 59 43 2D 17 0A")
        << "-1234567890123456789012345678901234567891";
    // Infinities come back as "~" and "-~" rather than as digits.
    QTest::newRow("positive infinity") << QByteArray("FF 65") << "~";
    QTest::newRow("negative infinity") << QByteArray("00") << "-~";
}

void tst_OracleNumber::decodes()
{
    QFETCH(QByteArray, hex);
    QFETCH(QString, text);
    // QByteArray::fromHex skips characters that are not hex digits, so the spaces in each row drop
    // out and the decoder sees only the raw bytes.
    QCOMPARE(oracleNumberText(QByteArray::fromHex(hex)), text);
}

QTEST_GUILESS_MAIN(tst_OracleNumber)
#include "tst_oraclenumber.moc"
