// The connection as the window sees it: the designed settings and whether a
// session is open. Threads: window thread. It makes no client call: the session object
// itself lives on the monitor's worker (SessionHolder), which logs on with the
// settings taken from here. Queries bound to the connection register
// themselves so that marking it closed closes them first.
#pragma once

#include "LogonSettings.h"

#include <QList>
#include <QObject>
#include <QString>

class TZReadOnlyQuery;

class TZConnection : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString Protocol READ protocol WRITE setProtocol)
    Q_PROPERTY(QString User READ user WRITE setUser)
    Q_PROPERTY(QString Password READ password WRITE setPassword)
    Q_PROPERTY(QString Database READ database WRITE setDatabase)
    Q_PROPERTY(QString HostName READ hostName WRITE setHostName)
    Q_PROPERTY(int Port READ port WRITE setPort)
    Q_PROPERTY(bool AutoCommit READ autoCommit WRITE setAutoCommit)
    Q_PROPERTY(bool ReadOnly READ readOnly WRITE setReadOnly)
    Q_PROPERTY(TransactIsolationLevel TransactIsolationLevel READ transactIsolationLevel WRITE setTransactIsolationLevel)
    Q_PROPERTY(bool SQLHourGlass READ sqlHourGlass WRITE setSqlHourGlass)
    Q_PROPERTY(bool LoginPrompt READ loginPrompt WRITE setLoginPrompt)
    Q_PROPERTY(bool Connected READ isConnected)

public:
    enum TransactIsolationLevel { tiNone, tiReadCommitted, tiSerializable };
    Q_ENUM(TransactIsolationLevel)

    explicit TZConnection(QObject *parent = nullptr);

    QString protocol() const { return m_protocol; }
    void setProtocol(const QString &value) { m_protocol = value; }
    QString user() const { return m_user; }
    void setUser(const QString &value) { m_user = value; }
    QString password() const { return m_password; }
    void setPassword(const QString &value) { m_password = value; }
    // The connect identifier, handed to the client unchanged ("" is its default database).
    QString database() const { return m_database; }
    void setDatabase(const QString &value) { m_database = value; }
    // Kept with the settings; the server is chosen by Database alone.
    QString hostName() const { return m_hostName; }
    void setHostName(const QString &value) { m_hostName = value; }
    int port() const { return m_port; }
    void setPort(int value) { m_port = value; }
    bool autoCommit() const { return m_autoCommit; }
    void setAutoCommit(bool value) { m_autoCommit = value; }
    bool readOnly() const { return m_readOnly; }
    void setReadOnly(bool value) { m_readOnly = value; }
    TransactIsolationLevel transactIsolationLevel() const { return m_isolation; }
    void setTransactIsolationLevel(TransactIsolationLevel value) { m_isolation = value; }
    bool sqlHourGlass() const { return m_sqlHourGlass; }
    void setSqlHourGlass(bool value) { m_sqlHourGlass = value; }
    bool loginPrompt() const { return m_loginPrompt; }
    void setLoginPrompt(bool value) { m_loginPrompt = value; }

    // True from a logon that succeeded with these settings until the
    // connection is marked closed.
    bool isConnected() const { return m_connected; }

    // Round trips of the session that take longer fail; 0 (the default) sets
    // no limit. Applied when the session opens.
    unsigned callTimeout() const { return m_callTimeout; }
    void setCallTimeout(unsigned milliseconds) { m_callTimeout = milliseconds; }

    // Through the client library (the default) or Oracle Net spoken directly.
    // Applied when the session opens.
    ClientPath clientPath() const { return m_clientPath; }
    void setClientPath(ClientPath path) { m_clientPath = path; }

    // The settings for one logon attempt, on the worker. Password is cleared:
    // each attempt is given it anew, whether it succeeds or not.
    LogonSettings takeLogonSettings();

    // The worker's session logged on with the settings taken: Connected.
    void markOpen();
    // The session is being closed on the worker, or is gone: every bound
    // query closes first (their errors ignored), then Connected turns false.
    // Does nothing when not connected.
    void markClosed();

private:
    friend class TZReadOnlyQuery;
    void attach(TZReadOnlyQuery *query);
    void detach(TZReadOnlyQuery *query);
    void closeQueries() noexcept;

    QString m_protocol;
    QString m_user;
    QString m_password;
    QString m_database;
    QString m_hostName;
    int m_port = 0;
    bool m_autoCommit = true;
    bool m_readOnly = false;
    TransactIsolationLevel m_isolation = tiNone;
    bool m_sqlHourGlass = true;
    bool m_loginPrompt = false;
    unsigned m_callTimeout = 0;
    ClientPath m_clientPath = ClientPath::Library;
    bool m_connected = false;
    QList<TZReadOnlyQuery *> m_queries;
};
