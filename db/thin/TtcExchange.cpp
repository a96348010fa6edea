// Every wait of a call ends at a deadline fixed when it starts (the call
// timeout, then the time the server has to answer a break): bytes arriving
// never move it.
#include "TtcExchange.h"

#include "DbLogging.h"
#include "ThinFailure.h"
#include "ThinTexts.h"
#include "TtcCapabilities.h"
#include "WireError.h"

#include <chrono>
#include <optional>

namespace ns = thinwire::ns;
using thinwire::ByteReader;

namespace {

using Clock = std::chrono::steady_clock;
using Milliseconds = TtcExchange::Milliseconds;

// How long the server has to answer a break (its marker, the reset, the
// answer to the break): past it, the link is taken for lost, so that a
// cancel or a call timeout frees the worker within about this time.
constexpr Milliseconds resetWait{1000};
// How long a request may take to go out when the call has no timeout.
constexpr Milliseconds sendWait{30000};
// How often a call's wait looks whether the user's break went out.
constexpr Milliseconds breakLookout{100};
// Markers a call may bring: a break answered, with the resets some servers
// repeat. More is a server that will not stop.
constexpr int maximumMarkers = 32;

} // namespace

TtcExchange::TtcExchange(std::unique_ptr<NetChannel> channel) : m_channel(std::move(channel)) {}

void TtcExchange::beginCall(thinwire::ByteWriter &writer, std::uint8_t function)
{
    writer.putU8(ttc::message::function);
    writer.putU8(function);
    writer.putU8(++m_sequence);
    if (m_fieldVersion >= ttc::fieldversion::v23_1_ext1)
        writer.putUb8(0); // token, for pipelines this session never starts
}

void TtcExchange::beginPiggyback(thinwire::ByteWriter &writer, std::uint8_t function)
{
    writer.putU8(ttc::message::piggyback);
    writer.putU8(function);
    writer.putU8(++m_sequence);
    if (m_fieldVersion >= ttc::fieldversion::v23_1_ext1)
        writer.putUb8(0);
}

// The call is break-able from before its cancel check on: a cancel whose
// flag the check missed comes after it, and its break finds the call running
// (and waits for the request to be out). A break after the call's whole
// answer is dropped; the caller's cancel check after the call sees it.
CallOutcome TtcExchange::call(thinwire::ByteView request, const Handler &handler, const std::function<bool()> &cancelled)
{
    struct CallScope
    {
        TtcExchange &exchange;
        explicit CallScope(TtcExchange &e) : exchange(e)
        {
            const std::lock_guard lock(exchange.m_breakLock);
            exchange.m_inCall = true;
            exchange.m_requestOut = false;
            exchange.m_breakPending = false;
            exchange.m_breakSent = false;
        }
        ~CallScope()
        {
            const std::lock_guard lock(exchange.m_breakLock);
            exchange.m_inCall = false;
        }
    } scope(*this);

    requireQuiet("before the request");
    m_answerBytes = 0;
    m_markers = 0;
    const Clock::time_point start = Clock::now();
    const Clock::time_point deadline = m_callTimeout.count() > 0 ? start + m_callTimeout : NetChannel::never;
    const bool cancelledAlready = cancelled && cancelled();
    m_channel->send(request, deadline == NetChannel::never ? start + sendWait : deadline);
    {
        const std::lock_guard lock(m_breakLock);
        m_requestOut = true;
        if (cancelledAlready || m_breakPending) {
            m_breakSent = true;
            m_channel->sendBreak();
        }
    }

    AnswerReader response(handler, m_fieldVersion, m_endOfRequest);
    bool timedOut = false;
    bool breakAnswered = false; // the server's break marker came during this call
    // Once the session breaks the call itself, the server has resetWait to
    // answer, however many bytes it still sends.
    std::optional<Clock::time_point> breakDeadline;
    const auto breakOff = [&] {
        if (!breakDeadline)
            breakDeadline = Clock::now() + resetWait;
        breakCall();
    };
    for (;;) {
        // The user's break from another thread gives the server resetWait
        // too: the wait wakes now and then to see whether one went out.
        if (!breakDeadline && breakWentOut())
            breakDeadline = Clock::now() + resetWait;
        const Clock::time_point until = breakDeadline ? *breakDeadline : deadline;
        NetChannel::Packet packet;
        if (!receive(packet, until, breakDeadline ? until : Clock::now() + breakLookout)) {
            if (Clock::now() < until)
                continue;
            // Past the call timeout, a break left unanswered loses the
            // session; the message still says what struck first.
            if (timedOut)
                throw thinFailure(ThinTexts::callTimedOut(unsigned(m_callTimeout.count())), true);
            if (breakDeadline)
                throw linkSilent();
            qCInfo(dbSql) << "call timeout of" << m_callTimeout.count() << "ms: breaking the call";
            timedOut = true;
            breakOff();
            continue;
        }
        switch (packet.header.type) {
        case ns::PacketType::Data: {
            const thinwire::ByteView payload = payloadOf(packet);
            if (response.abandoned)
                continue;
            response.add(payload);
            if (!response.worthReading(m_channel->hasInput()))
                continue;
            if (!response.readMessages()) {
                if (response.abandoned)
                    breakOff();
                continue;
            }
            if (response.hasLeftover())
                throw thinwire::WireError("answer out of step with its call: bytes after its end");
            if (answerIsWhole(breakAnswered))
                settleLateBreak();
            requireQuiet("after the answer");
            if (timedOut)
                throw thinFailure(ThinTexts::callTimedOut(unsigned(m_callTimeout.count())));
            return response.outcome;
        }
        case ns::PacketType::Control:
            readPastControl(packet);
            continue;
        case ns::PacketType::Marker: {
            // The server took a break: a reset, then its answer anew.
            if (m_channel->markerOf(packet).data == ns::marker::reset)
                continue;
            resetAfterBreak(breakDeadline ? *breakDeadline : Clock::now() + resetWait);
            breakAnswered = true;
            response.discard();
            continue;
        }
        default:
            throw thinwire::WireError("unexpected packet type " + std::to_string(int(packet.header.type)));
        }
    }
}

