// Nothing here builds a connect string: the identifier, user and password go
// to the client as separate byte runs, so no character in one can change
// another.
#include "DpiConnection.h"

#include "ClientLibrary.h"
#include "DbLogging.h"
#include "DpiError.h"
#include "DpiQuery.h"
#include "OdpiFunctions.h"
#include "WipedBytes.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <mutex>
#include <utility>
#include <vector>

namespace {

// Connections whose detach failed, held for the life of the process so that
// nothing releases them; never destroyed, so that leak checkers still find
// them reachable at exit.
class HalfClosedConnections
{
public:
    // Returns how many are kept, this one included.
    int keep(dpiConn *conn)
    {
        const std::lock_guard lock(m_mutex);
        m_kept.push_back(conn);
        return int(m_kept.size());
    }

    int count()
    {
        const std::lock_guard lock(m_mutex);
        return int(m_kept.size());
    }

private:
    std::mutex m_mutex;
    std::vector<dpiConn *> m_kept;
};

HalfClosedConnections &halfClosed()
{
    static auto *const connections = new HalfClosedConnections;
    return *connections;
}

} // namespace

DpiConnection::DpiConnection(dpiContext *context, const QString &user, const QString &password,
                             const QString &database)
    : m_context(context)
{
    QElapsedTimer timer;
    timer.start();
    dpiCommonCreateParams common{};
    checkDpi(context, odpi().dpiContext_initCommonCreateParams(context, &common));
    common.createMode = DPI_MODE_CREATE_THREADED;
    common.encoding = "UTF-8";
    common.nencoding = "UTF-8";

    const QByteArray userBytes = user.toUtf8();
    const WipedBytes passwordBytes{password.toUtf8()};
    const QByteArray identifier = database.toUtf8();
    checkDpi(context, odpi().dpiConn_create(context, userBytes.constData(), uint32_t(userBytes.size()),
                                     passwordBytes.bytes.constData(), uint32_t(passwordBytes.bytes.size()),
                                     identifier.constData(), uint32_t(identifier.size()), &common, nullptr,
                                     &m_conn));
    // A warning is readable only until the next ODPI-C call.
    dpiErrorInfo warning{};
    odpi().dpiContext_getError(context, &warning);
    if (warning.isWarning) {
        m_logonWarning = QString::fromUtf8(warning.message, qsizetype(warning.messageLength)).trimmed();
        qCWarning(dbSql).noquote() << "logon warning:" << m_logonWarning;
    }
    qCInfo(dbSql).noquote() << "logged on as" << user << "at" << identifier << "in" << timer.elapsed() << "ms";
}

DpiConnection::~DpiConnection()
{
    if (m_conn)
        closeOnce();
}

// A failed dpiConn_close leaves the connection's service context set, so
// dpiConn_release runs the whole close again from the rollback on. That is
// harmless while the session handle lives (a failed rollback or session
// end) and a use of freed memory once the session end has freed it.
std::optional<Failure> DpiConnection::closeOnce() noexcept
{
    dpiConn *const conn = std::exchange(m_conn, nullptr);
    if (!conn)
        return std::nullopt;
    if (odpi().dpiConn_close(conn, DPI_MODE_CONN_CLOSE_DEFAULT, nullptr, 0) == DPI_SUCCESS) {
        odpi().dpiConn_release(conn);
        qCInfo(dbSql) << "session closed";
        return std::nullopt;
    }
    dpiErrorInfo error{};
    odpi().dpiContext_getError(m_context, &error);
    Failure failure = failureFrom(error);
    if (failedDetaching(error)) {
        const int kept = halfClosed().keep(conn);
        qCWarning(dbSql) << "detach failed after the session ended; connection kept unreleased," << kept
                         << "in this process:" << failure.what();
    } else {
        qCWarning(dbSql) << "close failed:" << failure.what();
        odpi().dpiConn_release(conn);
    }
    return failure;
}

QueryResult DpiConnection::run(const QByteArray &statement, const std::function<bool()> &cancelled)
{
    return runQuery(context(), handle(), statement, cancelled);
}

void DpiConnection::close()
{
    if (std::optional<Failure> failure = closeOnce())
        throw *std::move(failure);
}

int DpiConnection::halfClosedKept()
{
    return halfClosed().count();
}

void DpiConnection::breakExecution() noexcept
{
    if (m_conn && odpi().dpiConn_breakExecution(m_conn) != DPI_SUCCESS) {
        dpiErrorInfo error{};
        odpi().dpiContext_getError(m_context, &error);
        qCWarning(dbSql) << "break failed:" << failureFrom(error).what();
    }
}

void DpiConnection::setCallTimeout(unsigned milliseconds)
{
    checkDpi(m_context, odpi().dpiConn_setCallTimeout(m_conn, milliseconds));
}

std::shared_ptr<DpiConnection> logOn(const LogonSettings &settings)
{
    auto session =
        std::make_shared<DpiConnection>(ClientLibrary::context(), settings.user, settings.password, settings.database);
    if (settings.callTimeout > 0)
        session->setCallTimeout(settings.callTimeout);
    return session;
}
