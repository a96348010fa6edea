// Nothing here builds a connect string: the identifier, user and password go
// to the client as separate byte runs, so no character in one can change
// another.
#include "DpiConnection.h"

#include "ClientLibrary.h"
#include "DbLogging.h"
#include "DpiError.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <cstring>
#include <utility>
#include <dpi.h>

namespace {

// Our UTF-8 copy of the password is gone once the client has it.
struct WipedBytes
{
    QByteArray bytes;
    ~WipedBytes() { std::memset(bytes.data(), 0, std::size_t(bytes.size())); }
};

} // namespace

DpiConnection::DpiConnection(dpiContext *context, const QString &user, const QString &password,
                             const QString &database)
    : m_context(context)
{
    QElapsedTimer timer;
    timer.start();
    dpiCommonCreateParams common{};
    checkDpi(context, dpiContext_initCommonCreateParams(context, &common));
    common.createMode = DPI_MODE_CREATE_THREADED;
    common.encoding = "UTF-8";
    common.nencoding = "UTF-8";

    const QByteArray userBytes = user.toUtf8();
    const WipedBytes passwordBytes{password.toUtf8()};
    const QByteArray identifier = database.toUtf8();
    checkDpi(context, dpiConn_create(context, userBytes.constData(), uint32_t(userBytes.size()),
                                     passwordBytes.bytes.constData(), uint32_t(passwordBytes.bytes.size()),
                                     identifier.constData(), uint32_t(identifier.size()), &common, nullptr,
                                     &m_conn));
    // A warning is readable only until the next ODPI-C call.
    dpiErrorInfo warning{};
    dpiContext_getError(context, &warning);
    if (warning.isWarning) {
        m_logonWarning = QString::fromUtf8(warning.message, qsizetype(warning.messageLength)).trimmed();
        qCWarning(dbSql).noquote() << "logon warning:" << m_logonWarning;
    }
    qCInfo(dbSql).noquote() << "logged on as" << user << "at" << identifier << "in" << timer.elapsed() << "ms";
}

DpiConnection::~DpiConnection()
{
    release();
}

// ODPI-C's release closes what is still open without stopping at a failing
// step. Closing again after a failed close would instead start over at steps
// that already succeeded.
void DpiConnection::release() noexcept
{
    if (m_conn)
        dpiConn_release(std::exchange(m_conn, nullptr));
}

void DpiConnection::close()
{
    try {
        checkDpi(m_context, dpiConn_close(m_conn, DPI_MODE_CONN_CLOSE_DEFAULT, nullptr, 0));
    } catch (const Failure &failure) {
        qCWarning(dbSql) << "close failed:" << failure.what();
        release();
        throw;
    }
    qCInfo(dbSql) << "session closed";
}

void DpiConnection::breakExecution() noexcept
{
    if (m_conn && dpiConn_breakExecution(m_conn) != DPI_SUCCESS) {
        dpiErrorInfo error{};
        dpiContext_getError(m_context, &error);
        qCWarning(dbSql) << "break failed:" << failureFrom(error).what();
    }
}

void DpiConnection::setCallTimeout(unsigned milliseconds)
{
    checkDpi(m_context, dpiConn_setCallTimeout(m_conn, milliseconds));
}

std::shared_ptr<DpiConnection> logOn(const LogonSettings &settings)
{
    auto session =
        std::make_shared<DpiConnection>(ClientLibrary::context(), settings.user, settings.password, settings.database);
    if (settings.callTimeout > 0)
        session->setCallTimeout(settings.callTimeout);
    return session;
}
