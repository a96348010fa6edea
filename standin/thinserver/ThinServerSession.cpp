#include "ThinServerSession.h"

#include "Accounts.h"
#include "ServicesAnswer.h"
#include "ServerMessages.h"
#include "WireError.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <random>

namespace standin {
namespace {

using thinwire::ByteReader;
namespace o5logon = thinwire::o5logon;

constexpr int noDataFound = 1403;
constexpr int userCancel = 1013;
constexpr int invalidCursor = 1001;
constexpr int invalidLogon = 1017;
constexpr int passwordExpiring = 28002;

std::string upperCased(std::string_view text)
{
    std::string upper(text);
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return upper;
}

// The statement as the sample database knows it, ending in the program's CR
// LF: a server ignores white space at a statement's end, and python-oracledb
// strips it.
std::string asKnown(std::string_view text)
{
    const std::size_t end = text.find_last_not_of(" \t\r\n");
    return std::string(text.substr(0, end == std::string_view::npos ? 0 : end + 1)) + "\r\n";
}

std::string firstLine(std::string_view text)
{
    return std::string(text.substr(0, text.find_first_of("\r\n")));
}

// A password nobody has, so that phase one answers an unknown user as any other.
std::string madeUpPassword()
{
    static thread_local std::mt19937 generator{std::random_device{}()};
    return "unknown-" + std::to_string(generator());
}

// The server's release as AUTH_VERSION_NO gives it to clients of field
// version 12.2: 19.0.0.0.0.
constexpr std::string_view versionNumber = "318767104";

} // namespace

ThinServerSession::ThinServerSession(PacketChannel &channel, const NetFaults &faults, EventLog &log,
                                     bool endOfRequestOffered)
    : m_channel(channel)
    , m_faults(faults)
    , m_log(log)
    , m_endOfRequestOffered(endOfRequestOffered)
{
}

ThinServerSession::~ThinServerSession() = default;

// A request is the payload of one or more DATA packets: one cut short goes on
// in the next packet. Clients fill packets to about the SDU (the npm client
// to a byte less), so the size of the last one does not tell.
template <class Parse>
auto ThinServerSession::readRequest(Parse parse)
{
    thinwire::Bytes gathered;
    for (;;) {
        const Packet packet = m_channel.read();
        if (packet.is(net::PacketType::Marker) && gathered.empty()) {
            const int marker = net::readMarker(packet.body());
            // A client that took the server's repeated resets for a new
            // break answers one with its own reset: nothing to answer.
            if (marker == net::markerReset && m_faults.breakResets > 1) {
                m_log.write("reset after the break");
                continue;
            }
            if (marker != net::markerInterrupt && marker != net::markerBreak)
                throw ProtocolViolation("marker " + std::to_string(marker) + " outside a break");
            // A break that came after its call's whole answer: the markers
            // are exchanged all the same, and the break gets its answer
            // (ORA-01013), as one that stops a call does.
            m_log.write("break");
            exchangeBreakMarkers();
            answerEnd({userCancel});
            continue;
        }
        const net::DataFields data = net::readData(packet.body());
        if (!packet.is(net::PacketType::Data) || !data.wellFormed)
            throw ProtocolViolation("packet type " + std::to_string(int(packet.header.type)) + " where a request belongs");
        if (data.flags & net::dataEndOfFile)
            throw ConnectionClosed("the client ended the session");
        gathered.insert(gathered.end(), data.payload.begin(), data.payload.end());
        try {
            ByteReader reader(gathered);
            return parse(reader);
        } catch (const thinwire::WireCutShort &) {
            // the rest comes in the next packet; a request that is wrong
            // otherwise still throws
        }
    }
}

// Under the end-of-request message the answer's last packet says so in its
// data flags too: the npm client reads packets up to that flag (or up to a
// packet holding the message alone) before it reads the messages.
void ThinServerSession::answer(const TtcOut &response)
{
    if (m_endOfRequest) {
        TtcOut ended = response;
        writeEndOfRequest(ended);
        m_channel.writeData(ended.bytes(), net::dataEndOfResponse);
    } else {
        m_channel.writeData(response.bytes());
    }
    m_log.write("roundtrip");
}

void ThinServerSession::answerEnd(const CallEnd &end)
{
    TtcOut out;
    endCall(out, end);
    answer(out);
}

void ThinServerSession::endCall(TtcOut &out, const CallEnd &end)
{
    writeServerPiggybacks(out, m_faults.piggybacks);
    writeCallEnd(out, end, m_fieldVersion);
}

// Commit, rollback, ping and logoff: nothing to do on a read-only session.
void ThinServerSession::answerPlainCall()
{
    if (!m_faults.statusMessages) {
        answerEnd({});
        return;
    }
    TtcOut out;
    writeServerPiggybacks(out, m_faults.piggybacks);
    writeStatus(out);
    answer(out);
}

void ThinServerSession::run()
{
    negotiate();
    for (;;) {
        const CallRequest request = readRequest([this](ByteReader &reader) {
            return readCallRequest(reader, m_fieldVersion, m_sequence, m_sequence);
        });
        closeCursors(request.cursorsToClose);
        if (const auto *logon = std::get_if<LogonRequest>(&request.call)) {
            logOn(*logon);
            continue;
        }
        if (!m_loggedOn)
            throw ProtocolViolation("a call before logon");
        if (const auto *execute = std::get_if<ExecuteRequest>(&request.call)) {
            this->execute(*execute);
        } else if (const auto *reexecute = std::get_if<ReexecuteRequest>(&request.call)) {
            this->reexecute(*reexecute);
        } else if (const auto *fetch = std::get_if<FetchRequest>(&request.call)) {
            this->fetch(*fetch);
        } else if (std::get<PlainCall>(request.call).function == ttc::function::logoff) {
            m_log.write("logoff");
            m_loggedOn = false;
            m_cursors.clear();
            answerPlainCall();
        } else {
            answerPlainCall();
        }
    }
}

void ThinServerSession::negotiate()
{
    // Some clients (python-oracledb) send their network-services offer even
    // after an ACCEPT that said services are off; a server answers it.
    const std::optional<ProtocolRequest> protocol = readRequest([](ByteReader &reader) -> std::optional<ProtocolRequest> {
        if (!isServicesOffer(reader))
            return readProtocolRequest(reader);
        readServicesOffer(reader);
        return std::nullopt;
    });
    if (!protocol) {
        m_log.write("network services");
        m_channel.writeData(servicesAccepted().bytes());
        readRequest(readProtocolRequest);
    }
    TtcOut protocolReply;
    writeProtocolReply(protocolReply, m_faults);
    answer(protocolReply);

    const DataTypesRequest types = readRequest(readDataTypesRequest);
    const std::uint8_t offered = std::min(m_faults.fieldVersion, serverFieldVersion);
    if (types.fieldVersion < std::min(offered, ttc::fieldversion::v12_1) || types.fieldVersion > offered)
        throw ProtocolViolation("field version " + std::to_string(types.fieldVersion) + " after the server offered "
                                + std::to_string(offered));
    m_fieldVersion = types.fieldVersion;
    const bool endOfRequest =
        m_endOfRequestOffered && types.endOfRequest && m_fieldVersion >= ttc::fieldversion::v23_4;
    m_log.write("field version " + std::to_string(m_fieldVersion) + (endOfRequest ? ", end of request" : ""));
    TtcOut typesReply;
    writeDataTypesReply(typesReply, types);
    answer(typesReply);
    // Without fast authentication (not offered here) the protocol and data
    // types answers end at their own message, as the npm client reads them;
    // the end-of-request message ends every answer from the logon on.
    m_endOfRequest = endOfRequest;
}

void ThinServerSession::logOn(const LogonRequest &request)
{
    if (m_loggedOn)
        throw ProtocolViolation("logon on a session already logged on");
    TtcOut out;
    if (!request.phaseTwo) {
        m_user = upperCased(request.user);
        const std::optional<std::string_view> password = accountPassword(request.user);
        m_logon = std::make_unique<o5logon::ServerExchange>(
            m_faults.verifier11g ? o5logon::Verifier::Sha1Aes192 : o5logon::Verifier::Pbkdf2Aes256,
            password ? *password : madeUpPassword());
        const o5logon::ServerChallenge &challenge = m_logon->challenge();
        std::vector<ReturnValue> values = {
            {std::string(o5logon::key::sessionKey), challenge.sessionKey},
            {std::string(o5logon::key::verifierData), challenge.verifierData, challenge.verifierType},
        };
        if (!m_faults.verifier11g) {
            values.push_back({std::string(o5logon::key::cskSalt), challenge.cskSalt});
            values.push_back({std::string(o5logon::key::vgenCount), std::to_string(challenge.vgenCount)});
            values.push_back({std::string(o5logon::key::sderCount), std::to_string(challenge.sderCount)});
        }
        writeReturnValues(out, values);
        endCall(out, {});
        answer(out);
        return;
    }
    if (!m_logon || upperCased(request.user) != m_user)
        throw ProtocolViolation("logon phase two without its phase one");
    const std::unique_ptr<o5logon::ServerExchange> logon = std::move(m_logon);
    const auto valueOf = [&](std::string_view key) {
        const auto found = request.values.find(std::string(key));
        return found == request.values.end() ? std::string() : found->second;
    };
    const std::optional<std::string> proofAnswer = logon->verify(
        {valueOf(o5logon::key::sessionKey), valueOf(o5logon::key::password), valueOf(o5logon::key::speedyKey)});
    // The exchange proved the client knows the account's password; the
    // account's status (locked, expiring) decides the rest.
    const std::optional<std::string_view> password = accountPassword(request.user);
    const LogonVerdict verdict = proofAnswer && password ? checkLogon(request.user, *password)
                                                         : LogonVerdict{invalidLogon, false};
    if (verdict.code != 0 && verdict.code != passwordExpiring) {
        m_log.write("logon failed " + m_user + " " + std::to_string(verdict.code));
        answerEnd({verdict.code});
        return;
    }
    m_loggedOn = true;
    m_privileged = verdict.privileged;
    m_log.write("logon " + m_user);
    if (verdict.code == passwordExpiring)
        writeWarning(out, passwordExpiring);
    writeReturnValues(out, {
                               {"AUTH_VERSION_NO", std::string(versionNumber)},
                               {"AUTH_SESSION_ID", "42"},
                               {"AUTH_SERIAL_NUM", "7"},
                               {std::string(o5logon::key::serverResponse), *proofAnswer},
                               {"AUTH_SC_SERVICE_NAME", "TORVELAN"},
                               {"AUTH_INSTANCENAME", "TORVELAN"},
                               {"AUTH_SC_DBUNIQUE_NAME", "TORVELAN"},
                               {"AUTH_MAX_OPEN_CURSORS", "300"},
                               {"AUTH_MAX_IDEN_LENGTH", "128"},
                           });
    endCall(out, {});
    answer(out);
}

void ThinServerSession::execute(const ExecuteRequest &request)
{
    if (!request.sql) {
        reexecute({request.cursorId, request.rowsWanted, true});
        return;
    }
    const std::string text = asKnown(*request.sql);
    m_log.write("execute " + firstLine(text));
    StatementAnswer answer = answerStatement(text, m_privileged, m_answers, m_faults.statements.sessions);
    int code = answer.code;
    if (const StatementFault *fault = FaultSet::matching(m_faults.statements.execute, text); code == 0 && fault)
        code = fault->code;
    if (waitOrBreak(FaultSet::amountFor(m_faults.statements.executeDelays, text)))
        code = userCancel;
    if (code != 0) {
        answerEnd({code});
        return;
    }
    const std::uint32_t id = request.cursorId != 0 ? request.cursorId : m_nextCursorId++;
    Cursor &cursor = m_cursors[id];
    cursor = {text, std::move(answer.result), 0};
    TtcOut out;
    writeDescribeInfo(out, cursor.result->columns, m_fieldVersion,
                      std::uint8_t(FaultSet::amountFor(m_faults.describeTypes, text)), m_faults.databaseCharset);
    deliverRows(id, cursor, request.rowsWanted, out);
    if (m_faults.control)
        sendControl();
}

void ThinServerSession::reexecute(const ReexecuteRequest &request)
{
    const auto found = m_cursors.find(request.cursorId);
    if (found == m_cursors.end()) {
        answerEnd({invalidCursor});
        return;
    }
    Cursor &cursor = found->second;
    m_log.write("execute " + firstLine(cursor.text));
    if (waitOrBreak(FaultSet::amountFor(m_faults.statements.executeDelays, cursor.text))) {
        answerEnd({userCancel, request.cursorId});
        return;
    }
    cursor.position = 0;
    TtcOut out;
    deliverRows(request.cursorId, cursor, request.withRows ? request.rowsWanted : 0, out);
}

void ThinServerSession::fetch(const FetchRequest &request)
{
    m_log.write("fetch");
    const auto found = m_cursors.find(request.cursorId);
    if (found == m_cursors.end()) {
        answerEnd({invalidCursor});
        return;
    }
    if (request.rowsWanted == 0)
        throw ProtocolViolation("a fetch of no rows");
    Cursor &cursor = found->second;
    if (waitOrBreak(FaultSet::amountFor(m_faults.statements.fetchDelays, cursor.text))) {
        answerEnd({userCancel, request.cursorId, cursor.position});
        return;
    }
    TtcOut out;
    deliverRows(request.cursorId, cursor, request.rowsWanted, out);
}

void ThinServerSession::deliverRows(std::uint32_t cursorId, Cursor &cursor, std::uint32_t wanted, TtcOut &out)
{
    const std::size_t rowCount = cursor.result->rowCount();
    std::size_t last = std::min(rowCount, cursor.position + wanted);
    int code = wanted > 0 && last == rowCount ? noDataFound : 0;
    // The connection dies at the round trip that would take the rows past
    // what the drop fault lets through; that answer never leaves.
    if (const std::size_t dropAfter = FaultSet::amountFor(m_faults.dropAfterRows, cursor.text);
        dropAfter > 0 && last > dropAfter) {
        m_log.write("drop");
        m_channel.shutdown();
        throw ConnectionClosed("the connection was dropped mid-fetch");
    }
    if (const StatementFault *fault = FaultSet::matching(m_faults.statements.fetch, cursor.text);
        fault && wanted > 0 && last >= fault->afterRows) {
        last = std::max(cursor.position, std::min(last, fault->afterRows));
        code = fault->code;
    }
    const RowForm form{m_faults.bitVectors, m_faults.vectorsInHeaders, m_faults.chunkedText};
    if (const StatementFault *fault = FaultSet::matching(m_faults.serverBreaks, cursor.text);
        fault && wanted > 0 && cursor.position < fault->afterRows && last > fault->afterRows) {
        m_log.write("server break");
        m_log.write("break");
        exchangeBreakMarkers();
        answerEnd({fault->code, cursorId, cursor.position});
        return;
    }
    writeRows(out, *cursor.result, cursor.position, last, form);
    cursor.position = last;
    endCall(out, {code, cursorId, cursor.position});
    answer(out);
}

void ThinServerSession::closeCursors(const std::vector<std::uint32_t> &cursors)
{
    for (const std::uint32_t id : cursors) {
        m_cursors.erase(id);
        m_log.write("close cursor " + std::to_string(id));
    }
}

bool ThinServerSession::waitOrBreak(int ms)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || !m_channel.readable(left))
            return false;
        const Packet packet = m_channel.read();
        if (!packet.is(net::PacketType::Marker))
            throw ProtocolViolation("a request while a call runs");
        const int marker = net::readMarker(packet.body());
        if (marker != net::markerInterrupt && marker != net::markerBreak)
            throw ProtocolViolation("marker " + std::to_string(marker) + " during a call");
        m_log.write("break");
        exchangeBreakMarkers();
        return true;
    }
}

// The server confirms the break with its own break marker, waits for the
// client's reset and answers it with reset markers (some servers send
// several); what the client sent meanwhile is thrown away, as the
// interrupted call's answer is.
void ThinServerSession::exchangeBreakMarkers()
{
    m_channel.writeMarker(net::markerBreak);
    for (;;) {
        const Packet packet = m_channel.read();
        if (packet.is(net::PacketType::Marker) && net::readMarker(packet.body()) == net::markerReset)
            break;
    }
    for (int i = 0; i < m_faults.breakResets; ++i)
        m_channel.writeMarker(net::markerReset);
}

// A CONTROL packet between calls, as a server about to be drained or a
// Connection Manager sends it: an error command whose error (12573) says a
// message for the client follows, and the message.
void ThinServerSession::sendControl()
{
    constexpr std::uint32_t sendMessage = 12573;
    m_channel.write(net::PacketType::Control, net::controlErrorBody(sendMessage, "draining"));
    m_log.write("control");
}

} // namespace standin
