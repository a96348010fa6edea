// Session set-up follows the client's standalone sequence: attach, service
// context, session attributes, begin. Nothing here builds a connect string:
// the identifier, user and password go to the client as separate byte runs.
#include "OciSession.h"

#include "DbLogging.h"
#include "OciStatus.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QScopeGuard>

namespace {

// Views the bytes without copying; valid only while `text` lives.
const oci::OraText *bytes(const QByteArray &text)
{
    return reinterpret_cast<const oci::OraText *>(text.constData());
}

} // namespace

OciSession::OciSession(const OciLibrary &oci, const QString &user, const QString &password,
                       const QString &database)
    : m_oci(oci)
{
    QElapsedTimer timer;
    timer.start();
    // The environment comes first: every other handle is allocated from it.
    createEnvironment();
    // The error handle is allocated before any call that goes through check(), which reads
    // diagnostics from it.
    m_error = allocate<oci::Error, oci::HTYPE_ERROR>();
    m_server = allocate<oci::Server, oci::HTYPE_SERVER>();

    const QByteArray identifier = database.toUtf8();
    check(m_oci.OCIServerAttach(m_server.get(), error(), bytes(identifier), oci::sb4(identifier.size()),
                                oci::DEFAULT));
    // Until the session has begun, a failure must not leave the server attached.
    auto detachOnFailure = qScopeGuard([this] { m_oci.OCIServerDetach(m_server.get(), error(), oci::DEFAULT); });

    // The service context gets the server handle as a value, hence size 0.
    m_serviceContext = allocate<oci::SvcCtx, oci::HTYPE_SVCCTX>();
    setAttribute(m_serviceContext.get(), oci::HTYPE_SVCCTX, m_server.get(), 0, oci::ATTR_SERVER);
    m_session = allocate<oci::Session, oci::HTYPE_SESSION>();
    // Non-const copies, because setAttribute takes a modifiable pointer.
    QByteArray userBytes = user.toUtf8();
    QByteArray passwordBytes = password.toUtf8();
    setAttribute(m_session.get(), oci::HTYPE_SESSION, userBytes.data(), oci::ub4(userBytes.size()),
                 oci::ATTR_USERNAME);
    setAttribute(m_session.get(), oci::HTYPE_SESSION, passwordBytes.data(), oci::ub4(passwordBytes.size()),
                 oci::ATTR_PASSWORD);
    // The session handle must be in the service context before OCISessionBegin uses it.
    setAttribute(m_serviceContext.get(), oci::HTYPE_SVCCTX, m_session.get(), 0, oci::ATTR_SESSION);
    // A logon returning SUCCESS_WITH_INFO, such as an expiring password, passes check() with its
    // warning logged, so the session is kept.
    check(m_oci.OCISessionBegin(serviceContext(), error(), m_session.get(), oci::CRED_RDBMS, oci::DEFAULT));
    // Dismissed only after the session has begun; on a throw the guard, destroyed before the
    // members, detaches while the handles still exist.
    detachOnFailure.dismiss();
    qCInfo(dbSql).noquote() << "logged on as" << user << "at" << identifier << "in" << timer.elapsed() << "ms";
}

void OciSession::close()
{
    // Each step advances m_stage only after check() succeeds, so a throw leaves it at the failed
    // step: if rollback succeeds and session end fails, a second call skips the rollback.
    if (m_stage == Stage::LoggedOn) {
        check(m_oci.OCITransRollback(serviceContext(), error(), oci::DEFAULT));
        m_stage = Stage::RolledBack;
    }
    if (m_stage == Stage::RolledBack) {
        check(m_oci.OCISessionEnd(serviceContext(), error(), m_session.get(), oci::DEFAULT));
        m_stage = Stage::Ended;
    }
    if (m_stage == Stage::Ended) {
        check(m_oci.OCIServerDetach(m_server.get(), error(), oci::DEFAULT));
        m_stage = Stage::Detached;
    }
    qCInfo(dbSql) << "session closed";
}

void OciSession::check(oci::sword status) const
{
    checkStatus(m_oci, status, error());
}

void OciSession::setAttribute(void *handle, oci::ub4 handleType, void *value, oci::ub4 size,
                              oci::ub4 attribute) const
{
    check(m_oci.OCIAttrSet(handle, handleType, value, size, attribute, error()));
}

template <typename T, oci::ub4 Type>
OciHandle<T, Type> OciSession::allocate() const
{
    void *handle = nullptr;
    // Diagnostics come from the environment, since the error handle may not exist yet: it is
    // allocated through this same function.
    checkStatus(m_oci, m_oci.OCIHandleAlloc(m_env.get(), &handle, Type, 0, nullptr), m_env.get(), oci::HTYPE_ENV);
    return {m_oci, static_cast<T *>(handle)};
}

// The environment is owned even when creation fails, so its diagnostics can be
// read and it is still freed.
void OciSession::createEnvironment()
{
    oci::Env *env = nullptr;
    // AL32UTF8 for both character sets makes every text sent and read here UTF-8, matching the
    // toUtf8 and fromUtf8 conversions.
    const oci::sword status = m_oci.OCIEnvNlsCreate(&env, oci::DEFAULT, nullptr, nullptr, nullptr, nullptr, 0,
                                                    nullptr, oci::CHARSET_AL32UTF8, oci::CHARSET_AL32UTF8);
    m_env = {m_oci, env};
    checkStatus(m_oci, status, env, oci::HTYPE_ENV);
}
