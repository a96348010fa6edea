// The connect button's logic: one click closes an open session, or copies the
// panel's settings into the connection, opens it and refreshes the four views
// on the monitor's worker thread; a click while that runs cancels it. F5's
// refresh runs the views again on the open session.
#pragma once

#include <QString>

class DatabaseMonitor;
class Failure;

inline const QString connectCaption = QStringLiteral("C&onectar");
inline const QString disconnectCaption = QStringLiteral("Desc&onectar");

// What the click needs of the connection panel.
class ConnectionPanel
{
public:
    virtual ~ConnectionPanel() = default;
    virtual QString userText() const = 0;     // txtUsuario
    virtual QString passwordText() const = 0; // txtContrasena
    virtual QString databaseText() const = 0; // txtBD
    virtual QString hostText() const = 0;     // txtServidor
    virtual QString portText() const = 0;     // txtPuerto
    virtual void setConnectButtonCaption(const QString &caption) = 0; // bConectar
    // The failure that ended a round trip, once.
    virtual void reportFailure(const Failure &failure) = 0;
    // A warning the session opened with (an expiring password), shown once
    // the views are filled; the session stays open.
    virtual void showLogonWarning(const QString &message) = 0;
};

// Starts the click and returns at once; its outcome reaches the panel (caption
// on every way out, a failure, a warning) when the round trip ends, which may
// be later. Throws Failure only when the port text is not a number, before any
// attempt. A click while a connect or refresh runs cancels it.
void bConectarClick(DatabaseMonitor &monitor, ConnectionPanel &panel);

// Runs the four views again on the open session; does nothing while another
// round trip runs or when no session is open.
void refreshClick(DatabaseMonitor &monitor, ConnectionPanel &panel);
