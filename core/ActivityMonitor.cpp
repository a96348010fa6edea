// Each round trip hands back one finished Round through the monitor's own
// mailbox; rounds arrive in the order the worker ran them, so the latest
// sessions win. A statement text is taken only while its session is still
// the selected one.
#include "ActivityMonitor.h"

#include "ActivityStatements.h"
#include "DatabaseMonitor.h"
#include "Mailbox.h"
#include "Texts.h"

namespace {

// True for ORA-00942 and ORA-01031, the two codes treated as a refused read.
bool refusedRead(const Failure &failure)
{
    return failure.oracleCode() == 942 || failure.oracleCode() == 1031;
}

// The statement text from its pieces; a second copy of it starts again at
// piece 0 and is left out.
QString joinedPieces(const QueryResult &pieces)
{
    QByteArray text;
    // Column 0 holds the piece number as text and column 1 the piece; for rows numbered 0, 1, 0, 1
    // only the first two are joined, and no rows at all give an empty text.
    for (std::size_t row = 0; row < std::size_t(pieces.rowCount()); ++row) {
        if (row > 0 && pieces.columns[0].bytes(row) == "0")
            break;
        if (!pieces.columns[1].isNull(row))
            text += pieces.columns[1].bytes(row);
    }
    return QString::fromUtf8(text);
}

// The text shown for `sqlId`'s statement, read on the worker.
QString statementText(const StatementRunner &run, const QString &sqlId)
{
    const std::optional<QByteArray> statement = ActivityStatements::sqlTextStatement(sqlId);
    // When there is no statement to run for this id, there is nothing to show.
    if (!statement)
        return Texts::noStatement();
    try {
        const QString text = joinedPieces(run(*statement));
        return text.isEmpty() ? Texts::noStatement() : text;
    } catch (const Failure &failure) {
        // A refused read names the SQL text view; any other failure goes up to the round trip's
        // outer catch.
        if (refusedRead(failure))
            return Texts::viewNotReadable(ActivityStatements::sqlTextView);
        throw;
    }
}

} // namespace

// What one round trip found, made whole on the worker.
struct ActivityMonitor::Round
{
    std::shared_ptr<const ActivitySnapshot> snapshot; // null when not read
    bool unreadable = false;                          // V$SESSION refused
    std::optional<SessionKey> textOf;                 // whose text `text` is
    QString text;
    std::optional<Failure> failure;
};

ActivityMonitor::ActivityMonitor(DatabaseMonitor &monitor, QObject *parent)
    : QObject(parent), m_monitor(monitor), m_snapshot(std::make_shared<const ActivitySnapshot>()),
      m_mailbox(std::make_shared<Mailbox>(this))
{
    m_query.setObjectName(QStringLiteral("tcActividadSesiones"));
    m_query.setConnection(&monitor.conexionBD());
    for (const QString &line : ActivityStatements::sessions)
        m_query.appendSqlLine(line);
    m_dataSource.setObjectName(QStringLiteral("dbTCActividadSesiones"));
    m_dataSource.setDataSet(&m_query);
    m_dataSource.setAutoEdit(false);
    m_sqlText = Texts::noSessionSelected();
    // The companion rides on every refresh of the views with ownRound false, so its failure goes
    // back to that refresh to report.
    m_monitor.setRefreshCompanion([this] { return roundTrip({true, m_selected, {}}, false); });
}

ActivityMonitor::~ActivityMonitor()
{
    // The mailbox is closed first, which drops rounds still under way, whose closures would call
    // adopt on this object.
    m_mailbox->close();
    m_monitor.setRefreshCompanion({});
}

void ActivityMonitor::setBackgroundShown(bool shown)
{
    if (shown == m_backgroundShown)
        return;
    m_backgroundShown = shown;
    // Before the first snapshot, `all` is null and the grid is left as it is.
    if (m_snapshot->all)
        m_query.adoptResult(shown ? m_snapshot->all : m_snapshot->foreground);
}

