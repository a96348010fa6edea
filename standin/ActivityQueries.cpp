/*
 * Builds the activity window's two result tables from the sample database. sessionActivity puts
 * one row per activity entry in SID order, taking the names from the session at the same index.
 * sqlTextPieces looks a statement up in sharedPool() by SQL id and cuts its text into numbered
 * 64-byte rows. Both set a ResultTable's columns first and then append cells row by row, one per
 * column and in column order. Missing optional values become NULL cells (std::monostate).
 */
#include "ActivityQueries.h"

#include <algorithm>
#include <numeric>

namespace standin {
namespace {

Cell optionalText(const std::optional<std::string> &value)
{
    if (value)
        return *value;
    return std::monostate();
}

constexpr std::size_t pieceBytes = 64;

} // namespace

ResultTable sessionActivity(const std::vector<Session> &sessions, const std::vector<SessionActivity> &activity)
{
    // Sorting indices rather than the vectors keeps activity[i] and sessions[i] together;
    // std::sort is not stable, so rows with equal SIDs keep no set order.
    std::vector<std::size_t> order(activity.size());
    std::iota(order.begin(), order.end(), std::size_t(0));
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return activity[a].sid < activity[b].sid; });

    ResultTable result;
    result.columns = {numberColumn("SID"), numberColumn("SERIAL#"), varchar2Column("Usuario", 128),
                      varchar2Column("Estado", 8), varchar2Column("Usuario SO", 128),
                      varchar2Column("Máquina", 64), varchar2Column("Programa", 84), dateColumn("Conexión"),
                      numberColumn("Segundos en llamada"), varchar2Column("SQL id", 13),
                      varchar2Column("Clase de espera", 64), varchar2Column("Evento", 64),
                      numberColumn("Segundos en espera"), numberColumn("Bloqueada por"), varchar2Column("Tipo", 10)};
    // Each row is exactly as many cells as there are columns (15 here), so the cell count is rows
    // times columns.
    result.cells.reserve(order.size() * result.columns.size());
    for (std::size_t position : order) {
        const Session &who = sessions[position];
        const SessionActivity &what = activity[position];
        // This initializer list must match the column list above one for one and in order; NUMBER
        // cells are decimal text, and a missing blocker is NULL.
        result.cells.insert(result.cells.end(), {
            std::to_string(what.sid), std::to_string(what.serial), optionalText(who.username), what.status,
            optionalText(who.osuser), optionalText(who.machine), optionalText(who.program), what.logonTime,
            std::to_string(what.secondsInCall), optionalText(what.sqlId), what.waitClass, what.event,
            std::to_string(what.secondsInWait),
            what.blockingSession ? Cell(std::to_string(*what.blockingSession)) : Cell(std::monostate()),
            std::string(what.background ? "BACKGROUND" : "USER"),
        });
    }
    return result;
}

ResultTable sqlTextPieces(std::string_view sqlId)
{
    ResultTable result;
    result.columns = {numberColumn("PIECE"), varchar2Column("SQL_TEXT", pieceBytes)};
    const auto &pool = sharedPool();
    const auto statement = std::find_if(pool.begin(), pool.end(), [&](const PooledStatement &s) { return s.sqlId == sqlId; });
    // An unknown SQL id still returns both columns, with no rows.
    if (statement == pool.end())
        return result;
    // Example: a 150-byte text gives pieces 0, 1 and 2 of 64, 64 and 22 bytes; an empty text gives
    // no rows.
    for (std::size_t start = 0, piece = 0; start < statement->text.size(); start += pieceBytes, ++piece)
        result.cells.insert(result.cells.end(), {std::to_string(piece), statement->text.substr(start, pieceBytes)});
    return result;
}

} // namespace standin
