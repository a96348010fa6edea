// A response may span many DATA packets and a message may span many of them:
// the payloads gather in one buffer, each message is read from its start,
// and a message cut short at the buffer's end is read again once enough
// bytes are in. Only the bytes of finished messages are dropped. Every wait
// of a call ends at a deadline fixed when it starts (the call timeout, then
// the time the server has to answer a break): bytes arriving never move it.
#include "TtcExchange.h"

#include "DbLogging.h"
#include "ThinFailure.h"
#include "ThinTexts.h"
#include "TtcCapabilities.h"
#include "TtcLimits.h"
#include "WireError.h"
#include "WireText.h"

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
// Markers a call may bring: a break answered, with the resets some servers
// repeat. More is a server that will not stop.
constexpr int maximumMarkers = 32;

void skipChunked(ByteReader &reader)
{
    (void)reader.takeBytesWithLength();
}

// An array of a batch's errors: when its first byte says it is chunked,
// each entry has a UB4 length before it and an end byte follows them.
template <typename SkipEntry>
void skipBatchArray(ByteReader &reader, std::uint32_t count, SkipEntry skipEntry)
{
    if (count == 0)
        return;
    const bool chunked = reader.takeU8() == thinwire::ttc::longLengthMark;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (chunked)
            reader.takeUb4();
        skipEntry();
    }
    if (chunked)
        reader.skip(1);
}

// The error message (type 4) that ends a call: the call's status, the cursor
// and row count, and the error when there is one.
void readErrorInfo(ByteReader &reader, std::uint8_t fieldVersion, CallOutcome &outcome)
{
    reader.takeUb4(); // end-of-call status
    reader.takeUb2(); // end-to-end sequence number
    reader.takeUb4(); // current row number
    reader.takeUb2(); // error number (short form)
    reader.takeUb2(); // array element errors
    reader.takeUb2();
    outcome.cursorId = reader.takeUb2();
    reader.takeSb2(); // error position
    reader.skip(5);   // SQL type, fatal, flags, user cursor options, UPI parameter
    reader.takeU8();  // warning flag
    reader.takeUb4(); // rowid: block address
    reader.takeUb2(); //        partition
    reader.skip(1);
    reader.takeUb4(); //        block
    reader.takeUb2(); //        slot
    reader.takeUb4(); // OS error
    reader.skip(2);   // statement error, call number
    reader.takeUb2(); // padding
    reader.takeUb4(); // successful iterations
    if (reader.takeUb4() > 0)
        skipChunked(reader); // logical rowid
    skipBatchArray(reader, reader.takeUb2(), [&reader] { reader.takeUb2(); }); // error codes
    skipBatchArray(reader, reader.takeUb4(), [&reader] { reader.takeUb4(); }); // row offsets
    const std::uint16_t batchMessages = reader.takeUb2();
    if (batchMessages > 0) {
        reader.skip(1);
        for (std::uint16_t i = 0; i < batchMessages; ++i) {
            reader.takeUb2();
            skipChunked(reader);
            reader.skip(2);
        }
    }
    outcome.errorNumber = reader.takeUb4();
    outcome.rowCount = reader.takeUb8();
    if (fieldVersion >= ttc::fieldversion::v20_1) {
        reader.takeUb4(); // SQL type
        reader.takeUb4(); // server checksum
    }
    if (outcome.errorNumber != 0)
        outcome.errorText = textOf(reader.takeBytesWithLength()).trimmed();
}

void readWarning(ByteReader &reader, CallOutcome &outcome)
{
    const std::uint16_t number = reader.takeUb2();
    const std::uint16_t length = reader.takeUb2();
    reader.takeUb2(); // flags
    if (number != 0 && length > 0) {
        outcome.warningNumber = number;
        outcome.warningText = textOf(reader.takeBytesWithLength()).trimmed();
    }
}

