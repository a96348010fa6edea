/*
 * Judges how full a tablespace is from its used and size texts. Exact decimals choose the level,
 * while doubles give the drawn fraction.
 */
#include "UsageShare.h"

#include "Decimal.h"

#include <algorithm>

std::optional<UsageShare> usageShare(const QString &used, const QString &size)
{
    const std::optional<Decimal> usedValue = Decimal::fromText(used);
    const std::optional<Decimal> sizeValue = Decimal::fromText(size);
    if (!usedValue || !sizeValue || *sizeValue <= Decimal{})
        return std::nullopt;
    // The thresholds compare exactly (used × 100 against size × 85): in
    // double, 1700.85 of 2001 would fall just short of 85 %.
    const Decimal usedPercent = usedValue->times(100);
    // Used 1900 of 2000 gives 190000 against 190000 at the 95 mark, so Critical.
    const UsageShare::Level level = usedPercent >= sizeValue->times(95)   ? UsageShare::Level::Critical
                                    : usedPercent >= sizeValue->times(85) ? UsageShare::Level::Warning
                                                                          : UsageShare::Level::Plain;
    // Used above size still draws at most a full bar.
    return UsageShare{std::clamp(used.toDouble() / size.toDouble(), 0.0, 1.0), level};
}
