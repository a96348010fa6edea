// The password is handed to the connection as a QString over the kept bytes
// (QString::fromRawData): the logon reads them in place, so no unwiped copy
// of it is made on the way, and the reconnect's report holds the bytes until
// that logon is over.
#include "AutoRefresh.h"

#include "Failure.h"

#include <QDateTime>
#include <algorithm>

namespace {

// Logons that fail the same way however often they are tried; each try
// counts towards locking the account.
bool refusedLogon(const Failure &failure)
{
    switch (failure.oracleCode()) {
    case 1005:  // null password
    case 1017:  // invalid username/password
    case 1045:  // lacks CREATE SESSION
    case 28000: // account locked
    case 28001: // password expired
        return true;
    default:
        return false;
    }
}

} // namespace

AutoRefresh::AutoRefresh(DatabaseMonitor &monitor, ConnectionPanel &panel) : m_monitor(monitor), m_panel(panel)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &AutoRefresh::runDue);
    connect(&m_monitor, &DatabaseMonitor::activityChanged, this, &AutoRefresh::showActivity);
}

AutoRefresh::~AutoRefresh() = default;

std::chrono::seconds AutoRefresh::reconnectWait(int seconds, int failedAttempts)
{
    std::chrono::seconds wait{std::max(seconds, 1)};
    for (int attempt = 0; attempt < failedAttempts && wait < longestWait; ++attempt)
        wait *= 2;
    return std::min(wait, longestWait);
}

void AutoRefresh::setInterval(int seconds)
{
    m_seconds = std::max(seconds, 0);
    if (m_seconds == 0) {
        forgetPassword();
        m_lost = false;
    }
    schedule();
}

void AutoRefresh::keepPassword(const QString &password)
{
    if (m_seconds == 0)
        return;
    m_password = std::make_shared<const WipedBytes>(
        QByteArray(reinterpret_cast<const char *>(password.constData()), password.size() * qsizetype(sizeof(QChar))));
}

void AutoRefresh::forgetPassword()
{
    m_password.reset();
}

void AutoRefresh::showActivity(DatabaseMonitor::Activity activity)
{
    // A disconnect breaks off a refresh of ours without reporting it.
    if (activity == DatabaseMonitor::Activity::Disconnecting) {
        forgetPassword();
        m_lost = false;
        m_waitingForReport = false;
    }
    schedule();
}

void AutoRefresh::schedule()
{
    m_timer.stop();
    // A round trip of ours is scheduled from its report, which comes just
    // after the monitor goes idle.
    if (m_seconds == 0 || m_monitor.isBusy() || m_waitingForReport)
        return;
    if (m_monitor.conexionBD().isConnected()) {
        m_lost = false;
        m_failedReconnects = 0;
        m_timer.start(std::chrono::seconds(m_seconds));
    } else if (!m_lost) {
        // Closed, or a connect from the panel ended without a session.
        forgetPassword();
    } else if (m_password) {
        m_timer.start(reconnectWait(m_seconds, m_failedReconnects));
    }
}

void AutoRefresh::runDue()
{
    if (m_monitor.isBusy())
        return;
    if (m_monitor.conexionBD().isConnected()) {
        m_waitingForReport = true;
        m_monitor.refresh([this](const DatabaseMonitor::Outcome &outcome) { finish(outcome, false); });
        return;
    }
    if (!m_lost || !m_password)
        return;
    m_waitingForReport = true;
    const std::shared_ptr<const WipedBytes> password = m_password;
    m_monitor.conexionBD().setPassword(QString::fromRawData(reinterpret_cast<const QChar *>(password->bytes.constData()),
                                                            password->bytes.size() / qsizetype(sizeof(char16_t))));
    m_monitor.connectAndRefresh([this, password](const DatabaseMonitor::Outcome &outcome) { finish(outcome, true); });
}

// The report may come while the panel's caption still tells the state
// before the round trip: it is set from the connection, as a click's is.
void AutoRefresh::finish(const DatabaseMonitor::Outcome &outcome, bool reconnect)
{
    m_waitingForReport = false;
    const bool connected = m_monitor.conexionBD().isConnected();
    m_panel.setConnectButtonCaption(connected ? disconnectCaption : connectCaption);
    // Escape during a reconnect: the user stopped it, so it is not tried again.
    if (outcome.cancelled && reconnect)
        m_lost = false;
    if (outcome.failure && !connected) {
        m_failedReconnects = reconnect ? m_failedReconnects + 1 : 0;
        m_lost = true;
        // Without the session's password (auto-refresh was switched on after
        // the connect) a lost session cannot be opened again.
        if ((reconnect && refusedLogon(*outcome.failure)) || !m_password)
            setInterval(0);
    }
    schedule();
    if (outcome.failure) {
        const auto wait = std::chrono::duration_cast<std::chrono::seconds>(m_timer.intervalAsDuration());
        m_panel.showUnattendedFailure(*outcome.failure,
                                      m_timer.isActive() ? QDateTime::currentDateTime().addSecs(wait.count()) : QDateTime());
    }
}