// What the server adds to a response of its own accord; nothing of it
// matters to the views, but each must be read past.
void skipServerPiggyback(ByteReader &reader)
{
    const std::uint8_t opcode = reader.takeU8();
    switch (opcode) {
    case 1: // query cache invalidation
    case 3: // trace event
        return;
    case 2: { // operating-system process id
        const std::uint16_t count = reader.takeUb2();
        reader.skip(1);
        reader.skip(count);
        return;
    }
    case 4: { // session state returned
        reader.takeUb2();
        reader.skip(1);
        const std::uint16_t elements = reader.takeUb2();
        if (elements > 0) {
            reader.skip(1);
            skipKeywordPairs(reader, elements);
        }
        reader.takeUb4();
        reader.takeUb4();
        reader.takeUb2();
        return;
    }
    case 5: { // session attributes in sync
        reader.takeUb2();
        reader.skip(1);
        const std::uint32_t elements = reader.takeUb4();
        reader.skip(1);
        skipKeywordPairs(reader, elements);
        reader.takeUb4();
        return;
    }
    case 7: // logical transaction id
        if (reader.takeUb4() > 0)
            skipChunked(reader);
        return;
    case 8: // application continuity replay context
        reader.takeUb2();
        reader.skip(1);
        reader.takeUb4();
        reader.takeUb4();
        reader.skip(1);
        if (reader.takeUb4() > 0)
            skipChunked(reader);
        return;
    case 9: // extended sync
        reader.takeUb2();
        reader.skip(1);
        return;
    case 10: // session signature
        reader.takeUb2();
        reader.skip(1);
        reader.takeUb8();
        reader.takeUb8();
        reader.takeUb8();
        return;
    default:
        throw thinwire::WireError("unknown server piggyback " + std::to_string(opcode));
    }
}

} // namespace

void skipKeywordPairs(ByteReader &reader, std::uint32_t count)
{
    for (std::uint32_t i = 0; i < count; ++i) {
        if (reader.takeUb2() > 0)
            skipChunked(reader); // key
        if (reader.takeUb2() > 0)
            skipChunked(reader); // value
        reader.takeUb2();        // keyword number or flags
    }
}

// The state of one response being read.
class TtcExchange::Response
{
public:
    Response(TtcExchange &exchange, const Handler &handler) : m_exchange(exchange), m_handler(handler) {}

    // Reads the messages in the buffer; true once the last one was read.
    bool readMessages()
    {
        while (!abandoned && m_start < m_buffer.size()) {
            ByteReader reader(thinwire::ByteView(m_buffer).subspan(m_start));
            bool last = false;
            try {
                last = readMessage(reader);
            } catch (const thinwire::WireCutShort &cut) {
                // The rest of the message is in packets still to come.
                m_needed = m_start + cut.neededEnd();
                m_tried = m_buffer.size() - m_start;
                return false;
            } catch (const thinwire::WireError &error) {
                throw badPacket(error.what());
            }
            m_start += reader.position();
            m_needed = 0;
            m_tried = 0;
            if (last)
                return true;
        }
        return false;
    }

    // Whether a message cut short is worth reading again now: not before the
    // bytes it needs are in, and then once what came since the last try at
    // least doubled it, or nothing more is on its way. So a message spread
    // over many packets is read a few times, not once per packet.
    bool worthReading(const NetChannel &channel) const
    {
        if (m_buffer.size() < m_needed)
            return false;
        return m_buffer.size() - m_start >= 2 * m_tried || !channel.hasInput();
    }

    void add(thinwire::ByteView payload)
    {
        // Finished messages' bytes go once they are most of the buffer.
        if (m_start > m_buffer.size() / 2) {
            m_buffer.erase(m_buffer.begin(), m_buffer.begin() + std::ptrdiff_t(m_start));
            m_needed -= std::min(m_needed, m_start);
            m_start = 0;
        }
        m_buffer.insert(m_buffer.end(), payload.begin(), payload.end());
    }

    // Bytes after the message that ended the answer.
    bool hasLeftover() const { return m_start < m_buffer.size(); }

    // After a reset the server starts its answer afresh.
    void discard()
    {
        m_buffer.clear();
        m_start = 0;
        m_needed = 0;
        m_tried = 0;
        abandoned = false;
    }

