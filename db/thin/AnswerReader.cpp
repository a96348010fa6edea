/*
 * Reads a TTC answer message by message as its packets arrive. add() appends each payload to one
 * buffer and compacts it; worthReading() decides whether a retry now pays; readMessages() parses
 * from m_start, first handing each message to the handler and then to the AnswerMessages readers.
 * A message that runs past the buffer moves nothing: its needed end is noted and it is parsed
 * again later from its first byte. discard() empties all state for an answer that starts afresh.
 */
#include "AnswerReader.h"

#include "TtcCodes.h"
#include "WireError.h"

#include <algorithm>
#include <string>

using thinwire::ByteReader;
namespace message = thinwire::ttc::message;

AnswerReader::AnswerReader(const AnswerHandler &handler, std::uint8_t fieldVersion, bool endOfRequest)
    : m_handler(handler), m_fieldVersion(fieldVersion), m_endOfRequest(endOfRequest)
{
}

void AnswerReader::add(thinwire::ByteView payload)
{
    // Finished messages' bytes go once they are most of the buffer.
    if (m_start > m_buffer.size() / 2) {
        // Compacts only when more than half the buffer is read. The needed end moves back by the
        // dropped bytes: with 100 bytes, m_start 60 and m_needed 130, 60 bytes go and m_needed
        // becomes 70.
        m_buffer.erase(m_buffer.begin(), m_buffer.begin() + std::ptrdiff_t(m_start));
        m_needed -= std::min(m_needed, m_start);
        m_start = 0;
    }
    m_buffer.insert(m_buffer.end(), payload.begin(), payload.end());
}

bool AnswerReader::worthReading(bool moreOnItsWay) const
{
    if (m_buffer.size() < m_needed)
        return false;
    // m_tried is 0 after a whole message, so only the needed end matters then; after a cut at 3000
    // unread bytes, the retry waits for 6000.
    return m_buffer.size() - m_start >= 2 * m_tried || !moreOnItsWay;
}

bool AnswerReader::readMessages()
{
    while (!abandoned && m_start < m_buffer.size()) {
        // Each message gets a fresh reader over the unread bytes, so a retry starts at its type
        // byte.
        ByteReader reader(thinwire::ByteView(m_buffer).subspan(m_start));
        Step step = Step::Next;
        try {
            step = readMessage(reader);
        } catch (const thinwire::WireCutShort &cut) {
            // neededEnd counts from the reader's start, which is m_start in the buffer.
            waitForMore(m_start + cut.neededEnd());
            return false;
        }
        if (step == Step::CutShort) {
            // The handler gives no size, so at least one more byte is asked for.
            waitForMore(m_buffer.size() + 1);
            return false;
        }
        // m_start moves only after a whole message was read.
        m_start += reader.position();
        m_needed = 0;
        m_tried = 0;
        if (step == Step::Last)
            return true;
    }
    return false;
}

// The rest of the message is in packets still to come.
void AnswerReader::waitForMore(std::size_t neededEnd)
{
    m_needed = neededEnd;
    m_tried = m_buffer.size() - m_start;
}

void AnswerReader::discard()
{
    m_buffer.clear();
    m_start = 0;
    m_needed = 0;
    m_tried = 0;
    abandoned = false;
}

// Without an end-of-request message, the error or status message ends the answer.
AnswerReader::Step AnswerReader::readMessage(ByteReader &reader)
{
    const std::uint8_t type = reader.takeU8();
    switch (m_handler ? m_handler(type, reader) : Handled::NotMine) {
    case Handled::Read:
        return Step::Next;
    case Handled::ReadAndLast:
        return Step::Last;
    case Handled::Abandon:
        abandoned = true;
        return Step::Next;
    case Handled::CutShort:
        return Step::CutShort;
    case Handled::NotMine:
        break;
    }
    // With end-of-request messages, error and status are not the last; the end-of-request message
    // is.
    const Step ending = m_endOfRequest ? Step::Next : Step::Last;
    switch (type) {
    case message::error: {
        // Reads into a copy, so a message cut short leaves outcome as it was for the retry.
        CallOutcome read = outcome;
        readErrorInfo(reader, m_fieldVersion, read);
        outcome = read;
        return ending;
    }
    case message::status:
        readStatus(reader);
        return ending;
    case message::warning: {
        CallOutcome read = outcome;
        readWarning(reader, read);
        outcome = read;
        return Step::Next;
    }
    case message::serverPiggyback:
        skipServerPiggyback(reader);
        return Step::Next;
    case message::endOfRequest:
        return Step::Last;
    default:
        throw thinwire::WireError("unexpected message type " + std::to_string(type));
    }
}
