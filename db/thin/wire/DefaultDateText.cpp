/*
 * Formats DateTimeFields as the server's default English date and timestamp texts; the timestamp
 * text is built on the date text.
 */
#include "DefaultDateText.h"

#include <algorithm>
#include <cstdio>

namespace thinwire {

namespace {

constexpr const char *monthNames[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                      "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

} // namespace

std::string defaultDateText(const DateTimeFields &when)
{
    char text[16];
    // (month + 11) % 12 maps 1 to JAN and 12 to DEC. The year is cut to two digits that stay
    // non-negative, so -4712 prints as 88 and 2026 as 26.
    const int length = std::snprintf(text, sizeof text, "%02d-%s-%02d", when.day, monthNames[(when.month + 11) % 12],
                                     ((when.year % 100) + 100) % 100);
    return std::string(text, std::size_t(length));
}

std::string defaultTimestampText(const DateTimeFields &when, int fractionDigits)
{
    // Hour 0 shows as 12 AM, and hour 13 as 01 PM.
    const int hour12 = when.hour % 12 == 0 ? 12 : when.hour % 12;
    char clock[16];
    std::snprintf(clock, sizeof clock, " %02d.%02d.%02d", hour12, when.minute, when.second);
    std::string text = defaultDateText(when) + clock;
    if (fractionDigits > 0) {
        char fraction[16];
        std::snprintf(fraction, sizeof fraction, "%09u", unsigned(when.nanosecond % 1000000000u));
        text += '.';
        // All nine digits are printed, then cut: 123456789 with 6 digits gives 123456.
        text.append(fraction, std::size_t(std::min(fractionDigits, 9)));
    }
    text += when.hour < 12 ? " AM" : " PM";
    return text;
}

} // namespace thinwire
