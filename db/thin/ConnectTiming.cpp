/*
 * Parses the five timing options by name into optional fields, each bounded, and merges in
 * defaults for those left unset. set picks the field by its case-insensitive name and hands the
 * text to setCount or setDuration, which check it against a pattern and either store it or return
 * the problem text, leaving the field as it was. Because fillFrom fills only unset fields, options
 * set from the text before it is called win over the defaults.
 */
#include "ConnectTiming.h"

#include "ThinTexts.h"

#include <QRegularExpression>

namespace {

using Milliseconds = ConnectTiming::Milliseconds;

constexpr int mostRetries = 16;
constexpr Milliseconds longestRetryDelay{60'000};
constexpr Milliseconds longestTimeout{3'600'000};
constexpr int longestExpireMinutes = 24 * 60;

// "5", "2.5" (seconds) or "500ms", "500 ms".
std::optional<Milliseconds> durationOf(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^\\s*(\\d{1,9}(?:\\.\\d{1,3})?)\\s*(ms)?\\s*$"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const double number = match.captured(1).toDouble();
    // Without "ms" the number is seconds: "2.5" gives 2500 ms, "500 ms" gives 500, and "2.5ms"
    // truncates to 2.
    return Milliseconds(qint64(match.capturedLength(2) > 0 ? number : number * 1000));
}

std::optional<int> countOf(const QString &text)
{
    // At most six digits, so the toInt below cannot overflow; blanks around the number are
    // allowed.
    static const QRegularExpression pattern(QStringLiteral("^\\s*\\d{1,6}\\s*$"));
    if (!pattern.match(text).hasMatch())
        return std::nullopt;
    return text.trimmed().toInt();
}

// Sets `field` from `value` when it is a duration above 0 (or 0 when
// `zeroAllowed`) and up to `longest`.
QString setDuration(std::optional<Milliseconds> &field, QStringView name, const QString &value, Milliseconds longest,
                    bool zeroAllowed)
{
    const std::optional<Milliseconds> duration = durationOf(value);
    // Zero is refused only where it is not allowed: "0" passes for RETRY_DELAY but not for
    // CONNECT_TIMEOUT. The message gives the bounds in whole seconds, 60 for RETRY_DELAY.
    if (!duration || *duration > longest || (!zeroAllowed && duration->count() == 0))
        return ThinTexts::badDuration(name.toString(), value, zeroAllowed ? 0 : 1, longest.count() / 1000);
    field = duration;
    return {};
}

QString setCount(std::optional<int> &field, QStringView name, const QString &value, int most)
{
    const std::optional<int> count = countOf(value);
    if (!count || *count > most)
        return ThinTexts::badCount(name.toString(), value, most);
    field = count;
    return {};
}

} // namespace

void ConnectTiming::fillFrom(const ConnectTiming &defaults)
{
    // A field holding 0 counts as set and keeps its value.
    if (!retryCount)
        retryCount = defaults.retryCount;
    if (!retryDelay)
        retryDelay = defaults.retryDelay;
    if (!connectTimeout)
        connectTimeout = defaults.connectTimeout;
    if (!transportConnectTimeout)
        transportConnectTimeout = defaults.transportConnectTimeout;
    if (!expireMinutes)
        expireMinutes = defaults.expireMinutes;
}

bool ConnectTiming::set(QStringView name, const QString &value, QString *problem)
{
    const auto is = [name](const char *option) { return name.compare(QLatin1String(option), Qt::CaseInsensitive) == 0; };
    // For a known name, problem is always overwritten and emptied on success, so a caller may pass
    // one left over from an earlier call.
    if (is("RETRY_COUNT"))
        *problem = setCount(retryCount, name, value, mostRetries);
    else if (is("RETRY_DELAY"))
        *problem = setDuration(retryDelay, name, value, longestRetryDelay, true);
    else if (is("CONNECT_TIMEOUT"))
        *problem = setDuration(connectTimeout, name, value, longestTimeout, false);
    else if (is("TRANSPORT_CONNECT_TIMEOUT"))
        *problem = setDuration(transportConnectTimeout, name, value, longestTimeout, false);
    else if (is("EXPIRE_TIME"))
        *problem = setCount(expireMinutes, name, value, longestExpireMinutes);
    else
        return false;
    return true;
}
