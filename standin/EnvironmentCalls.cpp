// Environments and the allocation and freeing of handles and descriptors.
// Freeing a parent frees what the client lets it take along (an
// environment's error handles and descriptors); freeing what is still in use
// on a live connection is misuse.
#include "Exports.h"

#include "Call.h"

#include <algorithm>
#include <string>

using namespace oci;
using namespace standin;

namespace {

constexpr ub4 OCI_EVENTS = 0x4;

bool supportedCharset(ub2 id)
{
    return id == 0 || id == CHARSET_AL32UTF8;
}

// Extra bytes that live as long as the handle, as the client offers them.
void giveUserMemory(Handle &handle, std::size_t bytes, void **usrmempp)
{
    if (bytes == 0)
        return;
    handle.userMemory = std::make_unique<std::byte[]>(bytes);
    *usrmempp = handle.userMemory.get();
}

Handle &allocate(HandleRegistry &handles, EnvHandle &env, ub4 type)
{
    switch (type) {
    case HTYPE_ERROR: return handles.add<ErrorHandle>(&env);
    case HTYPE_SVCCTX: return handles.add<SvcCtxHandle>(&env);
    case HTYPE_STMT: return handles.add<StmtHandle>(&env);
    case HTYPE_SERVER: return handles.add<ServerHandle>(&env);
    case HTYPE_SESSION: return handles.add<SessionHandle>(&env);
    default: raiseInvalidHandle("handle type the client does not allocate");
    }
}

// Why `handle` may not go yet, or null. Once the connection is lost nothing
// is in use any more: the client cleans up.
const char *stillInUse(const Handle &handle)
{
    if (handle.pins > 0)
        return "in use by a call on another thread";
    switch (handle.type) {
    case HTYPE_SESSION: {
        const Login &login = *static_cast<const SessionHandle &>(handle).login;
        return login.begun && !login.connection->dead ? "session still begun" : nullptr;
    }
    case HTYPE_SERVER: {
        const Connection &connection = *static_cast<const ServerHandle &>(handle).connection;
        return connection.attached && !connection.dead ? "server still attached" : nullptr;
    }
    case HTYPE_STMT: {
        // ODPI-C does not release a statement of a lost connection.
        const auto &stmt = static_cast<const StmtHandle &>(handle);
        return stmt.prepared && !(stmt.connection && stmt.connection->dead) ? "statement not released" : nullptr;
    }
    case ThreadKeyHandle::Type:
        return "thread key not destroyed";
    default:
        return nullptr;
    }
}

// Ends what a lost connection left open, as the client does when the
// handle goes: a leak warning, not misuse.
void cleanUpLost(LibraryState &state, Handle &handle)
{
    if (handle.type == HTYPE_SESSION) {
        Login &login = *static_cast<SessionHandle &>(handle).login;
        if (login.begun) {
            state.sessionEnded(login);
            ++state.counters.leakWarnings;
        }
    } else if (handle.type == HTYPE_SERVER) {
        Connection &connection = *static_cast<ServerHandle &>(handle).connection;
        if (connection.attached) {
            connection.attached = false;
            ++state.counters.leakWarnings;
        }
    }
}

// The service contexts that the session was set on keep only the fact that
// it is gone.
void forgetSession(LibraryState &state, const SessionHandle &session)
{
    for (Handle *handle : state.handles.childrenOf(*session.env)) {
        if (handle->type != HTYPE_SVCCTX)
            continue;
        auto &svc = static_cast<SvcCtxHandle &>(*handle);
        if (svc.session == &session) {
            svc.session = nullptr;
            svc.sessionFreed = true;
        }
    }
}

// An environment goes with its error handles and descriptors; other handles
// still allocated from it are cleaned up as leaks, and it stays when any of
// them is still in use.
void freeEnvironment(Call &call, EnvHandle &env)
{
    LibraryState &state = call.state();
    const std::vector<Handle *> children = state.handles.childrenOf(env);
    for (const Handle *child : children) {
        if (const char *why = stillInUse(*child)) {
            call.note(why);
            raise(1010);
        }
    }
    for (Handle *child : children) {
        cleanUpLost(state, *child);
        const bool takenAlong = child->type == HTYPE_ERROR || child->type == HTYPE_DEFINE
                                || child->type == DTYPE_PARAM || child->type == DTYPE_TIMESTAMP;
        if (!takenAlong)
            ++state.counters.leakWarnings;
    }
    state.removeEnvironment(env);
}

} // namespace

sword OCIEnvNlsCreate(Env **envp, ub4 mode, void *, void *(*)(void *, std::size_t),
                      void *(*)(void *, void *, std::size_t), void (*)(void *, void *), std::size_t xtramem_sz,
                      void **usrmempp, ub2 charset, ub2 ncharset)
{
    return runCall("OCIEnvNlsCreate", nullptr, [&](Call &call) {
        call.note("mode=" + std::to_string(mode) + " charset=" + std::to_string(charset)
                  + " ncharset=" + std::to_string(ncharset));
        if (!envp || (xtramem_sz > 0 && !usrmempp))
            raiseInvalidHandle("nowhere to return the environment");
        *envp = nullptr;
        if (mode & ~(THREADED | OBJECT | OCI_EVENTS))
            raise(24300);
        if (!supportedCharset(charset) || !supportedCharset(ncharset))
            raise(12705);
        EnvHandle &env = call.state().handles.add<EnvHandle>(mode, charset, ncharset);
        giveUserMemory(env, xtramem_sz, usrmempp);
        *envp = static_cast<Env *>(addressOf(env));
        return SUCCESS;
    });
}

