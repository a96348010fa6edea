// One Oracle session with its settings, opened and closed on request.
// One thread at a time (breakExecution() excepted). Queries bound to the connection register themselves so that
// closing the connection closes them first.
#pragma once

#include "DpiConnection.h"

#include <QList>
#include <QObject>
#include <QString>
#include <memory>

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
    // Closes the bound queries and ends the session; a failure there is dropped.
    ~TZConnection() override;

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

    // True while a session object exists.
    bool isConnected() const { return m_session != nullptr; }

    // Round trips of the session that take longer fail; 0 (the default) sets
    // no limit. Applied when the session opens.
    unsigned callTimeout() const { return m_callTimeout; }
    void setCallTimeout(unsigned milliseconds) { m_callTimeout = milliseconds; }

    // Loads the client library when needed and opens a session with the
    // settings in force. Does nothing when connected. Throws Failure and keeps
    // no session on any failure. Password is cleared by every attempt,
    // successful or not.
    void open();

    // The settings for one logon attempt, elsewhere (on a worker thread);
    // clears Password as open() does.
    LogonSettings takeLogonSettings();

    // Closes every bound query (ignoring their errors), then rolls back, ends
    // the session and detaches. Does nothing when not connected. When one of
    // those steps fails, the later ones are still tried (their failures
    // ignored), the session is released all the same, and the first failure
    // is thrown: the connection is closed either way.
    void close();

    // Interrupts the statement running on the session in another thread: it
    // fails with ORA-01013 and the session stays open. Harmless when nothing
    // runs or no session is open. Any thread; the connection must not be
    // opened, closed or destroyed meanwhile.
    void breakExecution() noexcept;

    // The open session, for the queries of this layer; null when closed.
    DpiConnection *session() const { return m_session.get(); }
    // The same, shared with a worker thread that runs calls on it while this
    // thread makes none.
    std::shared_ptr<DpiConnection> sharedSession() const { return m_session; }
    // Takes a session opened elsewhere (on a worker thread) as this
    // connection's own; the connection must be closed.
    void adoptSession(std::shared_ptr<DpiConnection> session);
    // Closes every bound query and hands the session over (to be closed
    // elsewhere); afterwards the connection is closed. Null when it was.
    std::shared_ptr<DpiConnection> takeSession();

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
    std::shared_ptr<DpiConnection> m_session;
    QList<TZReadOnlyQuery *> m_queries;
};
