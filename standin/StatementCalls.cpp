// Preparing, executing, describing and defining statements, and releasing
// them with what hangs on them.
#include "Exports.h"

#include "Call.h"
#include "DefinePlacement.h"
#include "KnownStatements.h"
#include "RowFetcher.h"

#include <string>

using namespace oci;
using namespace standin;

namespace {

// Looks the handle up as a statement and raises 24337 unless it came from OCIStmtPrepare2. Execute
// and both defines go through it, so an allocated but unprepared statement fails the same way in
// each.
StmtHandle &preparedStatement(Call &call, void *stmtp)
{
    auto &stmt = call.handle<StmtHandle>(stmtp);
    if (!stmt.prepared)
        raise(24337);
    return stmt;
}

// The result as a server whose dictionary understates its text columns
// describes it: the values stay as they are, so a buffer sized from the
// describe is too small for them.
std::shared_ptr<const ResultTable> understated(const ResultTable &result, int characters)
{
    // Works on a copy, so the shared result other statements hold keeps its real sizes. Only text
    // columns change, and the cells stay as they are. For example, with 10 characters, the
    // VARCHAR2(40) column of forty two-byte characters is described as 10 bytes.
    auto narrowed = std::make_shared<ResultTable>(result);
    for (ColumnDescription &column : narrowed->columns) {
        if (column.isText()) {
            column.dataSize = static_cast<oci::ub2>(characters);
            column.charSize = 0;
        }
    }
    return narrowed;
}

// Starts the statement over: the server runs it again from its first row.
void runStatement(LibraryState &state, StmtHandle &stmt, const Login &login)
{
    // Every cursor field is cleared before the answer is sought. A re-execute then starts at row
    // 0, and a raise below leaves no result and no fetch fault from the earlier run.
    stmt.result.reset();
    stmt.nextRow = 0;
    stmt.finished = false;
    stmt.rowsReceived = 0;
    stmt.serverDone = false;
    stmt.rowsFetched = 0;
    stmt.failAfterRows.reset();

    // An execute fault only passes its code to the connection through failWith; the answer is
    // still sought afterwards.
    if (const StatementFault *fault = FaultSet::matching(state.faults.execute, stmt.text))
        stmt.connection->failWith(fault->code);
    // A non-zero code raises before stmt.result is set, so the statement stays without a result
    // and OCIParamGet on it raises 24338.
    StatementAnswer answer = answerStatement(stmt.text, login.privileged, state.answers, state.faults.sessions);
    if (answer.code != 0)
        raise(answer.code);
    stmt.result = std::move(answer.result);
    // A zero amount means no describe fault matched, and the result is then kept unnarrowed.
    if (const int characters = FaultSet::amountFor(state.faults.describeChars, stmt.text))
        stmt.result = understated(*stmt.result, characters);
    // The fetch fault is armed only after the new result is in place; the resets above keep a
    // fault from an earlier execute from carrying over.
    if (const StatementFault *fault = FaultSet::matching(state.faults.fetch, stmt.text)) {
        stmt.failAfterRows = fault->afterRows;
        stmt.failCode = fault->code;
    }
}

// The define of either width: checked against the column once it is known.
sword defineColumn(Call &call, Stmt *stmtp, Define **defnp, Error *errhp, ub4 position, const DefineTarget &target,
                   ub4 mode)
{
    // The error handle is taken first so that every raise below reports through it.
    call.useErrorHandle(errhp);
    StmtHandle &stmt = preparedStatement(call, stmtp);
    call.note("pos=" + std::to_string(position) + " dty=" + std::to_string(target.dty) + " size="
              + std::to_string(target.size) + (target.returnCodes ? " rcodes" : ""));
    if (!defnp)
        raiseInvalidHandle("nowhere to return the define");
    if (mode != DEFAULT)
        raise(24300);
    // A result exists only after an execute. Before one, any position from 1 up is accepted and
    // checked at fetch; position 0 always raises 1007.
    const bool executed = stmt.result != nullptr;
    if (position < 1 || (executed && position > stmt.result->columns.size()))
        raise(1007);
    if (const StatementFault *fault = FaultSet::matching(call.state().faults.define, stmt.text))
        raise(fault->code);

    // Before an execute the columns are unknown; the fetch checks then.
    if (executed)
        checkDefine(stmt.result->columns[position - 1], target);

    // The vector grows to the highest position defined, and skipped positions stay null. Defining
    // position 3 first gives three slots, the first two empty.
    if (stmt.defines.size() < position)
        stmt.defines.resize(position);
    DefineHandle *&define = stmt.defines[position - 1];
    // Defining a position again keeps its handle and replaces only the target, so the caller gets
    // the same define back.
    if (!define)
        define = &call.state().handles.add<DefineHandle>(stmt.env);
    define->target = target;
    *defnp = static_cast<Define *>(addressOf(*define));
    return SUCCESS;
}

} // namespace

sword OCIStmtPrepare2(SvcCtx *svchp, Stmt **stmtp, Error *errhp, const OraText *stmt, ub4 stmt_len,
                      const OraText *, ub4, ub4 language, ub4 mode)
{
    // The text is copied by its length and need not end in a NUL. Language and mode are checked
    // before the text, so a bad mode with empty text raises 24300, not 24373.
    return runCall("OCIStmtPrepare2", &StandinCounters::prepare, [&](Call &call) {
        call.useErrorHandle(errhp);
        auto &svc = call.handle<SvcCtxHandle>(svchp);
        if (!stmtp)
            raiseInvalidHandle("nowhere to return the statement");
        if (language != NTV_SYNTAX || mode != DEFAULT)
            raise(24300);
        if (!stmt || stmt_len == 0)
            raise(24373);
        LibraryState &state = call.state();
        state.lastStatement.assign(reinterpret_cast<const char *>(stmt), stmt_len);
        call.note("bytes=" + std::to_string(stmt_len));
        begunLogin(svc);
        svc.connection->requireAlive();

        // The prepared flag separates this handle from an allocated statement; release and
        // preparedStatement both test it.
        auto &prepared = state.handles.add<StmtHandle>(svc.env);
        prepared.prepared = true;
        prepared.text = state.lastStatement;
        // The connection taken here is replaced by the service context's on each execute.
        prepared.connection = svc.connection;
        *stmtp = static_cast<Stmt *>(addressOf(prepared));
        return SUCCESS;
    });
}

