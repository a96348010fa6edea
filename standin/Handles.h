// The client's handles as the stand-in keeps them. Every handle records its
// type and its environment; the registry owns them all, so a freed or foreign
// pointer is recognised before it is ever dereferenced.
#pragma once

#include "OciApi.h"
#include "ResultTable.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <pthread.h>
#include <string>
#include <utility>
#include <vector>

namespace standin {

struct EnvHandle;
struct Connection;

struct Handle {
    Handle(oci::ub4 type, EnvHandle *env) : type(type), env(env) {}
    Handle(const Handle &) = delete;
    Handle &operator=(const Handle &) = delete;
    virtual ~Handle() = default;

    const oci::ub4 type;
    EnvHandle *const env; // the environment itself for an environment
    std::unique_ptr<std::byte[]> userMemory; // the extra bytes asked for at allocation
    // Calls that wait with this handle in hand, the lock let go: until they
    // resume, the handle must not be freed.
    int pins = 0;

    // The server link the handle works on, null when it has none (yet).
    virtual Connection *link() const { return nullptr; }
};

// The address the caller holds for a handle: that of the most derived object.
inline void *addressOf(Handle &handle)
{
    return dynamic_cast<void *>(&handle);
}

struct EnvHandle : Handle {
    static constexpr oci::ub4 Type = oci::HTYPE_ENV;
    EnvHandle(oci::ub4 mode, oci::ub2 charset, oci::ub2 ncharset)
        : Handle(Type, this), mode(mode), charset(charset), ncharset(ncharset) {}

    // Only a threaded environment lets a second thread call on a connection
    // that is busy; the client then makes it wait its turn.
    bool threaded() const { return (mode & oci::THREADED) != 0; }

    oci::ub4 mode;
    oci::ub2 charset;
    oci::ub2 ncharset;
};

struct PendingError {
    int code;
    std::string text; // "ORA-NNNNN: message"
};

struct ErrorHandle : Handle {
    static constexpr oci::ub4 Type = oci::HTYPE_ERROR;
    explicit ErrorHandle(EnvHandle *env) : Handle(Type, env) {}

    std::optional<PendingError> pending;
};

// The link to the server, shared by the server handle, the service contexts
// and the statements that use it, so that it outlives any one of them.
struct Connection {
    bool attached = false;
    bool dead = false; // lost: every later call on it fails with ORA-03114
    long sessions = 0; // sessions begun over it
    bool busy = false; // a call on it waits for the server, the lock let go
    bool breakRequested = false; // OCIBreak came while busy: the waiting call ends with ORA-01013

    // Throws ORA-03114 unless attached and alive.
    void requireAlive() const;
    // Throws `code`; ORA-03113 and ORA-03114 leave the connection dead.
    [[noreturn]] void failWith(int code);
};

struct Login {
    bool begun = false;
    bool refused = false; // the last begin failed: ending it is pointless, not misuse
    bool privileged = false; // may read DBA_ and V$ views
    std::shared_ptr<Connection> connection;
};

struct ServerHandle : Handle {
    static constexpr oci::ub4 Type = oci::HTYPE_SERVER;
    explicit ServerHandle(EnvHandle *env) : Handle(Type, env) {}

    std::shared_ptr<Connection> connection = std::make_shared<Connection>();

    Connection *link() const override { return connection.get(); }
};

struct SessionHandle : Handle {
    static constexpr oci::ub4 Type = oci::HTYPE_SESSION;
    explicit SessionHandle(EnvHandle *env) : Handle(Type, env) {}
    ~SessionHandle() override;

    std::string user;
    std::string password; // only until the logon compares it
    std::string driverName;
    std::shared_ptr<Login> login = std::make_shared<Login>();

    void forgetPassword();
    Connection *link() const override { return login->connection.get(); }
};

struct SvcCtxHandle : Handle {
    static constexpr oci::ub4 Type = oci::HTYPE_SVCCTX;
    explicit SvcCtxHandle(EnvHandle *env) : Handle(Type, env) {}

