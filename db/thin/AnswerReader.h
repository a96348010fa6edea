// The messages of one TTC answer as its DATA packets come: the payloads
// gather in one buffer, each message is read from its start, and a message
// cut short at the buffer's end is read again once enough bytes are in;
// only the bytes of finished messages are dropped. The call's own messages
// go to its handler, what every answer carries to AnswerMessages.
// Threads: the worker's, one answer at a time.
#pragma once

#include "AnswerMessages.h"
#include "ByteReader.h"
#include "Bytes.h"

#include <cstddef>
#include <cstdint>
#include <functional>

// What a handler says of a message it was handed. Abandon: the rest of the
// answer cannot be read (a column of a type this session does not know);
// the call is broken off, the server's rows up to its break marker are
// dropped, and the call ends with the server's answer to the break.
// CutShort: as WireCutShort, the message runs past the bytes at hand and
// nothing was changed, without an exception's cost (a row is cut at almost
// every packet's end).
enum class Handled { NotMine, Read, ReadAndLast, Abandon, CutShort };
// Reads one message of type `type` from `reader`, which starts after the
// type byte. It must change nothing before the whole message is read: when
// the message is cut short (WireCutShort), it is read again from its start
// once more bytes came.
using AnswerHandler = std::function<Handled(std::uint8_t type, thinwire::ByteReader &reader)>;

class AnswerReader
{
public:
    // The answer of a server speaking `fieldVersion`, ending with an
    // end-of-request message when `endOfRequest`, else at its error or
    // status message.
    AnswerReader(const AnswerHandler &handler, std::uint8_t fieldVersion, bool endOfRequest);

    void add(thinwire::ByteView payload);

    // Whether a message cut short is worth reading again now: not before the
    // bytes it needs are in, and then once what came since the last try at
    // least doubled it, or `moreOnItsWay` is false. So a message spread over
    // many packets is read a few times, not once per packet.
    bool worthReading(bool moreOnItsWay) const;

    // Reads the messages in the buffer; true once the last one was read.
    // Throws WireError on a message that breaks the protocol.
    bool readMessages();

    // Bytes after the message that ended the answer.
    bool hasLeftover() const { return m_start < m_buffer.size(); }

    // After a reset the server starts its answer afresh.
    void discard();

    CallOutcome outcome;
    bool abandoned = false; // the handler gave up on the rest

private:
    enum class Step { Next, Last, CutShort };
    // Reads one message.
    Step readMessage(thinwire::ByteReader &reader);
    // The message at m_start is cut short: it is read again once the buffer
    // reaches `neededEnd` and what came since doubled it.
    void waitForMore(std::size_t neededEnd);

    const AnswerHandler &m_handler;
    std::uint8_t m_fieldVersion;
    bool m_endOfRequest;
    thinwire::Bytes m_buffer;
    std::size_t m_start = 0;  // where the next message begins
    std::size_t m_needed = 0; // the buffer holds no whole message before this size
    std::size_t m_tried = 0;  // the unread bytes when the message was last tried
};
