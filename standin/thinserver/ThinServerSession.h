// One client's session after the ACCEPT: protocol and data type negotiation,
// the two logon phases, then calls until logoff and the client's close.
// Requests must come in the order a real server demands; anything else ends
// the connection with ProtocolViolation. Worker thread of the connection.
#pragma once

#include "ByteReader.h"
#include "TtcOut.h"
#include "ClientMessages.h"
#include "EventLog.h"
#include "KnownStatements.h"
#include "NetFaults.h"
#include "O5Logon.h"
#include "PacketChannel.h"
#include "ServerMessages.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace standin {

class ThinServerSession
{
public:
    // `endOfRequestOffered`: the ACCEPT offered the end-of-request message.
    ThinServerSession(PacketChannel &channel, const NetFaults &faults, EventLog &log, bool endOfRequestOffered);
    ~ThinServerSession();

    // Returns when the client ends the session (EOF data or a closed socket
    // after logoff); throws ProtocolViolation, thinwire::WireError or
    // ConnectionClosed otherwise.
    void run();

private:
    struct Cursor {
        std::string text;
        std::shared_ptr<const ResultTable> result;
        std::size_t position = 0; // rows delivered
    };

    template <class Parse>
    auto readRequest(Parse parse);
    void answer(const TtcOut &response);
    void answerEnd(const CallEnd &end);
    // The end of a call's answer, after the server piggybacks if the faults send them.
    void endCall(TtcOut &out, const CallEnd &end);
    void answerPlainCall();
    void sendControl();

    void negotiate();
    void logOn(const LogonRequest &request);
    void execute(const ExecuteRequest &request);
    void reexecute(const ReexecuteRequest &request);
    void fetch(const FetchRequest &request);
    void closeCursors(const std::vector<std::uint32_t> &cursors);
    // Rows of `cursor` after those delivered, at most `wanted`, and the end of
    // the call; drops the connection when the drop fault says so.
    void deliverRows(std::uint32_t cursorId, Cursor &cursor, std::uint32_t wanted, TtcOut &out);

    // Waits `ms` unless a break marker comes first; true when broken (the
    // break and reset markers are exchanged, the caller answers ORA-01013).
    bool waitOrBreak(int ms);
    void exchangeBreakMarkers();

    PacketChannel &m_channel;
    const NetFaults &m_faults;
    EventLog &m_log;
    std::uint8_t m_fieldVersion = 0;
    const bool m_endOfRequestOffered;
    bool m_endOfRequest = false; // every answer ends with the end-of-request message
    std::uint8_t m_sequence = 1;
    std::unique_ptr<thinwire::o5logon::ServerExchange> m_logon; // between the two logon phases
    std::string m_user;
    bool m_loggedOn = false;
    bool m_privileged = false;
    AnswerCache m_answers;
    std::map<std::uint32_t, Cursor> m_cursors;
    std::uint32_t m_nextCursorId = 1;
};

} // namespace standin