sword OCINlsNumericInfoGet(void *envhp, Error *errhp, sb4 *val, ub2 item)
{
    return runCall("OCINlsNumericInfoGet", nullptr, [&](Call &call) {
        call.note("item=" + std::to_string(item));
        call.useErrorHandle(errhp);
        call.handle<EnvHandle>(envhp);
        if (!val)
            raise(24328);
        // Only AL32UTF8 is served, at most four bytes a character.
        if (item != NLS_CHARSET_MAXBYTESZ)
            raise(24300);
        *val = 4;
        return SUCCESS;
    });
}

sword OCIHandleAlloc(const void *parenth, void **hndlpp, ub4 type, std::size_t xtramem_sz, void **usrmempp)
{
    return runCall("OCIHandleAlloc", nullptr, [&](Call &call) {
        call.note("type=" + std::to_string(type));
        EnvHandle &env = call.handle<EnvHandle>(parenth);
        if (!hndlpp || (xtramem_sz > 0 && !usrmempp))
            raiseInvalidHandle("nowhere to return the handle");
        Handle &handle = allocate(call.state().handles, env, type);
        giveUserMemory(handle, xtramem_sz, usrmempp);
        *hndlpp = addressOf(handle);
        return SUCCESS;
    });
}

sword OCIHandleFree(void *hndlp, ub4 type)
{
    return runCall("OCIHandleFree", nullptr, [&](Call &call) {
        call.note("type=" + std::to_string(type));
        if (type == DTYPE_PARAM || type == HTYPE_DEFINE)
            raiseInvalidHandle("descriptors and defines are not freed as handles");
        Handle &handle = call.handleOfType(hndlp, type);
        LibraryState &state = call.state();
        if (type == HTYPE_ENV) {
            freeEnvironment(call, static_cast<EnvHandle &>(handle));
            return SUCCESS;
        }
        if (handle.pins > 0)
            raiseInvalidHandle("in use by a call on another thread");
        if (type == HTYPE_STMT) {
            auto &stmt = static_cast<StmtHandle &>(handle);
            if (stmt.prepared)
                raiseInvalidHandle("a prepared statement is released with OCIStmtRelease");
            state.removeStatement(stmt);
            return SUCCESS;
        }
        // The client ends a begun session or detaches a server for the
        // caller, but a strict client counts it while the link is alive.
        if (const char *why = stillInUse(handle))
            call.countMisuse(why);
        cleanUpLost(state, handle);
        if (type == HTYPE_SESSION)
            forgetSession(state, static_cast<SessionHandle &>(handle));
        state.handles.remove(handle);
        return SUCCESS;
    });
}

sword OCIDescriptorFree(void *descp, ub4 type)
{
    return runCall("OCIDescriptorFree", nullptr, [&](Call &call) {
        call.note("type=" + std::to_string(type));
        auto &param = call.handle<ParamHandle>(descp);
        if (type != DTYPE_PARAM)
            raiseInvalidHandle("descriptor of another type");
        std::erase(param.stmt->params, &param);
        call.state().handles.remove(param);
        return SUCCESS;
    });
}

sword OCIArrayDescriptorAlloc(const void *parenth, void **descpp, ub4 type, ub4 array_size, std::size_t xtramem_sz,
                              void **)
{
    return runCall("OCIArrayDescriptorAlloc", nullptr, [&](Call &call) {
        call.note("type=" + std::to_string(type) + " count=" + std::to_string(array_size));
        EnvHandle &env = call.handle<EnvHandle>(parenth);
        if (!descpp)
            raiseInvalidHandle("nowhere to return the descriptors");
        if (type != DTYPE_TIMESTAMP || array_size == 0 || xtramem_sz != 0)
            raiseInvalidHandle("descriptor array the client does not allocate");
        LibraryState &state = call.state();
        DescriptorArray array{&env, type, {}};
        for (ub4 i = 0; i < array_size; ++i)
            array.elements.push_back(addressOf(state.handles.add<TimestampHandle>(&env)));
        std::copy(array.elements.begin(), array.elements.end(), descpp);
        state.descriptorArrays.emplace(array.elements.front(), std::move(array));
        return SUCCESS;
    });
}

sword OCIArrayDescriptorFree(void **descp, ub4 type)
{
    return runCall("OCIArrayDescriptorFree", nullptr, [&](Call &call) {
        call.note("type=" + std::to_string(type));
        if (!descp)
            raiseInvalidHandle("null descriptor array");
        LibraryState &state = call.state();
        const auto found = state.descriptorArrays.find(descp[0]);
        if (found == state.descriptorArrays.end())
            raiseInvalidHandle("not a live descriptor array");
        if (found->second.type != type)
            raiseInvalidHandle("descriptor array of another type");
        for (void *element : found->second.elements) {
            if (call.handle<TimestampHandle>(element).pins > 0)
                raiseInvalidHandle("in use by a call on another thread");
        }
        for (void *element : found->second.elements)
            state.handles.remove(*state.handles.find(element));
        state.descriptorArrays.erase(found);
        return SUCCESS;
    });
}
