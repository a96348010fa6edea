// A response may span many DATA packets and a message may span two of them:
// the payloads gather in one buffer, each message is read from its start,
// and a message cut short at the buffer's end is read again once the next
// packet is in. Only the bytes of finished messages are dropped.
#include "TtcExchange.h"

#include "DbLogging.h"
#include "OracleMessages.h"
#include "ThinFailure.h"
#include "TtcCapabilities.h"
#include "TtcLimits.h"
#include "WireError.h"
#include "WireText.h"

#include <chrono>

namespace ns = thinwire::ns;
using thinwire::ByteReader;

namespace {

using Clock = std::chrono::steady_clock;
using Milliseconds = TtcExchange::Milliseconds;

// How long the server has to answer a break the session sent itself (the
// call timeout struck, or the response could not be read on): past it, the
// link is taken for lost.
constexpr Milliseconds resetWait{5000};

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
            } catch (const thinwire::WireCutShort &) {
                return false; // the rest of the message is in a packet still to come
            } catch (const thinwire::WireError &error) {
                throw badPacket(error.what());
            }
            m_start += reader.position();
            if (last)
                return true;
        }
        return false;
    }

    void add(thinwire::ByteView payload)
    {
        // Finished messages' bytes go once they are most of the buffer.
        if (m_start > m_buffer.size() / 2) {
            m_buffer.erase(m_buffer.begin(), m_buffer.begin() + std::ptrdiff_t(m_start));
            m_start = 0;
        }
        m_buffer.insert(m_buffer.end(), payload.begin(), payload.end());
    }

    // After a reset the server starts its answer afresh.
    void discard()
    {
        m_buffer.clear();
        m_start = 0;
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
    std::size_t m_start = 0;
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

    const bool cancelledAlready = cancelled && cancelled();
    m_channel->send(request);
    {
        const std::lock_guard lock(m_breakLock);
        m_requestOut = true;
        if (cancelledAlready || m_breakPending) {
            m_breakSent = true;
            m_channel->sendBreak();
        }
    }

    Response response(*this, handler);
    const Clock::time_point start = Clock::now();
    bool timedOut = false;
    bool breakAnswered = false; // the server's break marker came during this call
    for (;;) {
        Milliseconds wait{-1};
        if (timedOut || response.abandoned)
            wait = resetWait;
        else if (m_callTimeout.count() > 0)
            wait = std::max(Milliseconds(0), m_callTimeout - std::chrono::duration_cast<Milliseconds>(Clock::now() - start));
        NetChannel::Packet packet;
        if (!m_channel->receive(packet, wait)) {
            if (timedOut || response.abandoned)
                throw linkSilent();
            qCInfo(dbSql) << "call timeout of" << m_callTimeout.count() << "ms: breaking the call";
            timedOut = true;
            breakCall();
            continue;
        }
        switch (packet.header.type) {
        case ns::PacketType::Data: {
            const thinwire::ByteView payload = payloadOf(packet);
            if (response.abandoned)
                continue;
            response.add(payload);
            if (!response.readMessages()) {
                if (response.abandoned)
                    breakCall();
                continue;
            }
            if (answerIsWhole(breakAnswered))
                settleLateBreak();
            if (timedOut)
                throw thinFailure(oracleMessage(3156));
            return response.outcome;
        }
        case ns::PacketType::Marker: {
            // The server took a break: a reset, then its answer anew.
            if (m_channel->markerOf(packet).data == ns::marker::reset)
                continue;
            resetAfterBreak();
            breakAnswered = true;
            response.discard();
            continue;
        }
        default:
            throw badPacket("unexpected packet type " + std::to_string(int(packet.header.type)));
        }
    }
}

thinwire::ByteView TtcExchange::payloadOf(const NetChannel::Packet &packet) const
{
    const ns::DataView data = m_channel->dataOf(packet);
    if (data.dataFlags & ns::dataflag::endOfFile)
        throw linkLost();
    return data.payload;
}

bool TtcExchange::answerIsWhole(bool breakAnswered)
{
    const std::lock_guard lock(m_breakLock);
    m_inCall = false;
    return m_breakSent && !breakAnswered;
}

void TtcExchange::resetAfterBreak()
{
    m_channel->sendReset();
    NetChannel::Packet packet;
    for (;;) {
        if (!m_channel->receive(packet, resetWait))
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
    NetChannel::Packet packet;
    if (!m_channel->receive(packet, resetWait))
        throw linkSilent();
    if (packet.header.type != ns::PacketType::Marker)
        throw badPacket("packet type " + std::to_string(int(packet.header.type)) + " where a break marker belongs");
    if (m_channel->markerOf(packet).data != ns::marker::reset)
        resetAfterBreak();
    const Handler noHandler;
    Response answer(*this, noHandler);
    for (;;) {
        if (!m_channel->receive(packet, resetWait))
            throw linkSilent();
        if (packet.header.type != ns::PacketType::Data)
            throw badPacket("packet type " + std::to_string(int(packet.header.type)) + " in the answer to a break");
        answer.add(payloadOf(packet));
        if (answer.readMessages())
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
