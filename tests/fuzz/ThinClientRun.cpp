#include "ThinClientRun.h"

#include "thin/ConnectTarget.h"
#include "Failure.h"
#include "thin/NetChannel.h"
#include "thin/ThinLogon.h"
#include "thin/ThinQuery.h"

#include <vector>

namespace fuzz {
namespace {

ConnectTarget targetAt(std::uint16_t port, const QString &service)
{
    return resolveConnectTarget(QStringLiteral("127.0.0.1:%1/%2").arg(port).arg(service), ConnectEnvironment::current());
}

// Statements the stand-in server knows, so that recordings of it carry rows:
// every column type first, then a view of as many rows as it is told.
const char *const statements[] = {
    "select * from torvelan_types order by id\r\n",
    "select osuser, username, machine, program\r\nfrom v$session\r\norder by osuser\r\n",
};

} // namespace

std::unique_ptr<TtcExchange> openExchange(std::uint16_t port, const QString &service)
{
    auto exchange = std::make_unique<TtcExchange>(
        NetChannel::open(targetAt(port, service), NetChannel::Milliseconds(connectTimeoutMs), nullptr));
    exchange->setCallTimeout(callTimeoutMs);
    return exchange;
}

ttc::Negotiated logOn(TtcExchange &exchange, std::uint16_t port, const QString &user, const QString &password)
{
    const ttc::Negotiated negotiated = negotiate(exchange);
    logOnWithPassword(exchange, user, password, targetAt(port, QStringLiteral("FUZZ")));
    return negotiated;
}

QStringList runQueries(TtcExchange &exchange, const ttc::Negotiated &negotiated)
{
    QStringList endings;
    // Shared by both statements, so the first query's cursors are closed on the second's execute.
    std::vector<std::uint32_t> cursorsToClose;
    for (const char *statement : statements) {
        try {
            const QueryResult result = runThinQuery(exchange, negotiated, cursorsToClose, QByteArray(statement), {});
            endings << QStringLiteral("rows: %1").arg(result.rowCount());
        } catch (const Failure &failure) {
            // A lost session ends the run; any other failure is recorded and the next statement
            // still runs.
            if (failure.sessionLost())
                throw;
            endings << QString::fromStdString(failure.message());
        }
    }
    return endings;
}

void runStage(const FuzzInput &input, std::uint16_t port)
{
    const std::unique_ptr<TtcExchange> exchange = openExchange(port, QStringLiteral("FUZZ"));
    switch (input.stage) {
    case Stage::Connect:
    case Stage::Descriptor: // not a network stage; see DescriptorRun.h
        break;
    case Stage::Logon:
        logOn(*exchange, port, QStringLiteral("SCOTT"), QStringLiteral("tiger"));
        break;
    case Stage::Query: {
        // The query stage skips negotiation: its field version and end-of-request setting come
        // from the input's byte 0 and are put on both the negotiated values and the exchange.
        ttc::Negotiated negotiated;
        negotiated.fieldVersion = input.fieldVersion;
        negotiated.endOfRequest = input.endOfRequest;
        exchange->setFieldVersion(input.fieldVersion);
        exchange->setEndOfRequest(input.endOfRequest);
        runQueries(*exchange, negotiated);
        break;
    }
    }
    exchange->close();
}

} // namespace fuzz
