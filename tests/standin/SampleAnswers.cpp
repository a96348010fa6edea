/*
 * Builds the cases the client scripts compare against: each statement is answered the way the
 * server would answer it, and the resulting table becomes a JSON object of name, sql, column names
 * and rows of cells. Every answer uses a fresh AnswerCache, so no case depends on an earlier one.
 * Cells are rendered in the form the scripts produce when reading them: number texts through
 * numberText, timestamps as UTC ISO text with milliseconds, empty texts as null. describesScale
 * reuses the same answering path and only inspects the column descriptions.
 */
#include "SampleAnswers.h"

#include "ActivityStatements.h"
#include "CellText.h"
#include "KnownStatements.h"
#include "MonitoringStatements.h"
#include "NumberText.h"
#include "SampleDatabase.h"

#include <QStringList>

#include <algorithm>
#include <variant>

namespace {

// Joins the statement's lines with CRLF and ends it with one, e.g. {"select 1", "from dual"} gives
// "select 1\r\nfrom dual\r\n". This is the same form as the literal column-types statement below.
QByteArray sent(const QStringList &lines)
{
    return (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
}

// An empty text is NULL. A NUMBER column's text goes through numberText and any other text is kept
// as is. A DateTime is cut to milliseconds: 123456 microseconds become ".123". A double stays a
// JSON number. Any other alternative is null.
QJsonValue expectedCell(const standin::ColumnDescription &column, const standin::Cell &cell)
{
    if (const auto *text = std::get_if<std::string>(&cell)) {
        if (text->empty())
            return QJsonValue::Null;
        const std::string shown = column.kind == standin::ColumnKind::Number ? standin::numberText(*text) : *text;
        return QString::fromStdString(shown);
    }
    if (const auto *when = std::get_if<standin::DateTime>(&cell))
        return QStringLiteral("%1-%2-%3T%4:%5:%6.%7Z")
            .arg(when->year, 4, 10, QLatin1Char('0'))
            .arg(when->month, 2, 10, QLatin1Char('0'))
            .arg(when->day, 2, 10, QLatin1Char('0'))
            .arg(when->hour, 2, 10, QLatin1Char('0'))
            .arg(when->minute, 2, 10, QLatin1Char('0'))
            .arg(when->second, 2, 10, QLatin1Char('0'))
            .arg(when->microsecond / 1000, 3, 10, QLatin1Char('0'));
    if (const auto *value = std::get_if<double>(&cell))
        return *value;
    return QJsonValue::Null;
}

// A null result means the statement is unknown. sampleAnswer then returns an empty object, and
// describesScale returns false.
std::shared_ptr<const standin::ResultTable> answerOf(const QByteArray &sql, std::optional<std::size_t> sessions)
{
    standin::AnswerCache answers;
    return standin::answerStatement(std::string_view(sql.constData(), sql.size()), true, answers, sessions).result;
}

} // namespace

QJsonObject sampleAnswer(const QString &name, const QByteArray &sql, std::optional<std::size_t> sessions)
{
    const std::shared_ptr<const standin::ResultTable> table = answerOf(sql, sessions);
    if (!table)
        return {};
    QJsonArray columns;
    for (const standin::ColumnDescription &column : table->columns)
        columns.append(QString::fromStdString(column.name));
    QJsonArray rows;
    // Cells are laid out row by row, in the table's column order, the same order as the columns
    // array.
    for (std::size_t row = 0; row < table->rowCount(); ++row) {
        QJsonArray cells;
        for (std::size_t column = 0; column < table->columns.size(); ++column)
            cells.append(expectedCell(table->columns[column], table->at(row, column)));
        rows.append(cells);
    }
    return {{QStringLiteral("name"), name},
            {QStringLiteral("sql"), QString::fromUtf8(sql)},
            {QStringLiteral("columns"), columns},
            {QStringLiteral("rows"), rows}};
}

// Seven cases in fixed order. The statement-text case asks for the text of the first entry of the
// shared pool.
QJsonArray sampleAnswers(std::optional<std::size_t> sessions)
{
    return {
        sampleAnswer(QStringLiteral("tablespaces"), sent(MonitoringStatements::tablespaces), sessions),
        sampleAnswer(QStringLiteral("data files"), sent(MonitoringStatements::dataFiles), sessions),
        sampleAnswer(QStringLiteral("sessions by program"), sent(MonitoringStatements::sessionsByProgram), sessions),
        sampleAnswer(QStringLiteral("sessions by user"), sent(MonitoringStatements::sessionsByUser), sessions),
        sampleAnswer(QStringLiteral("session activity"), sent(ActivityStatements::sessions), sessions),
        sampleAnswer(QStringLiteral("statement text"),
                     *ActivityStatements::sqlTextStatement(QString::fromStdString(standin::sharedPool().front().sqlId)),
                     sessions),
        sampleAnswer(QStringLiteral("column types"), "select * from torvelan_types order by id\r\n", sessions),
    };
}

// Answers with the sample's own sessions. It is true as soon as one NUMBER or TIMESTAMP column has
// a nonzero scale.
bool describesScale(const QByteArray &sql)
{
    const std::shared_ptr<const standin::ResultTable> table = answerOf(sql, std::nullopt);
    return table && std::any_of(table->columns.begin(), table->columns.end(), [](const standin::ColumnDescription &c) {
               return (c.kind == standin::ColumnKind::Number || c.kind == standin::ColumnKind::Timestamp) && c.scale != 0;
           });
}
