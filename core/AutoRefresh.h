// The corner's auto-refresh, which keeps watching unattended: every interval
// it runs the views again on the open session. A refresh it started that
// fails is told to the panel's corner, not in the error box, and the next
// interval tries again. A session lost meanwhile is opened again with the
// password of that session, after the interval, then after twice the last
// wait, up to ten minutes; a logon the server refuses (a wrong password, a
// locked account) is not tried again, so that the account does not lock, and
// switches auto-refresh off. The password is kept, as UTF-16 in wiped
// memory, only while auto-refresh runs: it goes at a disconnect, when
// auto-refresh is switched off, when a connect from the panel fails, and
// with this object. Threads: the window's only.
#pragma once

#include "ConnectionToggle.h"
#include "DatabaseMonitor.h"
#include "WipedBytes.h"

#include <QObject>
#include <QTimer>
#include <chrono>
#include <memory>

class AutoRefresh : public QObject
{
    Q_OBJECT

public:
    static constexpr std::chrono::seconds longestWait{600};

    // Both outlive this object.
    AutoRefresh(DatabaseMonitor &monitor, ConnectionPanel &panel);
    ~AutoRefresh() override;

    // Every `seconds`; 0 switches it off and forgets the password.
    void setInterval(int seconds);
    int interval() const { return m_seconds; }

    // The password of the session a connect from the panel is about to
    // open, or of the open one; kept only while auto-refresh is on.
    void keepPassword(const QString &password);
    bool keepsPassword() const { return bool(m_password); }

    // How long the next reconnect waits after `failedAttempts` reconnects
    // failed in a row: the interval, doubled at each failure, at most longestWait.
    static std::chrono::seconds reconnectWait(int seconds, int failedAttempts);

private:
    void showActivity(DatabaseMonitor::Activity activity);
    // Starts or stops the timer for what comes next: a refresh, a
    // reconnect, or nothing.
    void schedule();
    void runDue();
    void finish(const DatabaseMonitor::Outcome &outcome, bool reconnect);
    void forgetPassword();

    DatabaseMonitor &m_monitor;
    ConnectionPanel &m_panel;
    QTimer m_timer;
    int m_seconds = 0;
    // The session went under an auto-refresh: it is to be opened again.
    bool m_lost = false;
    int m_failedReconnects = 0;
    bool m_waitingForReport = false;
    // Shared with the report of a reconnect in flight, whose logon on the
    // worker reads it: it is wiped when the last holder lets it go.
    std::shared_ptr<const WipedBytes> m_password;
};
