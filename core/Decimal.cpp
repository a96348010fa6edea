/*
 * Parses decimal text into a sign, a digit string with no leading or trailing zeros and an
 * exponent. Values then compare by sign, then exponent, then digits. They scale by long
 * multiplication on the digit string. NumberKey holds either such a value or, when parsing fails,
 * the raw text, so number columns sort by value.
 */
#include "Decimal.h"

namespace {

bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

} // namespace

std::optional<Decimal> Decimal::fromText(QStringView text)
{
    text = text.trimmed();
    qsizetype at = 0;
    Decimal value;
    if (at < text.size() && (text[at] == u'-' || text[at] == u'+'))
        value.m_negative = text[at++] == u'-';

    // Significant digits before the point, less one for each zero right after it, give the
    // exponent before any E part: "0.001" ends at -2, "12.5" at 2.
    long long integerDigits = 0;
    bool seenPoint = false;
    bool anyDigit = false;
    for (; at < text.size(); ++at) {
        const QChar c = text[at];
        if (c == u'.' && !seenPoint) {
            seenPoint = true;
        } else if (isDigit(c)) {
            anyDigit = true;
            // Zeros before the first nonzero digit are never stored, so m_digits starts nonzero.
            if (value.m_digits.empty() && c == u'0') {
                // A leading zero moves the point only when it follows it.
                if (seenPoint)
                    --integerDigits;
                continue;
            }
            value.m_digits.push_back(char(c.unicode()));
            if (!seenPoint)
                ++integerDigits;
        } else {
            // The first other character ends the digits; only an exponent may follow, as checked
            // below.
            break;
        }
    }
    // A sign or point with no digit is no number.
    if (!anyDigit)
        return std::nullopt;

    long long exponent = 0;
    if (at < text.size() && (text[at] == u'e' || text[at] == u'E')) {
        ++at;
        bool negativeExponent = false;
        if (at < text.size() && (text[at] == u'-' || text[at] == u'+'))
            negativeExponent = text[at++] == u'-';
        const qsizetype first = at;
        // Nine digits keep the sum far from overflow; no server sends more.
        for (; at < text.size() && isDigit(text[at]) && at - first < 9; ++at)
            exponent = exponent * 10 + (text[at].unicode() - u'0');
        // An E with no digits is rejected; a tenth exponent digit is left unread and fails the end
        // check.
        if (at == first)
            return std::nullopt;
        if (negativeExponent)
            exponent = -exponent;
    }
    if (at != text.size())
        return std::nullopt;

    // For "12.5E3": digits 125, two integer digits, exponent 3, so 0.125 × 10^5 = 12500.
    value.m_exponent = integerDigits + exponent;
    value.trimTrailingZeros();
    return value;
}

void Decimal::trimTrailingZeros()
{
    while (!m_digits.empty() && m_digits.back() == '0')
        m_digits.pop_back();
    // All zeros, as in "-0.00" or a factor of 0, become the default zero, dropping the sign.
    if (m_digits.empty())
        *this = Decimal{};
}

// Long multiplication of the digits as one integer; every digit the product
// gains in front moves the point one place.
Decimal Decimal::times(unsigned factor) const
{
    Decimal product = *this;
    unsigned long long carry = 0;
    for (auto digit = product.m_digits.rbegin(); digit != product.m_digits.rend(); ++digit) {
        // For 0.5 × 10^1 times 3: 5 × 3 = 15 writes 5 and carries 1, inserted in front with the
        // exponent raised: 0.15 × 10^2.
        const unsigned long long value = (unsigned long long)(*digit - '0') * factor + carry;
        *digit = char('0' + value % 10);
        carry = value / 10;
    }
    for (; carry > 0; carry /= 10) {
        product.m_digits.insert(product.m_digits.begin(), char('0' + carry % 10));
        ++product.m_exponent;
    }
    product.trimTrailingZeros();
    return product;
}

std::strong_ordering operator<=>(const Decimal &left, const Decimal &right)
{
    // Zero counts as non-negative whatever its sign.
    const bool leftNegative = left.m_negative && !left.m_digits.empty();
    const bool rightNegative = right.m_negative && !right.m_digits.empty();
    if (leftNegative != rightNegative)
        return leftNegative ? std::strong_ordering::less : std::strong_ordering::greater;

    std::strong_ordering magnitude = std::strong_ordering::equal;
    // With a nonzero first digit, a larger exponent means a larger magnitude; equal exponents
    // compare digits left to right, a prefix being smaller.
    if (left.m_digits.empty() || right.m_digits.empty())
        magnitude = !left.m_digits.empty() <=> !right.m_digits.empty();
    else if (left.m_exponent != right.m_exponent)
        magnitude = left.m_exponent <=> right.m_exponent;
    else
        magnitude = left.m_digits.compare(right.m_digits) <=> 0;
    return leftNegative ? 0 <=> magnitude : magnitude;
}

NumberKey NumberKey::fromText(const QString &text)
{
    NumberKey key;
    key.m_value = Decimal::fromText(text);
    if (!key.m_value)
        key.m_text = text;
    return key;
}

std::strong_ordering operator<=>(const NumberKey &left, const NumberKey &right)
{
    if (left.m_value && right.m_value)
        return *left.m_value <=> *right.m_value;
    // A parsed number sorts before any unparsed text.
    if (left.m_value || right.m_value)
        return left.m_value ? std::strong_ordering::less : std::strong_ordering::greater;
    return QStringView(left.m_text).compare(right.m_text) <=> 0;
}
