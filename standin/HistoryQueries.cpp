/*
 * Builds the result tables for the history's four statements from the sample database's accessors.
 * Each function sets the column descriptions, then fills `cells` as one flat vector with one entry
 * per column per row, in column order. Nothing is kept between calls, so every call rebuilds its
 * table from the current sample data.
 */
#include "HistoryQueries.h"

#include <algorithm>

namespace standin {

ResultTable databaseIdentity()
{
    ResultTable result;
    result.columns = {numberColumn("DBID"), varchar2Column("NAME", 9), varchar2Column("INSTANCE_NAME", 16)};
    // One row: three cells for the three columns.
    result.cells = {std::to_string(sampleIdentity().dbid), sampleIdentity().name, sampleIdentity().instance};
    return result;
}

ResultTable fileLimits()
{
    ResultTable result;
    result.columns = {varchar2Column("TABLESPACE_NAME", 30), varchar2Column("CONTENTS", 21),
                      varchar2Column("FILE_NAME", 513), numberColumn("BYTES"), numberColumn("MAXBYTES"),
                      varchar2Column("AUTOEXTENSIBLE", 3)};
    const auto &tablespaces = sampleTablespaces();
    for (const DataFile &file : sampleDataFiles()) {
        // Each data file's tablespace is expected among `sampleTablespaces()`, because the
        // iterator is dereferenced without a check.
        const auto tablespace = std::find_if(tablespaces.begin(), tablespaces.end(),
                                             [&](const Tablespace &t) { return t.name == file.tablespace; });
        // The maximum and the autoextend flag come from `sampleFileLimit` by file id, not from the
        // data file itself.
        const FileLimit limit = sampleFileLimit(file.fileId);
        result.cells.insert(result.cells.end(),
                            {file.tablespace, tablespace->contents, file.name, std::to_string(file.bytes),
                             std::to_string(limit.maxBytes), std::string(limit.autoextensible ? "YES" : "NO")});
    }
    for (const TempFile &file : sampleTempFiles()) {
        // Temporary files carry their own limits, and CONTENTS is the literal "TEMPORARY", as in
        // the union's second branch of its statement.
        result.cells.insert(result.cells.end(),
                            {file.tablespace, std::string("TEMPORARY"), file.name, std::to_string(file.bytes),
                             std::to_string(file.maxBytes), std::string(file.autoextensible ? "YES" : "NO")});
    }
    return result;
}

ResultTable temporaryUse()
{
    ResultTable result;
    // The column is named after the expression, as the server names an unaliased select item.
    result.columns = {varchar2Column("TABLESPACE_NAME", 30), numberColumn("TABLESPACE_SIZE-FREE_SPACE")};
    for (const TempFile &file : sampleTempFiles())
        result.cells.insert(result.cells.end(), {file.tablespace, std::to_string(file.usedBytes)});
    return result;
}

ResultTable sessionCounts(const std::vector<SessionActivity> &activity)
{
    // Background sessions are left out of the second count; for example five entries, three of
    // them ACTIVE and one of those background, give the cells "5" and "2".
    const auto active = std::count_if(activity.begin(), activity.end(), [](const SessionActivity &session) {
        return !session.background && session.status == "ACTIVE";
    });
    ResultTable result;
    result.columns = {numberColumn("COUNT(*)"), numberColumn("COUNT(DECODE(STATUS,'ACTIVE',DECODE(TYPE,'USER',1)))")};
    // COUNT(*) counts every entry, background and inactive ones included.
    result.cells = {std::to_string(activity.size()), std::to_string(active)};
    return result;
}

} // namespace standin
