// OCIAttrSet and OCIAttrGet: each handle type takes only its own attributes,
// fixed-width values must come with their width, and read-only attributes
// cannot be set.
#include "Exports.h"

#include "Call.h"
#include "KnownStatements.h"

#include <cstring>
#include <string>

using namespace oci;
using namespace standin;

namespace {

// A handle of the declared type; a parameter may also be declared as a describe handle.
Handle &target(Call &call, const void *address, ub4 declaredType)
{
    // A describe-handle type is served by a ParamHandle lookup, so the object must still be a
    // parameter; any other declared type must match the handle's own type exactly.
    if (declaredType == HTYPE_DESCRIBE)
        return call.handle<ParamHandle>(address);
    return call.handleOfType(address, declaredType);
}

std::string textValue(const void *value, ub4 size)
{
    // Text is taken as exactly `size` bytes with no terminator looked for; a null value is refused
    // only when it claims bytes.
    if (!value && size > 0)
        raise(24328);
    return std::string(static_cast<const char *>(value), size);
}

// A ub4 value. The client takes a size of 0 for "fixed width" (ODPI-C
// passes 0), but any other width than four bytes is wrong.
ub4 numberValue(const void *value, ub4 size)
{
    if (!value || (size != 0 && size != sizeof(ub4)))
        raise(24328);
    ub4 number;
    // Four bytes are read even when `size` is 0, since 0 stands for the fixed width.
    std::memcpy(&number, value, sizeof number);
    return number;
}

void setOnSvcCtx(Call &call, SvcCtxHandle &svc, void *value, ub4 size, ub4 attr)
{
    // The numeric attributes are handled before the pointer-width check below, which applies only
    // to handle-valued attributes.
    if (attr == ATTR_STMTCACHESIZE) {
        svc.statementCacheSize = numberValue(value, size);
        return;
    }
    if (attr == ATTR_CALL_TIMEOUT) {
        svc.callTimeoutMs = numberValue(value, size);
        return;
    }
    // Handle-valued attributes come as a pointer, so their size must be 0 or the width of a
    // pointer.
    if (size != 0 && size != sizeof(void *))
        raise(24328);
    if (attr == ATTR_SERVER) {
        // Setting the server copies its connection into the service context; later calls reach the
        // connection through the service context.
        auto &server = call.handle<ServerHandle>(value);
        svc.server = &server;
        svc.connection = server.connection;
    } else if (attr == ATTR_SESSION) {
        // Setting a session shares its login and clears sessionFreed, so the service context again
        // refers to a live session.
        auto &session = call.handle<SessionHandle>(value);
        svc.session = &session;
        svc.sessionFreed = false;
        svc.login = session.login;
    } else {
        raise(24315);
    }
}

void setOnSession(SessionHandle &session, void *value, ub4 size, ub4 attr)
{
    if (attr == ATTR_USERNAME) {
        session.user = textValue(value, size);
    } else if (attr == ATTR_PASSWORD) {
        session.forgetPassword();
        session.password = textValue(value, size);
    } else if (attr == ATTR_DRIVER_NAME) {
        session.driverName = textValue(value, size);
    } else {
        raise(24315);
    }
}

void setOnStmt(StmtHandle &stmt, void *value, ub4 size, ub4 attr)
{
    // On a statement only the prefetch row count can be set; anything else raises ORA-24315.
    if (attr != ATTR_PREFETCH_ROWS)
        raise(24315);
    stmt.prefetchRows = numberValue(value, size);
}

template <class T>
void put(void *value, ub4 *sizep, T from)
{
    // Writes sizeof(T) bytes into the caller's buffer, which must be that wide; the size is
    // reported only when `sizep` is given.
    std::memcpy(value, &from, sizeof from);
    if (sizep)
        *sizep = sizeof from;
}

// Text stays owned by the handle: the caller gets a pointer and a byte length.
void putText(void *value, ub4 *sizep, const std::string &text)
{
    // The byte length is the only way the caller learns how long the text is, so `sizep` is
    // required here.
    if (!sizep)
        raise(24328);
    const auto *data = reinterpret_cast<const OraText *>(text.data());
    // The pointer itself is written into `value`; it stays valid only while the handle's string is
    // unchanged.
    std::memcpy(value, &data, sizeof data);
    *sizep = static_cast<ub4>(text.size());
}

void getFromStmt(const StmtHandle &stmt, void *value, ub4 *sizep, ub4 attr)
{
    switch (attr) {
    case ATTR_STMT_TYPE:
        // The type is worked out from the statement text on every read, not stored.
        return put(value, sizep, static_cast<ub2>(statementType(stmt.text)));
    case ATTR_PREFETCH_ROWS:
        return put(value, sizep, stmt.prefetchRows);
    case ATTR_ROWS_FETCHED:
        return put(value, sizep, stmt.rowsFetched);
    case ATTR_PARSE_ERROR_OFFSET: // the sample server never points into the text
        return put(value, sizep, ub2{0});
    case ATTR_PARAM_COUNT:
        // The column count needs a result table; without one the call raises ORA-24338.
        if (!stmt.result)
            raise(24338);
        return put(value, sizep, static_cast<ub4>(stmt.result->columns.size()));
    default:
        raise(24315);
    }
}

void getFromParam(const ParamHandle &param, void *value, ub4 *sizep, ub4 attr)
{
    const ColumnDescription &column = param.column();
    switch (attr) {
    case ATTR_NAME:
        return putText(value, sizep, column.name);
    case ATTR_DATA_TYPE:
        return put(value, sizep, column.dataType());
    case ATTR_DATA_SIZE:
        return put(value, sizep, column.dataSize);
    case ATTR_PRECISION:
        return put(value, sizep, column.precision);
    case ATTR_SCALE:
        return put(value, sizep, column.scale);
    case ATTR_IS_NULL:
        return put(value, sizep, static_cast<ub1>(column.nullable));
    case ATTR_CHAR_SIZE:
        // Character width is given only for text columns; other kinds report 0.
        return put(value, sizep, static_cast<ub2>(column.isText() ? column.characters() : 0));
    case ATTR_CHARSET_FORM:
        return put(value, sizep, static_cast<ub1>(column.isText() ? 1 : 0)); // SQLCS_IMPLICIT
    default:
        raise(24315);
    }
}

void getFromSvcCtx(const SvcCtxHandle &svc, void *value, ub4 *sizep, ub4 attr)
{
    switch (attr) {
    case ATTR_SERVER:
        return put(value, sizep, static_cast<void *>(svc.server));
    case ATTR_SESSION:
        return put(value, sizep, static_cast<void *>(svc.session));
    case ATTR_STMTCACHESIZE:
        return put(value, sizep, svc.statementCacheSize);
    case ATTR_CALL_TIMEOUT:
        return put(value, sizep, svc.callTimeoutMs);
    default:
        raise(24315);
    }
}

void getFromSession(const SessionHandle &session, void *value, ub4 *sizep, ub4 attr)
{
    switch (attr) {
    case ATTR_USERNAME:
        return putText(value, sizep, session.user);
    case ATTR_TRANSACTION_IN_PROGRESS: // the monitor only reads
        return put(value, sizep, int{0});
    default:
        raise(24315);
    }
}

void getFromServer(const ServerHandle &server, void *value, ub4 *sizep, ub4 attr)
{
    switch (attr) {
    case ATTR_CHARSET_ID:
        return put(value, sizep, CHARSET_AL32UTF8);
    case ATTR_SERVER_STATUS: {
        const Connection &connection = *server.connection;
        // Reported as normal only while the connection is attached and not marked dead.
        return put(value, sizep, connection.attached && !connection.dead ? SERVER_NORMAL : SERVER_NOT_CONNECTED);
    }
    default:
        raise(24315);
    }
}

void getAttribute(const Handle &handle, void *value, ub4 *sizep, ub4 attr)
{
    switch (handle.type) {
    case HTYPE_ENV: {
        const auto &env = static_cast<const EnvHandle &>(handle);
        // An environment answers only its two character-set attributes.
        if (attr != ATTR_CHARSET_ID && attr != ATTR_NCHARSET_ID)
            raise(24315);
        const ub2 charset = attr == ATTR_CHARSET_ID ? env.charset : env.ncharset;
        // 0 asks for NLS_LANG's character set, taken to be AL32UTF8.
        return put(value, sizep, charset == 0 ? CHARSET_AL32UTF8 : charset);
    }
    case HTYPE_ERROR:
        // Nothing the sample server reports can be retried as it stands.
        if (attr != ATTR_ERROR_IS_RECOVERABLE)
            raise(24315);
        return put(value, sizep, int{0});
    case HTYPE_SVCCTX:
        return getFromSvcCtx(static_cast<const SvcCtxHandle &>(handle), value, sizep, attr);
    case HTYPE_SESSION:
        return getFromSession(static_cast<const SessionHandle &>(handle), value, sizep, attr);
    case HTYPE_SERVER:
        return getFromServer(static_cast<const ServerHandle &>(handle), value, sizep, attr);
    case HTYPE_STMT:
        return getFromStmt(static_cast<const StmtHandle &>(handle), value, sizep, attr);
    case DTYPE_PARAM:
        return getFromParam(static_cast<const ParamHandle &>(handle), value, sizep, attr);
    default:
        raise(24315);
    }
}

} // namespace

