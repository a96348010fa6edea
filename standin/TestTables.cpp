// Values chosen for what they break: a 38-digit NUMBER, a fraction that binary
// floating point cannot hold, CHAR padding, a leap day, a microsecond, a
// VARCHAR2(40) full of two-byte characters.
#include "TestTables.h"

#include <string>

namespace standin {
namespace {

std::string fortyEnyes()
{
    std::string text;
    for (int i = 0; i < 40; ++i)
        text += "\xC3\xB1"; // ñ
    return text;
}

} // namespace

ResultTable torvelanTypes()
{
    ResultTable result;
    result.columns = {numberColumn("ID", 10, 0, false), varchar2CharColumn("Descripción", 40),
                      numberColumn("AMOUNT"),          charColumn("CODE", 3),
                      dateColumn("CREATED"),           timestampColumn("STAMP", 6),
                      binaryDoubleColumn("RATIO")};
    const std::monostate null;
    result.cells = {
        "1", "Señal ñandú", "0.3", "ABC",
        DateTime{2026, 12, 15, 10, 20, 30}, DateTime{2026, 12, 15, 10, 20, 30, 123456}, 0.5,

        "2", null, "-1234.5678", null, null, null, null,

        "3", "x", "12345678901234567890.123456789", "X  ",
        DateTime{1999, 1, 1}, DateTime{1999, 1, 1}, -2.25,

        "4", "cero", "0", "000",
        DateTime{2000, 2, 29, 23, 59, 59}, DateTime{2000, 2, 29, 23, 59, 59, 1}, 1e100,

        "5", fortyEnyes(), std::string(38, '9'), "Z  ",
        DateTime{2026, 1, 1}, DateTime{2026, 1, 1}, -0.001,
    };
    return result;
}

ResultTable levelsFromDual(int count)
{
    ResultTable result;
    result.columns = {numberColumn("N")};
    result.cells.reserve(static_cast<std::size_t>(count));
    for (int level = 1; level <= count; ++level)
        result.cells.emplace_back(std::to_string(level));
    return result;
}

} // namespace standin
