// The four monitoring queries, the activity window's two, the history's
// four and the two test queries. The texts are the
// server's copy, kept apart from the program's on purpose: a change on one
// side only must fail.
#include "KnownStatements.h"

#include "ActivityQueries.h"
#include "HistoryQueries.h"
#include "MonitoringQueries.h"
#include "SampleDatabase.h"
#include "TestTables.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace standin {
namespace {

// Every text is compared byte for byte, double spaces, accented aliases and the final CR LF
// included, so any edit here makes `findStatement` miss and the statement is then treated as
// unknown.
constexpr std::string_view tablespacesText =
    "Select t.tablespace_name  \"Tablespace\",  t.status \"Estado\",\r\n"
    "ROUND(MAX(d.bytes)/1024/1024,2) \"MB Tamaño\",\r\n"
    "ROUND((MAX(d.bytes)/1024/1024) -\r\n"
    "(SUM(decode(f.bytes, NULL,0, f.bytes))/1024/1024),2) \"MB Usados\",\r\n"
    "ROUND(SUM(decode(f.bytes, NULL,0, f.bytes))/1024/1024,2) \"MB Libres\"\r\n"
    "FROM DBA_FREE_SPACE f, DBA_DATA_FILES d,  DBA_TABLESPACES t\r\n"
    "WHERE t.tablespace_name = d.tablespace_name  AND\r\n"
    "f.tablespace_name(+) = d.tablespace_name\r\n"
    "AND f.file_id(+) = d.file_id GROUP BY t.tablespace_name,\r\n"
    "d.file_name,   t.pct_increase, t.status ORDER BY 3 DESC\r\n";

constexpr std::string_view dataFilesText =
    "Select name Nombre, round (bytes/1024/1024, 2) Tamaño, status Estado\r\n"
    "from v$datafile\r\n"
    "order by 2 DESC\r\n";

constexpr std::string_view sessionsByProgramText =
    "select program Aplicacion, count(program) Numero_Sesiones\r\n"
    "from v$session\r\n"
    "group by program\r\n"
    "order by Numero_Sesiones desc\r\n";

constexpr std::string_view sessionsByUserText =
    "select osuser, username, machine, program\r\n"
    "from v$session\r\n"
    "order by osuser\r\n";

constexpr std::string_view sessionActivityText =
    "select sid \"SID\", serial# \"SERIAL#\", username \"Usuario\", status \"Estado\",\r\n"
    "osuser \"Usuario SO\", machine \"Máquina\", program \"Programa\",\r\n"
    "logon_time \"Conexión\", last_call_et \"Segundos en llamada\", sql_id \"SQL id\",\r\n"
    "wait_class \"Clase de espera\", event \"Evento\", seconds_in_wait \"Segundos en espera\",\r\n"
    "blocking_session \"Bloqueada por\", type \"Tipo\"\r\n"
    "from v$session\r\n"
    "order by sid\r\n";

constexpr std::string_view identityText =
    "select d.dbid, d.name, i.instance_name\r\n"
    "from v$database d, v$instance i\r\n";

constexpr std::string_view fileLimitsText =
    "select d.tablespace_name, t.contents, d.file_name, d.bytes, d.maxbytes, d.autoextensible\r\n"
    "from dba_data_files d, dba_tablespaces t\r\n"
    "where t.tablespace_name = d.tablespace_name\r\n"
    "union all\r\n"
    "select f.tablespace_name, 'TEMPORARY', f.file_name, f.bytes, f.maxbytes, f.autoextensible\r\n"
    "from dba_temp_files f\r\n";

constexpr std::string_view temporaryUseText =
    "select tablespace_name, tablespace_size - free_space\r\n"
    "from dba_temp_free_space\r\n";

constexpr std::string_view sessionCountsText =
    "select count(*), count(decode(status, 'ACTIVE', decode(type, 'USER', 1)))\r\n"
    "from v$session\r\n";

// The one statement with a literal in it: the SQL id between the two parts.
constexpr std::string_view sqlTextBefore =
    "select piece, sql_text from v$sqltext_with_newlines\r\n"
    "where sql_id = '";
// Starts with the closing quote of the SQL id literal.
constexpr std::string_view sqlTextAfter =
    "'\r\n"
    "order by address, piece\r\n";

// Has to agree with the 10000 written in the connect-by statement's text, because `run` never
// reads the text.
constexpr int levelCount = 10000;

// The generated count when one is set, the fixed sample sessions otherwise.
std::vector<Session> sessions(std::optional<std::size_t> generated)
{
    return generated ? generatedSessions(*generated) : sampleSessions();
}

// The nine dictionary statements are marked `readsDictionary`, so unprivileged accounts get
// ORA-00942; the two test queries any account may run. The texts are all distinct, so the order of
// the entries does not change which one matches.
const KnownStatement statements[] = {
    {tablespacesText, true, [](std::optional<std::size_t>) { return tablespaceSpace(); }},
    {dataFilesText, true, [](std::optional<std::size_t>) { return dataFileSizes(); }},
    {sessionsByProgramText, true,
     [](std::optional<std::size_t> generated) { return sessionsByProgram(sessions(generated)); }},
    {sessionsByUserText, true,
     [](std::optional<std::size_t> generated) { return sessionsByUser(sessions(generated)); }},
    {sessionActivityText, true,
     [](std::optional<std::size_t> generated) {
         // Sessions and activity are built from the same count, so their rows describe the same
         // sessions.
         return generated ? sessionActivity(generatedSessions(*generated), generatedActivity(*generated))
                          : sessionActivity(sampleSessions(), sampleActivity());
     }},
    {identityText, true, [](std::optional<std::size_t>) { return databaseIdentity(); }},
    {fileLimitsText, true, [](std::optional<std::size_t>) { return fileLimits(); }},
    {temporaryUseText, true, [](std::optional<std::size_t>) { return temporaryUse(); }},
    {sessionCountsText, true,
     [](std::optional<std::size_t> generated) {
         // Counts activity entries, not sessions.
         return sessionCounts(generated ? generatedActivity(*generated) : sampleActivity());
     }},
    {"select * from torvelan_types order by id\r\n", false,
     [](std::optional<std::size_t>) { return torvelanTypes(); }},
    {"select level n from dual connect by level <= 10000\r\n", false,
     [](std::optional<std::size_t>) { return levelsFromDual(levelCount); }},
};

// Skips leading whitespace, takes the run of letters that follows and lowercases it: "
// SELECT*from x" gives "select", while "(select" and an all-blank text give "", because the first
// non-letter ends the run.
std::string leadingKeyword(std::string_view text)
{
    const auto start = std::find_if(text.begin(), text.end(), [](unsigned char c) { return !std::isspace(c); });
    const auto end = std::find_if(start, text.end(), [](unsigned char c) { return !std::isalpha(c); });
    std::string keyword(start, end);
    std::transform(keyword.begin(), keyword.end(), keyword.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return keyword;
}

} // namespace

std::shared_ptr<const ResultTable> AnswerCache::answer(const KnownStatement &statement,
                                                       std::optional<std::size_t> generatedSessions)
{
    // Entries are found by the address of the table entry, so each known statement has at most
    // one.
    auto entry = std::find_if(m_entries.begin(), m_entries.end(),
                              [&](const Entry &e) { return e.statement == &statement; });
    // The clock is read once, so the comparison and the stored value use the same second.
    const std::int64_t clock = sampleClock();
    if (entry == m_entries.end())
        entry = m_entries.insert(m_entries.end(), {&statement, generatedSessions, clock, nullptr});
    // Rebuilds when there is no result yet, when the generated session count differs (for example
    // 50 last time, unset now) or when the clock has moved on.
    if (!entry->result || entry->generatedSessions != generatedSessions || entry->clock != clock) {
        entry->generatedSessions = generatedSessions;
        entry->clock = clock;
        // Only the cache's reference is replaced, so a statement still holding the previous table
        // keeps reading it.
        entry->result = std::make_shared<const ResultTable>(statement.run(generatedSessions));
    }
    return entry->result;
}

const KnownStatement *findStatement(std::string_view text)
{
    for (const KnownStatement &statement : statements) {
        // Exact comparison: no trimming and no case folding.
        if (statement.text == text)
            return &statement;
    }
    return nullptr;
}

std::optional<std::string> sqlTextRequest(std::string_view text)
{
    // The length check keeps the prefix and the suffix from sharing the quote: prefix + "\r\norder
    // by address, piece\r\n" starts with the one and ends with the other but is one byte short, so
    // it is rejected.
    if (!text.starts_with(sqlTextBefore) || !text.ends_with(sqlTextAfter)
        || text.size() < sqlTextBefore.size() + sqlTextAfter.size())
        return std::nullopt;
    const std::string_view literal =
        text.substr(sqlTextBefore.size(), text.size() - sqlTextBefore.size() - sqlTextAfter.size());
    // A quote or a line break inside means more than one plain literal; an empty literal passes as
    // an empty id.
    if (literal.find_first_of("'\r\n") != std::string_view::npos)
        return std::nullopt;
    return std::string(literal);
}

StatementAnswer answerStatement(std::string_view text, bool privileged, AnswerCache &answers,
                                std::optional<std::size_t> generatedSessions)
{
    if (const KnownStatement *known = findStatement(text)) {
        // Privilege is checked before the cache is consulted, so an unprivileged account never
        // fills it.
        if (known->readsDictionary && !privileged)
            return {942, nullptr};
        return {0, answers.answer(*known, generatedSessions)};
    }
    if (const std::optional<std::string> sqlId = sqlTextRequest(text)) {
        if (!privileged)
            return {942, nullptr};
        // Statement-text answers are built anew on every call and never cached.
        return {0, std::make_shared<const ResultTable>(sqlTextPieces(*sqlId))};
    }
    return {unknownStatementError(text), nullptr};
}

int unknownStatementError(std::string_view text)
{
    // "select * from x" gives 942, "update t set a = 1" gives 900, and so does an empty text.
    return leadingKeyword(text) == "select" ? 942 : 900;
}

int statementType(std::string_view text)
{
    // 1 for select and the OCI_STMT_* codes for the other keywords; "  Begin null; end;" gives 8,
    // while "with ..." or "(select" gives 0.
    static const std::pair<std::string_view, int> types[] = {
        {"select", 1}, {"update", 2}, {"delete", 3}, {"insert", 4}, {"create", 5},
        {"drop", 6},   {"alter", 7},  {"begin", 8},  {"declare", 9}, {"call", 10},
    };
    const std::string keyword = leadingKeyword(text);
    for (const auto &[name, type] : types) {
        if (keyword == name)
            return type;
    }
    return 0;
}

} // namespace standin
