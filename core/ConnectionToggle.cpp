// One click of the connect button. The caption is set from the connection's
// state on every way out, so it always tells whether a session is open.
#include "ConnectionToggle.h"

#include "DatabaseMonitor.h"
#include "Failure.h"
#include "PortText.h"

namespace {

// The four settings are stored before the port is converted, so a bad port
// still leaves them in the connection.
void copySettings(TZConnection &connection, const ConnectionPanel &panel)
{
    connection.setUser(panel.userText());
    connection.setPassword(panel.passwordText());
    connection.setDatabase(panel.databaseText());
    connection.setHostName(panel.hostText());
    connection.setPort(portFromText(panel.portText()));
}

// How every round trip ends for the panel.
DatabaseMonitor::Report reportTo(DatabaseMonitor &monitor, ConnectionPanel &panel)
{
    return [&monitor, &panel](const DatabaseMonitor::Outcome &outcome) {
        panel.setConnectButtonCaption(monitor.conexionBD().isConnected() ? disconnectCaption : connectCaption);
        if (outcome.failure)
            panel.reportFailure(*outcome.failure);
        else if (!outcome.logonWarning.isEmpty())
            panel.showLogonWarning(outcome.logonWarning);
    };
}

} // namespace

void bConectarClick(DatabaseMonitor &monitor, ConnectionPanel &panel)
{
    if (monitor.isBusy()) {
        monitor.cancel();
        return;
    }
    // A close that fails still releases the session, so the next click
    // connects anew; the failure reaches the user.
    if (monitor.conexionBD().isConnected()) {
        monitor.disconnect(reportTo(monitor, panel));
        return;
    }
    copySettings(monitor.conexionBD(), panel);
    monitor.connectAndRefresh(reportTo(monitor, panel));
}

void refreshClick(DatabaseMonitor &monitor, ConnectionPanel &panel)
{
    if (monitor.isBusy() || !monitor.conexionBD().isConnected())
        return;
    monitor.refresh(reportTo(monitor, panel));
}
