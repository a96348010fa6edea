// For the real-client tests: what the sample database answers the program's
// statements, as the cases file the client scripts (npm_thin_client.js,
// python_thin_client.py) compare cell for cell. NUMBER is the exact text the
// server sent, a date is ISO 8601 in UTC with milliseconds, an empty text is
// NULL as the server sends it. Test thread only.
#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <cstddef>
#include <optional>

// The statement `sql` as one case: name, sql, column names and rows; empty
// when the sample database does not know the statement. `sessions` made-up
// v$session rows, or the sample's.
QJsonObject sampleAnswer(const QString &name, const QByteArray &sql, std::optional<std::size_t> sessions);

// The four views' statements, the activity window's two and the table of
// every column type.
QJsonArray sampleAnswers(std::optional<std::size_t> sessions);

// True when the statement describes a NUMBER or TIMESTAMP column with a scale
// other than 0.
bool describesScale(const QByteArray &sql);
