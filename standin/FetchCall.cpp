// OCIStmtFetch2 alone in its file: the broken build of the library leaves it
// out to stand for a client that lacks an entry point.
#include "Exports.h"

#include "Call.h"
#include "RowFetcher.h"

#include <string>

using namespace oci;
using namespace standin;

sword OCIStmtFetch2(Stmt *stmtp, Error *errhp, ub4 nrows, ub2 orientation, sb4, ub4 mode)
{
    return runCall("OCIStmtFetch2", &StandinCounters::fetch, [&](Call &call) {
        call.useErrorHandle(errhp);
        auto &stmt = call.handle<StmtHandle>(stmtp);
        call.note("nrows=" + std::to_string(nrows));
        // OCI_DEFAULT reads as OCI_FETCH_NEXT; the cursor does not scroll.
        if ((orientation != FETCH_NEXT && orientation != DEFAULT) || mode != DEFAULT)
            raise(24300);
        const sword status = fetchRows(call, stmt, nrows);
        call.note("rows=" + std::to_string(stmt.rowsFetched));
        return status;
    });
}
