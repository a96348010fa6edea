// Numbers given as decimal text, the way the server sends them ("-0.001",
// "12345678901234567890.123456789", "1.5E+30"), compared and scaled exactly:
// no detour through double, so long values that differ in their last digit
// still differ and a share of exactly 85 % is 85 %.
// Threads: any; plain values.
#pragma once

#include <QString>
#include <QStringView>
#include <compare>
#include <optional>
#include <string>

class Decimal
{
public:
    // An optional sign, digits with at most one point, an optional exponent
    // (E+30, e-3), blanks around; nullopt for any other text.
    static std::optional<Decimal> fromText(QStringView text);

    // The value times `factor`, exactly.
    Decimal times(unsigned factor) const;

    friend std::strong_ordering operator<=>(const Decimal &left, const Decimal &right);
    friend bool operator==(const Decimal &left, const Decimal &right) { return (left <=> right) == 0; }

private:
    // ±0.d1d2d3… × 10^exponent with d1 ≠ 0 and no trailing zeros; zero has
    // no digits (so "-0" equals "0").
    bool m_negative = false;
    long long m_exponent = 0;
    std::string m_digits;

    void trimTrailingZeros();
};

// A cell of a number column as a sort key, parsed once: numbers by value
// ("1.50" equals "1.5"); a text that is no decimal number sorts after every
// number, and such texts among themselves by plain UTF-16 comparison.
class NumberKey
{
public:
    static NumberKey fromText(const QString &text);

    friend std::strong_ordering operator<=>(const NumberKey &left, const NumberKey &right);
    friend bool operator==(const NumberKey &left, const NumberKey &right) { return (left <=> right) == 0; }

private:
    std::optional<Decimal> m_value;
    QString m_text; // only when there is no value
};
