// One click of the connect button. The caption is set from the connection's
// state on every way out, so it always tells whether a session is open.
#include "ConnectionToggle.h"

#include "DatabaseMonitor.h"
#include "Failure.h"
#include "PortText.h"

namespace {

class CaptionReport
{
public:
    CaptionReport(const TZConnection &connection, ConnectionPanel &panel)
        : m_connection(connection), m_panel(panel) {}
    ~CaptionReport()
    {
        m_panel.setConnectButtonCaption(m_connection.isConnected() ? disconnectCaption : connectCaption);
    }
    CaptionReport(const CaptionReport &) = delete;
    CaptionReport &operator=(const CaptionReport &) = delete;

private:
    const TZConnection &m_connection;
    ConnectionPanel &m_panel;
};

// A failing view leaves the session alone, unless the failure says the
// session is gone: then it is released at once, so that the window does not
// offer to disconnect what no longer exists and the next click does not fail
// a second time for the same fault.
void refreshViews(DatabaseMonitor &monitor)
{
    try {
        for (MonitoringView *view : monitor.views())
            view->refresh();
    } catch (const Failure &failure) {
        if (failure.sessionLost())
            monitor.conexionBD().dropSession();
        throw;
    }
}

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

} // namespace

void bConectarClick(DatabaseMonitor &monitor, ConnectionPanel &panel)
{
    TZConnection &connection = monitor.conexionBD();
    const CaptionReport captionReport(connection, panel);

    // A close that fails still releases the session, so the next click
    // connects anew; the failure reaches the user.
    if (connection.isConnected()) {
        connection.close();
        return;
    }

    copySettings(connection, panel);
    // One logon attempt per click: a refused open ends the click, so no view
    // tries to log on again behind the user's back.
    connection.open();
    refreshViews(monitor);
    if (const QString warning = connection.logonWarning(); !warning.isEmpty())
        panel.showLogonWarning(warning);
}
