// How full a tablespace is, for the bar drawn behind its used megabytes.
// Threads: any; pure functions.
#pragma once

#include <QString>
#include <optional>

struct UsageShare
{
    enum class Level { Plain, Warning, Critical };

    double fraction = 0; // used / size, held within 0..1 for drawing
    Level level = Level::Plain;

    bool operator==(const UsageShare &) const = default;
};

// Warning from 85 % used, Critical from 95 %; none when either text is NULL
// (a null QString) or no number, or the size is not above 0.
std::optional<UsageShare> usageShare(const QString &used, const QString &size);
