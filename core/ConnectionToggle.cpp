// One click of the connect button. The caption is set from the connection's
// state on every way out, so it always tells whether a session is open.
#include "ConnectionToggle.h"

#include "DatabaseMonitor.h"
#include "Failure.h"
#include "PortText.h"

#include <optional>

namespace {

// The four texts are stored before the port is converted, so a bad port
// still leaves them in the connection; the password is not kept then (the
// box still holds it).
PanelTexts copySettings(TZConnection &connection, const ConnectionPanel &panel)
{
    const PanelTexts texts{panel.userText(), panel.hostText(), panel.portText(), panel.databaseText()};
    connection.setUser(texts.user);
    connection.setPassword(panel.passwordText());
    connection.setDatabase(texts.database);
    connection.setHostName(texts.server);
    try {
        connection.setPort(portFromText(texts.port));
    } catch (const Failure &) {
        connection.setPassword(QString());
        throw;
    }
    return texts;
}

// How every round trip ends for the panel; a connect that leaves a session
// open hands on the texts it connected with.
DatabaseMonitor::Report reportTo(DatabaseMonitor &monitor, ConnectionPanel &panel,
                                 std::optional<PanelTexts> connectTexts = std::nullopt)
{
    return [&monitor, &panel, connectTexts](const DatabaseMonitor::Outcome &outcome) {
        const bool connected = monitor.conexionBD().isConnected();
        panel.setConnectButtonCaption(connected ? disconnectCaption : connectCaption);
        if (connected && connectTexts)
            panel.rememberPanelTexts(*connectTexts);
        if (outcome.failure)
            panel.reportFailure(*outcome.failure);
        else if (!outcome.logonWarning.isEmpty())
            panel.showLogonWarning(outcome.logonWarning);
    };
}

} // namespace

void bConectarClick(DatabaseMonitor &monitor, ConnectionPanel &panel)
{
    switch (monitor.activity()) {
    case DatabaseMonitor::Activity::Connecting:
        monitor.cancel();
        return;
    case DatabaseMonitor::Activity::Disconnecting:
        return;
    case DatabaseMonitor::Activity::Refreshing:
    case DatabaseMonitor::Activity::Idle:
        break;
    }
    // A close that fails still releases the session, so the next click
    // connects anew; the failure reaches the user.
    if (monitor.conexionBD().isConnected()) {
        monitor.disconnect(reportTo(monitor, panel));
        return;
    }
    const PanelTexts texts = copySettings(monitor.conexionBD(), panel);
    monitor.connectAndRefresh(reportTo(monitor, panel, texts));
}

void refreshClick(DatabaseMonitor &monitor, ConnectionPanel &panel)
{
    if (monitor.isBusy() || !monitor.conexionBD().isConnected())
        return;
    monitor.refresh(reportTo(monitor, panel));
}