void ActivityMonitor::refresh()
{
    if (m_monitor.conexionBD().isConnected())
        m_monitor.runBeside(roundTrip({true, m_selected, {}}, true));
}

void ActivityMonitor::selectSession(const std::optional<SessionKey> &key, const QString &sqlId)
{
    if (key == m_selected)
        return;
    m_selected = key;
    if (!key)
        return showSqlText(Texts::noSessionSelected());
    // With no valid id or no connection, the text is settled here without a round trip.
    if (!ActivityStatements::isSqlId(sqlId) || !m_monitor.conexionBD().isConnected())
        return showSqlText(Texts::noStatement());
    showSqlText(Texts::readingStatement());
    m_monitor.runBeside(roundTrip({false, key, sqlId}, true));
}

SideRoundTrip ActivityMonitor::roundTrip(Request request, bool ownRound)
{
    // The closure runs on the worker and keeps its own copy of the mailbox, so delivering still
    // works after this object is gone; it reaches this only through the delivered closure.
    return [this, request = std::move(request), ownRound, mailbox = m_mailbox](const StatementRunner &run) {
        auto round = std::make_shared<Round>();
        try {
            QString sqlId = request.sqlId;
            if (request.readSessions) {
                try {
                    auto snapshot = std::make_shared<const ActivitySnapshot>(
                        makeActivitySnapshot(run(TZReadOnlyQuery::statementText(ActivityStatements::sessions).toUtf8())));
                    // With the sessions freshly read, the selected session's current SQL id
                    // replaces the request's; a session no longer listed keeps the request's id.
                    const std::optional<int> row = request.selected ? snapshot->rowOf(*request.selected) : std::nullopt;
                    if (row)
                        sqlId = snapshot->all->columns[ActivitySnapshot::SqlId].text(std::size_t(*row));
                    round->snapshot = std::move(snapshot);
                } catch (const Failure &failure) {
                    // Other failures leave the inner catch and end the whole round at the outer
                    // one.
                    if (!refusedRead(failure))
                        throw;
                    round->unreadable = true;
                }
            }
            if (request.selected && !round->unreadable) {
                round->textOf = request.selected;
                round->text = statementText(run, sqlId);
            }
        } catch (const Failure &failure) {
            round->failure = failure;
        }
        // An own round reports its failure itself in adopt; a round riding on the views' refresh
        // returns it to that refresh instead.
        const std::optional<Failure> failure = ownRound ? std::nullopt : round->failure;
        // The round crosses threads in a shared_ptr and is adopted on the window thread.
        mailbox->deliver([this, round, ownRound] { adopt(*round, ownRound); });
        return failure;
    };
}

void ActivityMonitor::adopt(const Round &round, bool ownRound)
{
    if (round.failure) {
        if (ownRound)
            emit failed(*round.failure);
        return;
    }
    const QString unreadable = round.unreadable ? Texts::viewNotReadable(ActivityStatements::sessionsView) : QString();
    if (round.unreadable) {
        // A refused read empties the snapshot and closes the grid's query before the message is
        // set.
        m_snapshot = std::make_shared<const ActivitySnapshot>();
        m_query.close();
        emit snapshotChanged();
    }
    // Compared with the last message, so readabilityChanged fires only on a change, for example
    // when a refused read first happens or a later read succeeds.
    if (unreadable != m_unreadable) {
        m_unreadable = unreadable;
        emit readabilityChanged();
    }
    if (round.snapshot) {
        m_snapshot = round.snapshot;
        m_query.adoptResult(m_backgroundShown ? m_snapshot->all : m_snapshot->foreground);
        emit snapshotChanged();
    }
    // A text read for a session the user has since left is dropped.
    if (round.textOf && round.textOf == m_selected)
        showSqlText(round.text);
}

void ActivityMonitor::showSqlText(const QString &text)
{
    m_sqlText = text;
    emit sqlTextChanged(text);
}