sword OCIAttrSet(void *trgthndlp, ub4 trghndltyp, void *attributep, ub4 size, ub4 attrtype, Error *errhp)
{
    return runCall("OCIAttrSet", nullptr, [&](Call &call) {
        call.note("type=" + std::to_string(trghndltyp) + " attr=" + std::to_string(attrtype)
                  + " size=" + std::to_string(size));
        // Attribute calls never wait for the server, so they take handles even while another call
        // is busy on the connection.
        call.reachBusyConnections();
        // The error handle is optional here; without it a failure still returns OCI_ERROR but
        // leaves no record.
        if (errhp)
            call.useErrorHandle(errhp);
        // Because the error handle is taken first, the target must belong to its environment.
        Handle &handle = target(call, trgthndlp, trghndltyp);
        switch (handle.type) {
        case HTYPE_SVCCTX:
            setOnSvcCtx(call, static_cast<SvcCtxHandle &>(handle), attributep, size, attrtype);
            break;
        case HTYPE_SESSION:
            setOnSession(static_cast<SessionHandle &>(handle), attributep, size, attrtype);
            break;
        case HTYPE_STMT:
            setOnStmt(static_cast<StmtHandle &>(handle), attributep, size, attrtype);
            break;
        default:
            raise(24315);
        }
        return SUCCESS;
    });
}

sword OCIAttrGet(const void *trgthndlp, ub4 trghndltyp, void *attributep, ub4 *sizep, ub4 attrtype, Error *errhp)
{
    return runCall("OCIAttrGet", nullptr, [&](Call &call) {
        call.note("type=" + std::to_string(trghndltyp) + " attr=" + std::to_string(attrtype));
        call.reachBusyConnections();
        if (errhp)
            call.useErrorHandle(errhp);
        const Handle &handle = target(call, trgthndlp, trghndltyp);
        // The output buffer is checked only after the handle, so a bad handle is reported first.
        if (!attributep)
            raise(24328);
        getAttribute(handle, attributep, sizep, attrtype);
        return SUCCESS;
    });
}
