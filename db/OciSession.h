// One logged-on Oracle session with the handles it needs: environment (in
// AL32UTF8 for both character sets), error, server, service context and
// session. GUI thread only; owned by TZConnection.
#pragma once

#include "OciHandle.h"
#include "OciLibrary.h"

#include <QString>

class OciSession
{
public:
    // Attaches to `database` (the connect identifier, unchanged; "" is the
    // client's default database) and logs `user` on. A logon that succeeds
    // with a warning (ORA-28002) is kept. Throws Failure on any failure, after
    // detaching and freeing whatever it had set up.
    OciSession(const OciLibrary &oci, const QString &user, const QString &password, const QString &database);
    // Frees every handle without asking the server anything; for a session
    // that close() ended, or one that cannot be ended any more.
    ~OciSession() = default;

    OciSession(const OciSession &) = delete;
    OciSession &operator=(const OciSession &) = delete;

    // Rolls back, ends the session and detaches from the server. Throws the
    // first step's failure; calling it again resumes at the step that failed,
    // so a step that succeeded is never repeated.
    void close();

    const OciLibrary &oci() const { return m_oci; }
    oci::Error *error() const { return m_error.get(); }
    oci::SvcCtx *serviceContext() const { return m_serviceContext.get(); }

    // checkStatus() with this session's error handle.
    void check(oci::sword status) const;

    template <typename T>
    T attribute(const void *handle, oci::ub4 handleType, oci::ub4 attribute) const
    {
        T value{};
        check(m_oci.OCIAttrGet(handle, handleType, &value, nullptr, attribute, error()));
        return value;
    }
    // `size` is the byte length for texts and 0 for handles passed as the value.
    void setAttribute(void *handle, oci::ub4 handleType, void *value, oci::ub4 size, oci::ub4 attribute) const;

private:
    enum class Stage { LoggedOn, RolledBack, Ended, Detached };

    template <typename T, oci::ub4 Type>
    OciHandle<T, Type> allocate() const;
    void createEnvironment();

    const OciLibrary &m_oci;
    // Declared in allocation order, so they are freed children first.
    OciHandle<oci::Env, oci::HTYPE_ENV> m_env;
    OciHandle<oci::Error, oci::HTYPE_ERROR> m_error;
    OciHandle<oci::Server, oci::HTYPE_SERVER> m_server;
    OciHandle<oci::SvcCtx, oci::HTYPE_SVCCTX> m_serviceContext;
    OciHandle<oci::Session, oci::HTYPE_SESSION> m_session;
    Stage m_stage = Stage::LoggedOn;
};
