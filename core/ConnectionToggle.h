// The connect button's logic: one click closes an open session, or copies the
// panel's settings into the connection, opens it and refreshes the four views.
#pragma once

#include <QString>

class DatabaseMonitor;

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
    // A warning the session opened with (an expiring password), shown once
    // the views are filled; the session stays open.
    virtual void showLogonWarning(const QString &message) = 0;
};

// Throws Failure when the click ends with a failure; the caption then already
// tells whether the connection is open. A failure that means the session is
// gone releases it at once, so the caption reads "C&onectar".
void bConectarClick(DatabaseMonitor &monitor, ConnectionPanel &panel);
