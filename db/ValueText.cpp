// to_chars and a fixed format, never printf's %g: printf's decimal point
// follows the process locale, which a Qt program takes from the user.
#include "ValueText.h"

#include <charconv>
#include <cstdio>
#include <iterator>

namespace {

template <typename Number>
void appendShortestOf(ResultColumn &column, Number value)
{
    char text[32];
    const auto result = std::to_chars(std::begin(text), std::end(text), value);
    column.append(QByteArrayView(text, result.ptr - text));
}

} // namespace

void appendShortest(ResultColumn &column, double value)
{
    appendShortestOf(column, value);
}

void appendShortest(ResultColumn &column, float value)
{
    appendShortestOf(column, value);
}

void appendDateTime(ResultColumn &column, int year, int month, int day, int hour, int minute, int second)
{
    char text[32];
    const int length =
        std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", year, month, day, hour, minute, second);
    column.append(QByteArrayView(text, length));
}