bool TtcExchange::receive(NetChannel::Packet &packet, Clock::time_point deadline, Clock::time_point wakeBy)
{
    if (!m_channel->receive(packet, deadline, wakeBy))
        return false;
    m_answerBytes += packet.bytes.size();
    if (m_answerBytes > maximumAnswerBytes)
        throw thinwire::WireError("an answer of more than " + std::to_string(maximumAnswerBytes >> 20) + " MiB");
    if (packet.header.type == ns::PacketType::Marker && ++m_markers > maximumMarkers)
        throw thinwire::WireError("more than " + std::to_string(maximumMarkers) + " markers in one answer");
    return true;
}

thinwire::ByteView TtcExchange::payloadOf(const NetChannel::Packet &packet) const
{
    const ns::DataView data = m_channel->dataOf(packet);
    if (data.dataFlags & ns::dataflag::endOfFile)
        throw linkLost();
    return data.payload;
}

// The bytes could be the server's goodbye: reading them tells that apart
// from an answer that belongs to no call.
void TtcExchange::requireQuiet(const char *where)
{
    for (int controls = 0; m_channel->hasInput(); ++controls) {
        NetChannel::Packet packet;
        if (!m_channel->receive(packet, Clock::now() + resetWait))
            throw linkSilent();
        if (packet.header.type == ns::PacketType::Control && controls < maximumMarkers) {
            readPastControl(packet);
            continue;
        }
        if (packet.header.type == ns::PacketType::Data)
            (void)payloadOf(packet);
        throw thinwire::WireError(std::string("answer out of step with its call: packet type ")
                                  + std::to_string(int(packet.header.type)) + " " + where);
    }
}

// A CONTROL packet (a Connection Manager or the server telling of a drain or
// a shutdown) belongs to no call: clients read it past. Its command and
// error numbers go to the log; if the link goes, the next wait says so.
void TtcExchange::readPastControl(const NetChannel::Packet &packet)
{
    const ns::Control control = ns::parseControl(packet.bytes, m_channel->lengthWidth());
    qCInfo(dbSql) << "control packet from the server: command" << control.command << "error" << control.error;
}

bool TtcExchange::breakWentOut()
{
    const std::lock_guard lock(m_breakLock);
    return m_breakSent;
}

bool TtcExchange::answerIsWhole(bool breakAnswered)
{
    const std::lock_guard lock(m_breakLock);
    m_inCall = false;
    return m_breakSent && !breakAnswered;
}

// Data the server sent before it saw the break is dropped on the way.
void TtcExchange::resetAfterBreak(Clock::time_point deadline)
{
    m_channel->sendReset(deadline);
    NetChannel::Packet packet;
    for (;;) {
        if (!receive(packet, deadline))
            throw linkSilent();
        if (packet.header.type == ns::PacketType::Marker && m_channel->markerOf(packet).data == ns::marker::reset)
            return;
    }
}

// The server had sent its whole answer when the break reached it, so it
// takes the break between calls: its break marker, the reset exchange, and
// an answer to the break (ORA-01013) that belongs to no call. All of it is
// read here, so that the next call starts on a quiet link instead of taking
// that answer for its own.
void TtcExchange::settleLateBreak()
{
    const Clock::time_point deadline = Clock::now() + resetWait;
    NetChannel::Packet packet;
    if (!receive(packet, deadline))
        throw linkSilent();
    if (packet.header.type != ns::PacketType::Marker)
        throw thinwire::WireError("packet type " + std::to_string(int(packet.header.type)) + " where a break marker belongs");
    if (m_channel->markerOf(packet).data != ns::marker::reset)
        resetAfterBreak(deadline);
    const Handler noHandler;
    AnswerReader answer(noHandler, m_fieldVersion, m_endOfRequest);
    for (;;) {
        if (!receive(packet, deadline))
            throw linkSilent();
        if (packet.header.type == ns::PacketType::Marker && m_channel->markerOf(packet).data == ns::marker::reset)
            continue;
        if (packet.header.type != ns::PacketType::Data)
            throw thinwire::WireError("packet type " + std::to_string(int(packet.header.type)) + " in the answer to a break");
        answer.add(payloadOf(packet));
        if (answer.worthReading(m_channel->hasInput()) && answer.readMessages())
            break;
    }
    qCInfo(dbSql) << "a break reached the server after its answer; its answer to the break, ORA-"
                  << answer.outcome.errorNumber << ", was read and dropped";
}

void TtcExchange::breakCall() noexcept
{
    const std::lock_guard lock(m_breakLock);
    if (!m_inCall || m_breakSent)
        return;
    if (!m_requestOut) {
        m_breakPending = true;
        return;
    }
    m_breakSent = true;
    m_channel->sendBreak();
}

void TtcExchange::close() noexcept
{
    m_channel->close();
}
