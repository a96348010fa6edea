// A read-only query on a TZConnection: its SQL lines, and once open the
// fields (one per result column) and every row of the result. Threads:
// window thread; the statement runs on the worker (SessionHolder::run) and its whole result
// is handed here.
#pragma once

#include "Field.h"
#include "QueryResult.h"
#include "TZConnection.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <memory>

class TZReadOnlyQuery : public QObject
{
    Q_OBJECT
    Q_PROPERTY(TZConnection *Connection READ connection WRITE setConnection)
    Q_PROPERTY(QStringList SQL READ sql)
    Q_PROPERTY(bool Active READ isActive)

public:
    explicit TZReadOnlyQuery(QObject *parent = nullptr);
    ~TZReadOnlyQuery() override;

    TZConnection *connection() const { return m_connection; }
    void setConnection(TZConnection *connection);

    QStringList sql() const { return m_sql; }
    void clearSql() { m_sql.clear(); }
    void appendSqlLine(const QString &line) { m_sql.append(line); }
    // The statement as sent: every line followed by CR LF.
    QString statementText() const;
    static QString statementText(const QStringList &lines);

    bool isActive() const { return m_active; }

    // Makes `result`, produced by running statementText() on the worker, the
    // open result, replacing any current one.
    void adoptResult(QueryResult result);
    // The same for a result another reader may share: nothing is copied.
    void adoptResult(std::shared_ptr<const QueryResult> result);
    // Drops the result; does nothing when closed.
    void close();

    const QList<Field> &fields() const { return m_result->fields; }
    qsizetype rowCount() const { return m_result->rowCount(); }
    // A null QString for an SQL NULL.
    QString value(qsizetype row, qsizetype column) const;
    // The cells of one column, for readers that need no QString.
    const ResultColumn &column(qsizetype column) const { return m_result->columns[std::size_t(column)]; }
    // The whole result, never null (empty while closed). It never changes:
    // another thread may go on reading it after the query moved on to a new one.
    std::shared_ptr<const QueryResult> result() const { return m_result; }

signals:
    // Emitted around every change of the result (open or close), for models.
    void aboutToChange();
    void changed();

private:
    QPointer<TZConnection> m_connection;
    QStringList m_sql;
    bool m_active = false;
    std::shared_ptr<const QueryResult> m_result;
};
