// One TTC round trip at a time over a NetChannel: sends a request, reads
// the response's messages until its end, and hands what every response may
// carry to AnswerMessages; the caller's handler reads the messages of its
// own call.
// It also owns the break: a break marker from any thread, the reset
// exchange that follows, and the call timeout, which breaks the call
// itself.
// Threads: the worker makes every call but breakCall(), which any thread
// may make while the exchange lives.
#pragma once

#include "AnswerReader.h"
#include "ByteWriter.h"
#include "NetChannel.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

class TtcExchange
{
public:
    using Milliseconds = NetChannel::Milliseconds;

    explicit TtcExchange(std::unique_ptr<NetChannel> channel);

    using Handled = ::Handled;
    using Handler = AnswerHandler;

    // Sends `request` and reads its whole response. Returns how it ended.
    // Throws Failure when the link is lost or silent, the response breaks
    // the protocol or is out of step with the call (bytes before the request
    // or after the answer), the answer grows past maximumAnswerBytes, or the
    // call timeout struck (ORA-03156; the session stays usable when the
    // server answers the break in time, and is lost when it does not). When
    // `cancelled` already says so as the call starts, the call is broken as
    // soon as its request is out, as a breakCall() then would.
    CallOutcome call(thinwire::ByteView request, const Handler &handler, const std::function<bool()> &cancelled = {});

    // Adds a function call's header to `writer`: message type, function
    // code, sequence number (and the token of newer servers).
    void beginCall(thinwire::ByteWriter &writer, std::uint8_t function);
    // Adds a piggybacked function's header to `writer`; piggybacks go before
    // the call they ride on.
    void beginPiggyback(thinwire::ByteWriter &writer, std::uint8_t function);

    // The field version both sides speak, once the negotiation set it.
    std::uint8_t fieldVersion() const { return m_fieldVersion; }
    void setFieldVersion(std::uint8_t version) { m_fieldVersion = version; }
    // The response ends with an end-of-request message (both sides agreed).
    void setEndOfRequest(bool on) { m_endOfRequest = on; }
    bool endOfRequestOffered() const { return m_channel->endOfRequestOffered(); }
    // The listener that accepted the connection.
    const ListenerAddress &peer() const { return m_channel->peer(); }

    // Round trips longer than this are broken and fail (0: no limit).
    void setCallTimeout(unsigned milliseconds) { m_callTimeout = Milliseconds(milliseconds); }

    // The interrupt every wait watches until the logon is done; null: none.
    void setInterrupt(std::shared_ptr<Interrupt> interrupt) { m_channel->setInterrupt(std::move(interrupt)); }

    // The most bytes one call's answer may bring, packets and all: far more
    // than 100 rows of any view, far less than a server that streams without
    // end could fill memory with.
    static constexpr std::size_t maximumAnswerBytes = 32u << 20;

    // Breaks the running call; harmless when none runs. Any thread.
    void breakCall() noexcept;

    // Tells the server the session ends and closes the link; never waits.
    void close() noexcept;

private:
    using Clock = NetChannel::Clock;

    // The next packet by `deadline` (or false at `wakeBy`), counted against
    // the call's answer bytes.
    bool receive(NetChannel::Packet &packet, Clock::time_point deadline,
                 Clock::time_point wakeBy = NetChannel::never);
    // A break went out for the running call.
    bool breakWentOut();
    // The payload of a DATA packet; throws the lost session when the server
    // marked it the end of the connection.
    thinwire::ByteView payloadOf(const NetChannel::Packet &packet) const;
    // Throws the lost session when the server sent bytes no call asked for;
    // reads CONTROL packets past.
    void requireQuiet(const char *where);
    void readPastControl(const NetChannel::Packet &packet);
    // Called once the call's answer is whole: no break goes out for it from
    // now on. True when one went out that the server did not answer during
    // the call: it reached the server after the answer.
    bool answerIsWhole(bool breakAnswered);
    // Answers the server's break marker with a reset and waits, until
    // `deadline`, for the server's reset; the server's answer to the break
    // comes next.
    void resetAfterBreak(Clock::time_point deadline);
    // Reads the server's handling of a break that came after its answer.
    void settleLateBreak();

    std::unique_ptr<NetChannel> m_channel;
    std::uint8_t m_sequence = 0;
    std::uint8_t m_fieldVersion = 0;
    bool m_endOfRequest = false;
    Milliseconds m_callTimeout{0};
    std::size_t m_answerBytes = 0; // of the running call
    int m_markers = 0;             // of the running call
    // A break is sent only while a call runs, and only once the call's
    // request is out, so that it never lands inside it: one that comes while
    // the request is being sent waits for it. One that reaches the server
    // after its whole answer is settled before the call returns, so the next
    // call never meets it. The flags are guarded by m_breakLock.
    std::mutex m_breakLock;
    bool m_inCall = false;
    bool m_requestOut = false;
    bool m_breakPending = false;
    bool m_breakSent = false;
};
