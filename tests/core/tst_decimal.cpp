// Exact ordering of decimal texts (long values, signs, zeros, exponents,
// texts that are no number) and exact scaling by a whole factor.
#include "Decimal.h"

#include <QTest>

// Checks with Qt Test's data-driven rows that NumberKey::fromText orders decimal texts by exact
// value, and places texts that are no number after numbers, ordered among themselves as plain
// text. It also checks that Decimal::times multiplies exactly by a whole factor. Each *_data slot
// adds one row per case, and its paired slot fetches the columns by name, so names and types must
// match in both.
class tst_Decimal : public QObject
{
    Q_OBJECT

private slots:
    void compares_data()
    {
        QTest::addColumn<QString>("left");
        QTest::addColumn<QString>("right");
        QTest::addColumn<int>("order"); // -1, 0 or 1

        QTest::newRow("long beats short") << "12345678901234567890.123456789" << "9.5" << 1;
        QTest::newRow("last of 30 digits") << "123456789012345678901234567890" << "123456789012345678901234567891" << -1;
        QTest::newRow("beyond double, equal") << "12345678901234567890.123456789" << "12345678901234567890.1234567890" << 0;
        QTest::newRow("beyond double, last decimal") << "0.12345678901234567890123" << "0.12345678901234567890124" << -1;
        QTest::newRow("negatives reversed") << "-10" << "-9.99" << -1;
        QTest::newRow("small negative below zero") << "-0.001" << "0" << -1;
        QTest::newRow("small negative above larger") << "-0.001" << "-0.01" << 1;
        QTest::newRow("minus zero is zero") << "-0" << "0.000" << 0;
        QTest::newRow("leading and trailing zeros") << "007.50" << "7.5" << 0;
        QTest::newRow("no integer digits") << ".5" << "0.5" << 0;
        QTest::newRow("plus sign") << "+3" << "3" << 0;
        QTest::newRow("positive over negative") << "0.0001" << "-1000" << 1;
        QTest::newRow("same digits, other scale") << "1.5" << "15" << -1;
        QTest::newRow("exponent") << "1.5E+30" << "999999999999999999999999999999" << 1;
        QTest::newRow("negative exponent") << "25e-3" << "0.025" << 0;
        QTest::newRow("number before text") << "5" << "n/a" << -1;
        QTest::newRow("texts plainly") << "abc" << "abd" << -1;
        QTest::newRow("bare sign is text") << "-" << "0" << 1;
        QTest::newRow("two points is text") << "1.2.3" << "9" << 1;
    }
    void compares()
    {
        QFETCH(QString, left);
        QFETCH(QString, right);
        QFETCH(int, order);
        // Turns the strong_ordering into -1, 0 or 1 so it can be compared with the int order
        // column.
        const auto toInt = [](std::strong_ordering o) { return o < 0 ? -1 : o > 0 ? 1 : 0; };
        QCOMPARE(toInt(NumberKey::fromText(left) <=> NumberKey::fromText(right)), order);
        // Swapping the sides must flip the sign, so every row also checks that the ordering is
        // antisymmetric and that equal rows stay equal both ways.
        QCOMPARE(toInt(NumberKey::fromText(right) <=> NumberKey::fromText(left)), -order);
    }

    void times_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<uint>("factor");
        QTest::addColumn<QString>("product");

        // The product has no decimals while 1700.85 has two, so equality must not depend on how
        // many decimals a value carries.
        QTest::newRow("carry grows digits") << "1700.85" << 100u << "170085";
        QTest::newRow("odd factor") << "2001" << 85u << "170085";
        QTest::newRow("fraction") << "0.017" << 85u << "1.445";
        // Traced: (10^20 − 0.01) × 95 = 9.5×10^21 − 0.95 = 9499999999999999999999.05.
        QTest::newRow("long") << "99999999999999999999.99" << 95u << "9499999999999999999999.05";
        QTest::newRow("negative") << "-1.5" << 3u << "-4.5";
        QTest::newRow("by zero") << "12.5" << 0u << "0";
    }
    void times()
    {
        QFETCH(QString, text);
        QFETCH(uint, factor);
        QFETCH(QString, product);
        // Both fromText results are dereferenced unchecked, so every text in times_data must parse
        // as a number.
        QCOMPARE(Decimal::fromText(text)->times(factor), *Decimal::fromText(product));
    }
};

QTEST_GUILESS_MAIN(tst_Decimal)
#include "tst_decimal.moc"