    ServerHandle *server = nullptr; // as set, returned by OCIAttrGet only
    std::shared_ptr<Connection> connection;
    SessionHandle *session = nullptr;
    bool sessionFreed = false; // the session handle set on it was freed since
    std::shared_ptr<Login> login;
    oci::ub4 statementCacheSize = 0;
    oci::ub4 callTimeoutMs = 0;

    Connection *link() const override { return connection.get(); }
};

// The session begun on the service context; raises ORA-01012 when there is none.
Login &begunLogin(const SvcCtxHandle &svc);

struct StmtHandle;

// A select-list column. What it describes belongs to the executed result,
// not to the descriptor: the name the caller reads stays valid after the
// descriptor is freed, as long as the statement lives.
struct ParamHandle : Handle {
    static constexpr oci::ub4 Type = oci::DTYPE_PARAM;
    ParamHandle(EnvHandle *env, StmtHandle *stmt, std::shared_ptr<const ResultTable> result, std::size_t index)
        : Handle(Type, env), stmt(stmt), result(std::move(result)), index(index) {}

    StmtHandle *stmt;
    std::shared_ptr<const ResultTable> result;
    std::size_t index;

    const ColumnDescription &column() const { return result->columns[index]; }

    Connection *link() const override;
};

// A TIMESTAMP value as the client hands it over: a descriptor the caller
// allocates and reads with OCIDateTimeGetDate/GetTime.
struct TimestampHandle : Handle {
    static constexpr oci::ub4 Type = oci::DTYPE_TIMESTAMP;
    explicit TimestampHandle(EnvHandle *env) : Handle(Type, env) {}

    DateTime value;
};

// A key whose value each thread sets for itself, kept in a key of the
// system's threads so that the destructor runs when a thread with a value ends.
struct ThreadKeyHandle : Handle {
    // Not a handle type of the client: thread keys are freed by their own call.
    static constexpr oci::ub4 Type = 0x7fff0001;
    ThreadKeyHandle(EnvHandle *env, pthread_key_t key) : Handle(Type, env), key(key) {}
    ~ThreadKeyHandle() override { pthread_key_delete(key); }

    const pthread_key_t key;
};

// Where one select-list column lands: row i at value + i * size, with
// indicator, length and return code arrays that may each be null. Lengths
// are ub2 from OCIDefineByPos and ub4 from OCIDefineByPos2 (`wideLengths`).
struct DefineTarget {
    void *value = nullptr;
    oci::sb8 size = 0;
    oci::ub2 dty = 0;
    oci::sb2 *indicators = nullptr;
    oci::ub2 *lengths = nullptr;
    oci::ub4 *wideLengths = nullptr;
    oci::ub2 *returnCodes = nullptr;
};

struct DefineHandle : Handle {
    static constexpr oci::ub4 Type = oci::HTYPE_DEFINE;
    explicit DefineHandle(EnvHandle *env) : Handle(Type, env) {}

    DefineTarget target;
};

struct StmtHandle : Handle {
    static constexpr oci::ub4 Type = oci::HTYPE_STMT;
    explicit StmtHandle(EnvHandle *env) : Handle(Type, env) {}

    bool prepared = false; // by OCIStmtPrepare2, so released with OCIStmtRelease
    std::string text;
    std::shared_ptr<Connection> connection;

    std::shared_ptr<const ResultTable> result; // set by a successful execute
    std::size_t nextRow = 0;
    bool finished = false; // OCI_NO_DATA given, or the cursor cancelled
    std::size_t rowsReceived = 0; // rows the server has sent: with the execute and in fetch round trips
    bool serverDone = false;      // the server has told the client that no row is left
    std::optional<std::size_t> failAfterRows; // an injected fetch failure
    int failCode = 0;

    std::vector<DefineHandle *> defines; // by position - 1, owned by the registry
    std::vector<ParamHandle *> params;   // live descriptors from OCIParamGet
    oci::ub4 prefetchRows = 1;
    oci::ub4 rowsFetched = 0;
    oci::ub4 callTimeoutMs = 0; // the service context's when it last ran, for its fetches too

    Connection *link() const override { return connection.get(); }
};

} // namespace standin
