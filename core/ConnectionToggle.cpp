// One click of the connect button. The caption is set from the connection's
// state on every way out, so it always tells whether a session is open.
#include "ConnectionToggle.h"

#include "DatabaseMonitor.h"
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

// A session whose close failed is usually gone on the server's side already;
// keeping it would make every later click fail the same way, so its client
// resources are released and the failure still reaches the user.
void closeOrDrop(TZConnection &connection)
{
    try {
        connection.close();
    } catch (...) {
        connection.dropSession();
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

    if (connection.isConnected()) {
        closeOrDrop(connection);
        return;
    }

    copySettings(connection, panel);
    // One logon attempt per click: a refused open ends the click, so no view
    // tries to log on again behind the user's back.
    connection.open();
    for (MonitoringView *view : monitor.views())
        view->refresh();
}
