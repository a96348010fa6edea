// Ties keep the order of the base table (stable sorts); Oracle promises no
// order among them either.
#include "MonitoringQueries.h"

#include <algorithm>
#include <map>
#include <numeric>

namespace standin {
namespace {

// Builds the results of the monitor's dictionary queries from the sample database, each as a
// ResultTable whose column descriptions come first and whose cells are appended row by row, one
// per column, in column order. Every sort is stable, so rows that tie keep the order of the sample
// data they came from. Sizes go through roundedMegabytes, which rounds in integer arithmetic and
// so yields the same text ROUND(x, 2) would, without floating-point error. Sessions are passed in,
// while the space queries read the sample tables directly.
constexpr std::int64_t MiB = 1024 * 1024;

// An absent value becomes the empty std::monostate cell, which the tables use for NULL; a present
// one is moved in as text.
Cell optionalText(std::optional<std::string> &&value)
{
    if (value)
        return std::move(*value);
    return std::monostate();
}

// ROUND(bytes / 1024 / 1024, 2) as exact decimal text.
std::string roundedMegabytes(std::int64_t bytes)
{
    // Hundredths of a MiB, rounded half up by adding half a MiB before dividing: 1,572,864 bytes
    // gives (157,286,400 + 524,288) / 1,048,576 = 150, which prints "1.5".
    const std::int64_t hundredths = (bytes * 100 + MiB / 2) / MiB;
    std::string text = std::to_string(hundredths / 100);
    const std::int64_t cents = hundredths % 100;
    // Zero hundredths print no point and a trailing zero is dropped, so 10000 gives "100", 150
    // gives "1.5" and 95 gives "0.95".
    if (cents != 0) {
        text += '.';
        text += char('0' + cents / 10);
        if (cents % 10 != 0)
            text += char('0' + cents % 10);
    }
    return text;
}

} // namespace

ResultTable tablespaceSpace()
{
    // One row per data file: the tablespace it belongs to, its size, and the free bytes summed
    // from its free extents.
    struct FileSpace {
        const Tablespace *tablespace;
        std::int64_t size;
        std::int64_t free;
    };
    std::vector<FileSpace> files;
    for (const DataFile &file : sampleDataFiles()) {
        const auto &tablespaces = sampleTablespaces();
        const auto tablespace = std::find_if(tablespaces.begin(), tablespaces.end(),
                                             [&](const Tablespace &t) { return t.name == file.tablespace; });
        // Adds up every free extent whose file id matches; a file with no free extents counts 0
        // free bytes.
        std::int64_t free = 0;
        for (const FreeExtent &extent : sampleFreeExtents())
            free += extent.fileId == file.fileId ? extent.bytes : 0;
        files.push_back({&*tablespace, file.bytes, free});
    }
    // Largest file first; files of equal size keep the order of the sample data files.
    std::stable_sort(files.begin(), files.end(),
                     [](const FileSpace &a, const FileSpace &b) { return a.size > b.size; });

    ResultTable result;
    result.columns = {varchar2Column("Tablespace", 30, false), varchar2Column("Estado", 9),
                      numberColumn("MB Tamaño"), numberColumn("MB Usados"), numberColumn("MB Libres")};
    // Used space is worked out as size minus free, so the three megabyte columns are rounded
    // separately and need not add up exactly.
    for (const FileSpace &file : files) {
        result.cells.insert(result.cells.end(),
                            {file.tablespace->name, file.tablespace->status, roundedMegabytes(file.size),
                             roundedMegabytes(file.size - file.free), roundedMegabytes(file.free)});
    }
    return result;
}

ResultTable dataFileSizes()
{
    std::vector<const DataFile *> files;
    for (const DataFile &file : sampleDataFiles())
        files.push_back(&file);
    std::stable_sort(files.begin(), files.end(),
                     [](const DataFile *a, const DataFile *b) { return a->bytes > b->bytes; });

    ResultTable result;
    result.columns = {varchar2Column("NOMBRE", 513), numberColumn("TAMAÑO"), varchar2Column("ESTADO", 7)};
    for (const DataFile *file : files)
        result.cells.insert(result.cells.end(), {file->name, roundedMegabytes(file->bytes), file->status});
    return result;
}

ResultTable sessionsByProgram(const std::vector<Session> &sessions)
{
    // A std::map keyed by std::optional orders the NULL program before every name and names
    // ascending; a NULL program still gets its group, but adds 0 to it.
    std::map<std::optional<std::string>, long> counts;
    for (const Session &session : sessions)
        counts[session.program] += session.program ? 1 : 0;
    std::vector<std::pair<std::optional<std::string>, long>> groups(counts.begin(), counts.end());
    // Most sessions first; equal counts keep the map's name order, and since every named group has
    // at least 1, the NULL group with 0 always lands last.
    std::stable_sort(groups.begin(), groups.end(),
                     [](const auto &a, const auto &b) { return a.second > b.second; });

    ResultTable result;
    result.columns = {varchar2Column("APLICACION", 84), numberColumn("NUMERO_SESIONES")};
    for (auto &[program, count] : groups)
        result.cells.insert(result.cells.end(), {optionalText(std::move(program)), std::to_string(count)});
    return result;
}

ResultTable sessionsByUser(std::vector<Session> sessions)
{
    // Sorting positions moves far less than sorting the rows themselves.
    std::vector<std::size_t> order(sessions.size());
    // Positions 0 to n-1, sorted instead of the sessions and then used to read them in order.
    std::iota(order.begin(), order.end(), std::size_t(0));
    // NULL sorts after every value in an ascending Oracle sort.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const auto &first = sessions[a].osuser;
        const auto &second = sessions[b].osuser;
        // When either side is NULL, a value sorts before NULL and two NULLs compare equal, so NULL
        // rows keep their relative order at the end.
        if (!first || !second)
            return first.has_value() && !second.has_value();
        return *first < *second;
    });

    ResultTable result;
    result.columns = {varchar2Column("OSUSER", 128), varchar2Column("USERNAME", 128),
                      varchar2Column("MACHINE", 64), varchar2Column("PROGRAM", 84)};
    // Four cells per session, so the appends below never reallocate.
    result.cells.reserve(sessions.size() * result.columns.size());
    for (std::size_t position : order) {
        Session &session = sessions[position];
        // The sessions were taken by value and each position appears once in order, so moving the
        // strings out never reads a moved-from field.
        result.cells.push_back(optionalText(std::move(session.osuser)));
        result.cells.push_back(optionalText(std::move(session.username)));
        result.cells.push_back(optionalText(std::move(session.machine)));
        result.cells.push_back(optionalText(std::move(session.program)));
    }
    return result;
}

} // namespace standin
