// Rows come in arrays of fetchArraySize with the same number prefetched on
// execute, so a 10,000-row result costs about 100 fetch round trips.
#include "OciQuery.h"

#include "ColumnBuffer.h"
#include "DbLogging.h"
#include "Failure.h"
#include "OciSession.h"

#include <QElapsedTimer>
#include <vector>

namespace {

// Rows requested per fetch call and the row count each ColumnBuffer is sized for; the rows
// assertion below relies on one fetch never returning more.
constexpr oci::ub4 fetchArraySize = 100;
constexpr oci::ub4 prefetchRows = fetchArraySize;

// A prepared statement, released however the run ends.
class PreparedStatement
{
public:
    // Holds a reference, so the session must outlive the statement; the session's error handle
    // serves both prepare and release.
    PreparedStatement(const OciSession &session, const QByteArray &text) : m_session(session)
    {
        const oci::sword status = session.oci().OCIStmtPrepare2(
            session.serviceContext(), &m_statement, session.error(),
            reinterpret_cast<const oci::OraText *>(text.constData()), oci::ub4(text.size()), nullptr, 0,
            oci::NTV_SYNTAX, oci::DEFAULT);
        // A failed prepare hands back no statement to release.
        if (status != oci::SUCCESS && status != oci::SUCCESS_WITH_INFO)
            m_statement = nullptr;
        // SUCCESS_WITH_INFO passes check() with a logged warning and the statement is kept; any
        // other status throws here.
        session.check(status);
    }
    ~PreparedStatement()
    {
        if (m_statement)
            m_session.oci().OCIStmtRelease(m_statement, m_session.error(), nullptr, 0, oci::DEFAULT);
    }
    PreparedStatement(const PreparedStatement &) = delete;
    PreparedStatement &operator=(const PreparedStatement &) = delete;

    oci::Stmt *get() const { return m_statement; }

private:
    const OciSession &m_session;
    oci::Stmt *m_statement = nullptr;
};

// Describes select-list position `position` and sets up its define buffers.
Field describeColumn(const OciSession &session, oci::Stmt *statement, oci::ub4 position,
                     std::vector<ColumnBuffer> &buffers)
{
    void *parameter = nullptr;
    // Positions run from 1. From here `owner` frees the descriptor on every exit, including a
    // throw from the attribute reads below.
    session.check(session.oci().OCIParamGet(statement, oci::HTYPE_STMT, session.error(), &parameter, position));
    const OciHandle<oci::Param, oci::DTYPE_PARAM, &OciLibrary::OCIDescriptorFree> owner(
        session.oci(), static_cast<oci::Param *>(parameter));

    oci::OraText *name = nullptr;
    oci::ub4 nameLength = 0;
    // `name` points into the descriptor's memory; it is copied into a QString before `owner` frees
    // the descriptor at return.
    session.check(session.oci().OCIAttrGet(parameter, oci::DTYPE_PARAM, &name, &nameLength, oci::ATTR_NAME,
                                           session.error()));
    const auto dataType = session.attribute<oci::ub2>(parameter, oci::DTYPE_PARAM, oci::ATTR_DATA_TYPE);
    const auto dataSize = session.attribute<oci::ub2>(parameter, oci::DTYPE_PARAM, oci::ATTR_DATA_SIZE);
    const auto charSize = session.attribute<oci::ub2>(parameter, oci::DTYPE_PARAM, oci::ATTR_CHAR_SIZE);

    Field field;
    field.name = QString::fromUtf8(reinterpret_cast<const char *>(name), nameLength);
    field.type = dataType;
    field.kind = ColumnBuffer::kindOf(dataType);
    field.size = dataSize;
    field.precision = session.attribute<oci::sb2>(parameter, oci::DTYPE_PARAM, oci::ATTR_PRECISION);
    field.scale = session.attribute<oci::sb1>(parameter, oci::DTYPE_PARAM, oci::ATTR_SCALE);

    // Buffers are added in select-list order, so buffers[i] matches fields[i].
    buffers.emplace_back(dataType, dataSize, charSize, fetchArraySize);
    buffers.back().define(session, statement, position);
    return field;
}

} // namespace

QueryResult runQuery(const OciSession &session, const QByteArray &statement)
{
    QElapsedTimer timer;
    timer.start();
    qCInfo(dbSql).noquote() << "running" << statement;

    // `prepared` releases the statement when it goes out of scope, whether the run returns or
    // throws.
    const PreparedStatement prepared(session, statement);
    // A modifiable copy, because setAttribute takes a non-const pointer.
    oci::ub4 prefetch = prefetchRows;
    session.setAttribute(prepared.get(), oci::HTYPE_STMT, &prefetch, sizeof prefetch, oci::ATTR_PREFETCH_ROWS);
    // An iteration count of 0 executes the query without fetching into defines, which do not exist
    // yet.
    session.check(session.oci().OCIStmtExecute(session.serviceContext(), prepared.get(), session.error(), 0, 0,
                                               nullptr, nullptr, oci::DEFAULT));

    QueryResult result;
    std::vector<ColumnBuffer> buffers;
    const auto columns = session.attribute<oci::ub4>(prepared.get(), oci::HTYPE_STMT, oci::ATTR_PARAM_COUNT);
    // Reserving the full count keeps the vector from reallocating while columns are described, so
    // no buffer moves after its define() call.
    buffers.reserve(columns);
    for (oci::ub4 position = 1; position <= columns; ++position)
        result.fields.append(describeColumn(session, prepared.get(), position, buffers));

    int fetchCalls = 0;
    oci::sword status = oci::SUCCESS;
    // The last call returns NO_DATA but can still report rows: 250 rows come as 100, 100, then
    // NO_DATA with 50, three calls in all; an empty result ends after one call.
    while (status != oci::NO_DATA) {
        status = session.oci().OCIStmtFetch2(prepared.get(), session.error(), fetchArraySize, oci::FETCH_NEXT, 0,
                                             oci::DEFAULT);
        ++fetchCalls;
        // NO_DATA is skipped because check() would throw on it.
        if (status != oci::NO_DATA)
            session.check(status);
        const auto rows = session.attribute<oci::ub4>(prepared.get(), oci::HTYPE_STMT, oci::ATTR_ROWS_FETCHED);
        Q_ASSERT(rows <= fetchArraySize);
        for (oci::ub4 row = 0; row < rows; ++row) {
            for (const ColumnBuffer &buffer : buffers) {
                // One truncated value in any row fails the whole query, discarding rows already
                // collected.
                if (buffer.truncated(row))
                    throw Failure("SQL Error: ORA-01406: fetched column value was truncated", 1406);
                // Cells are appended row by row, each row's columns in select-list order.
                result.cells.append(buffer.text(row));
            }
        }
    }
    qCInfo(dbSql) << result.rowCount() << "rows," << columns << "columns," << fetchCalls << "fetch calls in"
                  << timer.elapsed() << "ms";
    return result;
}