    CallOutcome outcome;
    bool abandoned = false; // the handler gave up on the rest

private:
    bool readMessage(ByteReader &reader)
    {
        const std::uint8_t type = reader.takeU8();
        switch (m_handler ? m_handler(type, reader) : Handled::NotMine) {
        case Handled::Read:
            return false;
        case Handled::ReadAndLast:
            return true;
        case Handled::Abandon:
            abandoned = true;
            return false;
        case Handled::NotMine:
            break;
        }
        const bool endsAtStatus = !m_exchange.m_endOfRequest;
        switch (type) {
        case ttc::message::error: {
            CallOutcome read = outcome;
            readErrorInfo(reader, m_exchange.m_fieldVersion, read);
            outcome = read;
            return endsAtStatus;
        }
        case ttc::message::status:
            reader.takeUb4(); // call status
            reader.takeUb2(); // end-to-end sequence number
            return endsAtStatus;
        case ttc::message::warning: {
            CallOutcome read = outcome;
            readWarning(reader, read);
            outcome = read;
            return false;
        }
        case ttc::message::serverPiggyback:
            skipServerPiggyback(reader);
            return false;
        case ttc::message::endOfRequest:
            return true;
        default:
            throw thinwire::WireError("unexpected message type " + std::to_string(type));
        }
    }

    TtcExchange &m_exchange;
    const Handler &m_handler;
    thinwire::Bytes m_buffer;
    std::size_t m_start = 0;  // where the next message begins
    std::size_t m_needed = 0; // the buffer holds no whole message before this size
    std::size_t m_tried = 0;  // the unread bytes when the message was last tried
};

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

    Response response(*this, handler);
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
        NetChannel::Packet packet;
        if (!receive(packet, breakDeadline ? *breakDeadline : deadline)) {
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
            if (!response.worthReading(*m_channel))
                continue;
            if (!response.readMessages()) {
                if (response.abandoned)
                    breakOff();
                continue;
            }
            if (response.hasLeftover())
                throw badPacket("answer out of step with its call: bytes after its end");
            if (answerIsWhole(breakAnswered))
                settleLateBreak();
            requireQuiet("after the answer");
            if (timedOut)
                throw thinFailure(ThinTexts::callTimedOut(unsigned(m_callTimeout.count())));
            return response.outcome;
        }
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
            throw badPacket("unexpected packet type " + std::to_string(int(packet.header.type)));
        }
    }
}

bool TtcExchange::receive(NetChannel::Packet &packet, Clock::time_point deadline)
{
    if (!m_channel->receive(packet, deadline))
        return false;
    m_answerBytes += packet.bytes.size();
    if (m_answerBytes > maximumAnswerBytes)
        throw badPacket("an answer of more than " + std::to_string(maximumAnswerBytes >> 20) + " MiB");
    if (packet.header.type == ns::PacketType::Marker && ++m_markers > maximumMarkers)
        throw badPacket("more than " + std::to_string(maximumMarkers) + " markers in one answer");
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
    if (!m_channel->hasInput())
        return;
    NetChannel::Packet packet;
    if (!m_channel->receive(packet, Clock::now() + resetWait))
        throw linkSilent();
    if (packet.header.type == ns::PacketType::Data)
        (void)payloadOf(packet);
    throw badPacket(std::string("answer out of step with its call: packet type ")
                    + std::to_string(int(packet.header.type)) + " " + where);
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
        throw badPacket("packet type " + std::to_string(int(packet.header.type)) + " where a break marker belongs");
    if (m_channel->markerOf(packet).data != ns::marker::reset)
        resetAfterBreak(deadline);
    const Handler noHandler;
    Response answer(*this, noHandler);
    for (;;) {
        if (!receive(packet, deadline))
            throw linkSilent();
        if (packet.header.type == ns::PacketType::Marker && m_channel->markerOf(packet).data == ns::marker::reset)
            continue;
        if (packet.header.type != ns::PacketType::Data)
            throw badPacket("packet type " + std::to_string(int(packet.header.type)) + " in the answer to a break");
        answer.add(payloadOf(packet));
        if (answer.worthReading(*m_channel) && answer.readMessages())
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
