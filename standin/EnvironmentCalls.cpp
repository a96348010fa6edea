// Environments and the allocation and freeing of handles and descriptors.
#include "Exports.h"

#include "Call.h"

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

// The client frees a begun session or an attached server for the caller,
// which we count as a leak warning rather than misuse.
void cleanUpFor(LibraryState &state, Handle &handle)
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

} // namespace

sword OCIEnvNlsCreate(Env **envp, ub4 mode, void *, void *(*)(void *, std::size_t),
                      void *(*)(void *, void *, std::size_t), void (*)(void *, void *), std::size_t xtramem_sz,
                      void **usrmempp, ub2 charset, ub2 ncharset)
{
    return runCall("OCIEnvNlsCreate", nullptr, [&](Call &call) {
        call.note("charset=" + std::to_string(charset) + " ncharset=" + std::to_string(ncharset));
        if (!envp || (xtramem_sz > 0 && !usrmempp))
            raiseInvalidHandle("nowhere to return the environment");
        *envp = nullptr;
        if (mode & ~(THREADED | OBJECT | OCI_EVENTS))
            raise(24300);
        if (!supportedCharset(charset) || !supportedCharset(ncharset))
            raise(12705);
        EnvHandle &env = call.state().handles.add<EnvHandle>(charset, ncharset);
        giveUserMemory(env, xtramem_sz, usrmempp);
        *envp = static_cast<Env *>(addressOf(env));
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
        ++env.children;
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
        if (type == HTYPE_STMT && static_cast<StmtHandle &>(handle).prepared)
            raiseInvalidHandle("a prepared statement is released with OCIStmtRelease");
        if (type == HTYPE_ENV && static_cast<EnvHandle &>(handle).children > 0)
            raise(1010);
        cleanUpFor(call.state(), handle);
        if (type != HTYPE_ENV)
            --handle.env->children;
        call.state().handles.remove(handle);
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
