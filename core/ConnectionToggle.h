// The connect button's logic: one click closes an open session, or copies the
// panel's settings into the connection, opens it and refreshes the views on
// the monitor's worker thread. The click does what the caption says: while a
// connect runs ("C&onectar") it cancels it; while connected ("Desc&onectar"),
// a refresh included, it closes the session. F5's refresh runs the views
// again on the open session. Threads: window thread.
#pragma once

#include <QDateTime>
#include <QString>

class DatabaseMonitor;
class Failure;

inline const QString connectCaption = QStringLiteral("C&onectar");
inline const QString disconnectCaption = QStringLiteral("Desc&onectar");

// The panel's texts a connect copied into the connection, the port as typed.
// The password is never among them.
struct PanelTexts
{
    QString user;
    QString server;
    QString port;
    QString database;
};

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
    // The texts of a connect that opened a session, once per such connect.
    virtual void rememberPanelTexts(const PanelTexts &texts) = 0;
    // A round trip auto-refresh started failed: told where it does not stop
    // an unattended monitor (not in the error box). `retry` is when the next
    // try comes; null when none is due (auto-refresh switched off, or no
    // password to open a lost session with).
    virtual void showUnattendedFailure(const Failure &failure, const QDateTime &retry) = 0;
};

// Starts the click and returns at once; its outcome reaches the panel (caption
// on every way out, a failure, a warning, the texts that connected) when the
// round trip ends, which may be later. Throws Failure only when the port text
// is not a number, before any attempt.
void bConectarClick(DatabaseMonitor &monitor, ConnectionPanel &panel);

// Runs the views again on the open session; does nothing while another
// round trip runs or when no session is open.
void refreshClick(DatabaseMonitor &monitor, ConnectionPanel &panel);