sword OCIStmtRelease(Stmt *stmtp, Error *errhp, const OraText *, ub4, ub4 mode)
{
    return runCall("OCIStmtRelease", &StandinCounters::release, [&](Call &call) {
        call.useErrorHandle(errhp);
        auto &stmt = call.handle<StmtHandle>(stmtp);
        if (!stmt.prepared)
            raiseInvalidHandle("an allocated statement is freed with OCIHandleFree");
        // Any mode bit other than STRLS_CACHE_DELETE raises 24300.
        if (mode & ~STRLS_CACHE_DELETE)
            raise(24300);
        call.note("mode=" + std::to_string(mode));
        call.state().removeStatement(stmt);
        return SUCCESS;
    });
}

sword OCIStmtExecute(SvcCtx *svchp, Stmt *stmtp, Error *errhp, ub4 iters, ub4, const Snapshot *, Snapshot *,
                     ub4 mode)
{
    // The order is: validate, take connection and timeout from this service context, simulate
    // server time, run, then receive rows.
    return runCall("OCIStmtExecute", &StandinCounters::execute, [&](Call &call) {
        call.useErrorHandle(errhp);
        auto &svc = call.handle<SvcCtxHandle>(svchp);
        StmtHandle &stmt = preparedStatement(call, stmtp);
        call.note("iters=" + std::to_string(iters));
        if (mode & ~COMMIT_ON_SUCCESS)
            raise(24300);
        const Login &login = begunLogin(svc);
        svc.connection->requireAlive();
        stmt.connection = svc.connection;
        stmt.callTimeoutMs = svc.callTimeoutMs;
        const int delay = FaultSet::amountFor(call.state().faults.executeDelays, stmt.text);
        // A non-zero cut means the delay outran the call timeout. The result is dropped first, so
        // a timed-out execute leaves nothing to describe or fetch.
        if (const int cut = call.serverWork(*stmt.connection, delay, stmt.callTimeoutMs)) {
            stmt.result.reset();
            raise(cut);
        }
        runStatement(call.state(), stmt, login);
        // The execute's own round trip brings the rows asked for and the prefetch.
        receiveRows(stmt, std::size_t{iters} + stmt.prefetchRows);
        // With iters 0 the execute only runs and describes, and the rows wait for a fetch.
        if (iters == 0)
            return SUCCESS;
        // A row count asks for a first fetch into defines made beforehand.
        if (!hasAllDefines(stmt))
            raise(24333);
        return fetchRows(call, stmt, iters);
    });
}

sword OCIParamGet(const void *hndlp, ub4 htype, Error *errhp, void **parmdpp, ub4 pos)
{
    // The counter is nullptr, so parameter reads count toward nothing.
    return runCall("OCIParamGet", nullptr, [&](Call &call) {
        call.useErrorHandle(errhp);
        call.note("pos=" + std::to_string(pos));
        // The handle type is checked before the lookup, so a non-statement handle fails without
        // being resolved.
        if (htype != HTYPE_STMT)
            raiseInvalidHandle("parameters are taken from a statement");
        auto &stmt = call.handle<StmtHandle>(hndlp);
        if (!parmdpp)
            raiseInvalidHandle("nowhere to return the parameter");
        if (!stmt.result)
            raise(24338);
        if (pos < 1 || pos > stmt.result->columns.size())
            raise(24334);
        // The parameter shares ownership of the current result and holds the zero-based column
        // index. A later execute that replaces stmt.result leaves this parameter describing the
        // old one.
        auto &param = call.state().handles.add<ParamHandle>(stmt.env, &stmt, stmt.result, pos - 1);
        stmt.params.push_back(&param);
        *parmdpp = addressOf(param);
        return SUCCESS;
    });
}

sword OCIDefineByPos(Stmt *stmtp, Define **defnp, Error *errhp, ub4 position, void *valuep, sb4 value_sz, ub2 dty,
                     void *indp, ub2 *rlenp, ub2 *rcodep, ub4 mode)
{
    return runCall("OCIDefineByPos", nullptr, [&](Call &call) {
        // The 16-bit length pointer fills the first length slot and the second stays null;
        // OCIDefineByPos2 does the reverse with its 32-bit pointer.
        const DefineTarget target{valuep, value_sz, dty, static_cast<sb2 *>(indp), rlenp, nullptr, rcodep};
        return defineColumn(call, stmtp, defnp, errhp, position, target, mode);
    });
}

sword OCIDefineByPos2(Stmt *stmtp, Define **defnp, Error *errhp, ub4 position, void *valuep, sb8 value_sz, ub2 dty,
                      void *indp, ub4 *rlenp, ub2 *rcodep, ub4 mode)
{
    return runCall("OCIDefineByPos2", nullptr, [&](Call &call) {
        const DefineTarget target{valuep, value_sz, dty, static_cast<sb2 *>(indp), nullptr, rlenp, rcodep};
        return defineColumn(call, stmtp, defnp, errhp, position, target, mode);
    });
}
