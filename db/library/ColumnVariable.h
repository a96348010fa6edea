// The fetch buffer of one select-list column: an ODPI-C variable of as many
// rows as a fetch array, defined at the column's position, and the
// conversion of its rows into the column's text.
// Threads: the thread that runs the statement (the monitor's worker).
#pragma once

#include "Field.h"
#include "ResultColumn.h"

#include <cstdint>
#include <memory>

struct dpiConn;
struct dpiContext;
struct dpiData;
struct dpiQueryInfo;
struct dpiStmt;
struct dpiVar;

class ColumnVariable
{
public:
    // Describes position `position` of the executed statement (1-based) into
    // `field` and defines a variable there. Throws Failure, holding nothing.
    ColumnVariable(dpiContext *context, dpiConn *conn, dpiStmt *stmt, std::uint32_t position, std::uint32_t rows,
                   Field &field);
    ColumnVariable(ColumnVariable &&other) noexcept = default;
    ColumnVariable(const ColumnVariable &) = delete;
    ColumnVariable &operator=(const ColumnVariable &) = delete;
    ColumnVariable &operator=(ColumnVariable &&) = delete;

    // Appends rows first .. first + count - 1 of the buffer to `column`.
    void appendRows(ResultColumn &column, std::uint32_t first, std::uint32_t count) const;

    // How values travel: numbers as the client's exact decimal text, binary
    // floating point as doubles or floats, dates as their fields, everything
    // else as text in the server's format.
    enum class Form { Text, Number, Double, Float, Date };
    static Form formOf(std::uint32_t oracleType);
    static Field::Kind kindOf(std::uint32_t oracleType);

private:
    void appendValue(ResultColumn &column, const dpiData &data) const;

    struct VariableRelease
    {
        void operator()(dpiVar *var) const;
    };

    Form m_form;
    // A member, so that a define that throws still releases it.
    std::unique_ptr<dpiVar, VariableRelease> m_var;
    dpiData *m_data = nullptr;
};
