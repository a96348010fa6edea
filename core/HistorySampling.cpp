// The views' cells are the server's text: a number that does not parse
// counts as 0 rather than failing the sample.
#include "HistorySampling.h"

#include "HistoryStatements.h"
#include "MonitoringViews.h"
#include "TZReadOnlyQuery.h"

#include <QHash>
#include <QLoggingCategory>
#include <algorithm>
#include <map>

// Only warnings and above show by default, so the info lines below stay silent unless the category
// is enabled.
Q_LOGGING_CATEGORY(coreHistory, "core.history", QtWarningMsg)

namespace {

// Joins the lines through TZReadOnlyQuery and sends them as UTF-8.
QByteArray statement(const QStringList &lines)
{
    return TZReadOnlyQuery::statementText(lines).toUtf8();
}

// Finds the statement's place in monitoringViews and returns the result at that place; `statement`
// must be one of monitoringViews' and `views` in that order.
const QueryResult &viewOf(const std::vector<QueryResult> &views, const QStringList &statement)
{
    const auto entry = std::find_if(monitoringViews.begin(), monitoringViews.end(),
                                    [&](const ViewDefinition &view) { return view.statement == statement; });
    return views[std::size_t(entry - monitoringViews.begin())];
}

QString text(const QueryResult &result, std::size_t row, std::size_t column)
{
    // A column beyond the result's gives empty text, which number() and toLongLong() read as 0.
    return column < result.columns.size() ? result.columns[column].text(row) : QString();
}

double number(const QueryResult &result, std::size_t row, std::size_t column)
{
    return text(result, row, column).toDouble();
}

qint64 kib(double bytes)
{
    // Rounds to the nearest whole KiB: 1536 bytes gives 1.5 + 0.5, so 2.
    return qint64(bytes / 1024 + 0.5);
}

// Comes out in the hash's own order, not by name.
std::vector<NamedCount> counted(const QHash<QString, qint64> &counts)
{
    std::vector<NamedCount> named;
    for (auto count = counts.begin(); count != counts.end(); ++count)
        named.push_back({count.key(), count.value()});
    return named;
}

} // namespace

std::optional<DatabaseIdentity> readIdentity(const StatementRunner &run)
{
    try {
        const QueryResult result = run(statement(HistoryStatements::identity));
        // Columns 0 to 2 are DBID, name and instance; no row reads as no identity.
        if (result.rowCount() < 1)
            return std::nullopt;
        return DatabaseIdentity{text(result, 0, 0).toLongLong(), text(result, 0, 1), text(result, 0, 2)};
    } catch (const Failure &failure) {
        qCInfo(coreHistory) << "identity not read:" << failure.what();
        return std::nullopt;
    }
}

std::optional<SampleSet> takeSamples(const std::vector<QueryResult> &views, const StatementRunner &run, qint64 at)
{
    // A refresh without one result per view records nothing.
    if (views.size() != monitoringViews.size())
        return std::nullopt;
    SampleSet samples;
    samples.at = at;
    try {
        // Per tablespace, in the order first met.
        std::map<QString, TablespaceSample> tablespaces;
        const QueryResult files = run(statement(HistoryStatements::files));
        for (std::size_t row = 0; row < std::size_t(files.rowCount()); ++row) {
            // Columns: 0 tablespace, 1 contents, 2 file, 3 bytes, 4 maxbytes, 5 autoextensible; a
            // file that autoextends may grow to the larger of its size and maxbytes, any other
            // only to its size.
            const double bytes = number(files, row, 3);
            const bool grows = text(files, row, 5) == QLatin1String("YES");
            DataFileSample file{text(files, row, 2), text(files, row, 0), kib(bytes),
                                kib(grows ? std::max(bytes, number(files, row, 4)) : bytes)};
            // The first file of a tablespace creates its entry; later files add their sizes to it.
            TablespaceSample &tablespace = tablespaces[file.tablespace];
            tablespace.name = file.tablespace;
            tablespace.contents = text(files, row, 1);
            tablespace.sizeKib += file.sizeKib;
            tablespace.maxKib += file.maxKib;
            samples.dataFiles.push_back(std::move(file));
        }
        // "MB Usados" per data file in the designed view.
        const QueryResult &space = viewOf(views, MonitoringStatements::tablespaces);
        // Column 3 is MB used; 1.5 MB becomes 1536 KiB, summed over the tablespace's rows, and
        // rows of unknown tablespaces are skipped.
        for (std::size_t row = 0; row < std::size_t(space.rowCount()); ++row) {
            const auto tablespace = tablespaces.find(text(space, row, 0));
            if (tablespace != tablespaces.end())
                tablespace->second.usedKib += kib(number(space, row, 3) * 1024 * 1024);
        }
        const QueryResult temporary = run(statement(HistoryStatements::temporaryUse));
        for (std::size_t row = 0; row < std::size_t(temporary.rowCount()); ++row) {
            const auto tablespace = tablespaces.find(text(temporary, row, 0));
            if (tablespace != tablespaces.end())
                tablespace->second.usedKib = kib(number(temporary, row, 1));
        }
        // The map hands the tablespaces out ordered by name.
        for (auto &[name, tablespace] : tablespaces)
            samples.tablespaces.push_back(std::move(tablespace));

        const QueryResult sessions = run(statement(HistoryStatements::sessionCounts));
        // With no row, both counts stay 0.
        if (sessions.rowCount() > 0) {
            samples.sessions = text(sessions, 0, 0).toLongLong();
            samples.activeSessions = text(sessions, 0, 1).toLongLong();
        }
    } catch (const Failure &failure) {
        qCInfo(coreHistory) << "no samples taken:" << failure.what();
        return std::nullopt;
    }
    // Uses only the views' results, so nothing here can throw a Failure; rows with a null program
    // are skipped, and rows naming the same program add up their column 1 counts.
    QHash<QString, qint64> programs;
    const QueryResult &byProgram = viewOf(views, MonitoringStatements::sessionsByProgram);
    for (std::size_t row = 0; row < std::size_t(byProgram.rowCount()); ++row) {
        if (!byProgram.columns[0].isNull(row))
            programs[text(byProgram, row, 0)] += text(byProgram, row, 1).toLongLong();
    }
    QHash<QString, qint64> users;
    const QueryResult &byUser = viewOf(views, MonitoringStatements::sessionsByUser);
    for (std::size_t row = 0; row < std::size_t(byUser.rowCount()); ++row) {
        // Each row with a user in column 1 counts as one session.
        if (byUser.columns.size() > 1 && !byUser.columns[1].isNull(row))
            users[text(byUser, row, 1)] += 1;
    }
    samples.programs = counted(programs);
    samples.users = counted(users);
    return samples;
}
