// The port text accepts leading spaces, an optional sign and decimal digits
// only; hexadecimal forms are refused so that what the user sees typed is the
// number that is used.
#include "PortText.h"

#include "Failure.h"

#include <QList>
#include <limits>

namespace {

// Through UCS-4, which reads a lone surrogate as U+FFFD: every character the
// user typed keeps a place in the message (UTF-8 would make it '?').
std::string utf8Text(const QString &text)
{
    const QList<uint> codePoints = text.toUcs4();
    return QString::fromUcs4(reinterpret_cast<const char32_t *>(codePoints.constData()), codePoints.size())
        .toStdString();
}

} // namespace

int portFromText(const QString &text)
{
    qsizetype pos = 0;
    while (pos < text.size() && text[pos] == u' ')
        ++pos;

    bool negative = false;
    if (pos < text.size() && (text[pos] == u'+' || text[pos] == u'-')) {
        negative = text[pos] == u'-';
        ++pos;
    }

    // 64 bits hold the magnitude of the 32-bit minimum; stop as soon as it is passed.
    const qint64 limit = negative ? -qint64(std::numeric_limits<int>::min())
                                  : qint64(std::numeric_limits<int>::max());
    qint64 magnitude = 0;
    const qsizetype firstDigit = pos;
    for (; pos < text.size(); ++pos) {
        const char16_t c = text[pos].unicode();
        if (c < u'0' || c > u'9')
            break;
        magnitude = magnitude * 10 + (c - u'0');
        if (magnitude > limit)
            break;
    }

    if (pos == firstDigit || pos != text.size())
        throw Failure(utf8Text(QStringLiteral("'%1' no es un valor entero válido").arg(text)));
    return int(negative ? -magnitude : magnitude);
}
