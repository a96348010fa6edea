#include "ClientMessages.h"

#include "PacketChannel.h"
#include "WireError.h"

#include <exception>

namespace standin {
namespace {

using thinwire::ByteReader;

constexpr std::uint16_t utf8Charset = 873;
constexpr std::size_t fieldVersionCompileCap = 7;
constexpr std::size_t ttc4CompileCap = 40;
constexpr std::uint8_t endOfRequestCapability = 0x20; // in ttc4
constexpr std::size_t timeZoneRuntimeCap = 1;
constexpr std::uint8_t timeZoneExtended = 0x01;
constexpr std::size_t timeZoneBytes = 11;
constexpr std::uint8_t lowestProtocolVersion = 6;

// Execute options.
constexpr std::uint32_t optionBind = 0x08;
constexpr std::uint32_t optionDefine = 0x10;
constexpr std::uint32_t optionExecute = 0x20;
constexpr std::uint32_t optionFetch = 0x40;
constexpr std::size_t executeArrayLength = 13;

void expectType(ByteReader &reader, std::uint8_t type)
{
    const std::uint8_t got = reader.takeU8();
    if (got != type)
        throw ProtocolViolation("message type " + std::to_string(got) + " where " + std::to_string(type)
                                + " belongs");
}

void expectEnd(const ByteReader &reader, const char *what)
{
    if (!reader.atEnd())
        throw ProtocolViolation(std::to_string(reader.remaining()) + " bytes after the " + what);
}

std::uint16_t takeLittleEndian16(ByteReader &reader)
{
    const std::uint8_t low = reader.takeU8();
    return std::uint16_t(reader.takeU8() << 8 | low);
}

std::string takeText(ByteReader &reader)
{
    const std::optional<thinwire::Bytes> bytes = reader.takeBytesWithLength();
    return bytes ? std::string(thinwire::textOf(*bytes)) : std::string();
}

// How a client writes a text whose length it announced earlier in the call:
// with a length prefix of its own again (ours, the npm client's), or bare
// (python-oracledb's user name and statement). A server reads both;
// readWithText tries the prefixed form first.
enum class TextForm { Prefixed, Bare };

// The prefixed reading met a text of another length than announced.
class NotPrefixed : public std::exception
{
};

std::string takeAnnouncedText(ByteReader &reader, std::uint32_t length, TextForm form)
{
    if (form == TextForm::Bare)
        return std::string(thinwire::textOf(reader.takeBytes(length)));
    std::string text = takeText(reader);
    if (text.size() != length)
        throw NotPrefixed();
    return text;
}

// `read(reader, form)` in the prefixed form, else in the bare one; the one
// that ends where the request ends is it. When neither does and one ran out
// of bytes, the request may go on in the next packet.
template <class Read>
Call readWithText(ByteReader &reader, const char *what, Read read)
{
    bool cutShort = false;
    for (const TextForm form : {TextForm::Prefixed, TextForm::Bare}) {
        ByteReader attempt = reader;
        try {
            // The request goes into the Call only once it is whole: a Call
            // made inside the try and moved out of it had GCC see its
            // members maybe unset (-Wmaybe-uninitialized).
            auto request = read(attempt, form);
            if (attempt.atEnd()) {
                reader = attempt;
                return Call(std::move(request));
            }
        } catch (const thinwire::WireError &) {
            cutShort = true;
        } catch (const NotPrefixed &) {
        }
    }
    if (cutShort)
        throw thinwire::WireError(std::string(what) + " cut short");
    throw ProtocolViolation(std::string(what) + " of another length than announced");
}

LogonRequest readLogon(ByteReader &reader, bool phaseTwo, TextForm form)
{
    LogonRequest logon;
    logon.phaseTwo = phaseTwo;
    const bool hasUser = reader.takeU8() != 0;
    const std::uint32_t userLength = reader.takeUb4();
    logon.mode = reader.takeUb4();
    if (reader.takeU8() != 1)
        throw ProtocolViolation("logon without its key/value pairs");
    const std::uint32_t pairs = reader.takeUb4();
    reader.skip(2); // the pointers of the pair arrays
    if (hasUser)
        logon.user = takeAnnouncedText(reader, userLength, form);
    for (std::uint32_t i = 0; i < pairs; ++i) {
        thinwire::KeyValue pair = reader.takeKeyValue();
        logon.values[pair.key] = std::move(pair.value);
    }
    return logon;
}

ExecuteRequest readExecute(ByteReader &reader, std::uint8_t fieldVersion, TextForm form)
{
    const std::uint32_t options = reader.takeUb4();
    const std::uint32_t cursorId = reader.takeUb4();
    const bool hasSql = reader.takeU8() != 0;
    const std::uint32_t sqlLength = reader.takeUb4();
    reader.skip(1); // pointer to the array of integers
    if (reader.takeUb4() != executeArrayLength)
        throw ProtocolViolation("execute with an integer array of another length");
    reader.skip(3); // output pointers and the prefetch buffer size
    const std::uint32_t iterations = reader.takeUb4();
    reader.takeUb4(); // longest LONG value
    reader.skip(1);
    const std::uint32_t binds = reader.takeUb4();
    reader.skip(5);
    reader.skip(1);
    const std::uint32_t defines = reader.takeUb4();
    reader.takeUb4(); // registration id, low half
    reader.skip(3);
    reader.takeUb4();
    reader.skip(1);
    reader.takeUb4();
    reader.takeUb4(); // registration id, high half
    reader.skip(1);
    reader.takeUb4(); // DML row counts
    reader.skip(1);
    if (fieldVersion >= ttc::fieldversion::v12_2) {
        reader.skip(1);
        reader.takeUb4(); // SQL signature
        reader.skip(1);
        reader.takeUb4(); // SQL id
        reader.skip(1);
        if (fieldVersion >= ttc::fieldversion::v12_2_ext1) {
            reader.skip(1);
            reader.takeUb4(); // chunk ids
        }
    }
    std::optional<std::string> sql;
    if (hasSql)
        sql = takeAnnouncedText(reader, sqlLength, form);
    for (std::size_t i = 0; i < executeArrayLength; ++i)
        reader.takeUb4();
    if (binds != 0 || (options & optionBind))
        throw ProtocolViolation("bind variables, which none of the known statements has");
    if (defines != 0 || (options & optionDefine))
        throw ProtocolViolation("column defines, which this server does not serve");
    if (!(options & optionExecute))
        throw ProtocolViolation("a parse or describe without execute, which this server does not serve");
    if (!sql && cursorId == 0)
        throw ProtocolViolation("execute without a statement or a cursor");
    // Built whole, every member from what was read.
    return ExecuteRequest{options, cursorId, std::move(sql), (options & optionFetch) ? iterations : 0};
}

// Clients wrap the sequence number after 255 to 0 (the npm client, ours) or to
// 1 (python-oracledb); a server takes either and goes on from the one sent.
bool inStep(std::uint8_t sequence, std::uint8_t expected)
{
    return sequence == expected || (expected == 0 && sequence == 1);
}

std::vector<std::uint32_t> readCursorList(ByteReader &reader)
{
    reader.skip(1); // pointer
    const std::uint32_t count = reader.takeUb4();
    std::vector<std::uint32_t> cursors;
    for (std::uint32_t i = 0; i < count; ++i)
        cursors.push_back(reader.takeUb4());
    return cursors;
}

} // namespace

ProtocolRequest readProtocolRequest(ByteReader &reader)
{
    expectType(reader, ttc::message::protocol);
    if (reader.takeU8() < lowestProtocolVersion)
        throw ProtocolViolation("protocol version below 8.1");
    while (reader.takeU8() != 0) {
        // further versions the client speaks
    }
    ProtocolRequest request;
    for (std::uint8_t c = reader.takeU8(); c != 0; c = reader.takeU8())
        request.driverName.push_back(static_cast<char>(c));
    expectEnd(reader, "protocol message");
    return request;
}

DataTypesRequest readDataTypesRequest(ByteReader &reader)
{
    expectType(reader, ttc::message::dataTypes);
    if (takeLittleEndian16(reader) != utf8Charset || takeLittleEndian16(reader) != utf8Charset)
        throw ProtocolViolation("a client character set other than AL32UTF8");
    reader.skip(1); // encoding flags
    DataTypesRequest request;
    const std::optional<thinwire::Bytes> compileCaps = reader.takeBytesWithLength();
    const std::optional<thinwire::Bytes> runtimeCaps = reader.takeBytesWithLength();
    if (!compileCaps || compileCaps->size() <= fieldVersionCompileCap || !runtimeCaps
        || runtimeCaps->size() <= timeZoneRuntimeCap)
        throw ProtocolViolation("data types message without capabilities");
    request.fieldVersion = (*compileCaps)[fieldVersionCompileCap];
    request.endOfRequest =
        compileCaps->size() > ttc4CompileCap && ((*compileCaps)[ttc4CompileCap] & endOfRequestCapability) != 0;
    request.timeZoneSent = ((*runtimeCaps)[timeZoneRuntimeCap] & timeZoneExtended) != 0;
    if (request.timeZoneSent)
        reader.skip(timeZoneBytes);
    for (std::uint16_t type = reader.takeU16(); type != 0; type = reader.takeU16()) {
        const std::uint16_t conversion = reader.takeU16();
        const std::uint16_t representation = reader.takeU16();
        reader.takeU16();
        request.types.push_back({type, conversion, representation});
    }
    expectEnd(reader, "data types message");
    return request;
}

CallRequest readCallRequest(ByteReader &reader, std::uint8_t fieldVersion, std::uint8_t expectedSequence,
                            std::uint8_t &nextSequence)
{
    CallRequest request;
    for (;;) {
        const std::uint8_t type = reader.takeU8();
        if (type != ttc::message::function && type != ttc::message::piggyback)
            throw ProtocolViolation("message type " + std::to_string(type) + " where a call belongs");
        const std::uint8_t function = reader.takeU8();
        const std::uint8_t sequence = reader.takeU8();
        if (!inStep(sequence, expectedSequence))
            throw ProtocolViolation("sequence number " + std::to_string(sequence) + " where "
                                    + std::to_string(expectedSequence) + " comes next");
        expectedSequence = std::uint8_t(sequence + 1);
        // From 23.1 on every function and piggyback carries the token that
        // pairs a pipelined request with its answer; this server answers in
        // order and ignores it.
        if (fieldVersion >= ttc::fieldversion::v23_1_ext1)
            reader.takeUb8();
        if (type == ttc::message::piggyback) {
            if (function != ttc::function::closeCursors && function != ttc::function::cancelCursors)
                throw ProtocolViolation("piggybacked function " + std::to_string(function));
            const std::vector<std::uint32_t> cursors = readCursorList(reader);
            request.cursorsToClose.insert(request.cursorsToClose.end(), cursors.begin(), cursors.end());
            continue;
        }
        request.sequence = sequence;
        switch (function) {
        case ttc::function::authPhaseOne:
        case ttc::function::authPhaseTwo:
            request.call = readWithText(reader, "logon user name", [&](ByteReader &from, TextForm form) {
                return readLogon(from, function == ttc::function::authPhaseTwo, form);
            });
            break;
        case ttc::function::execute:
            request.call = readWithText(reader, "statement text", [&](ByteReader &from, TextForm form) {
                return readExecute(from, fieldVersion, form);
            });
            break;
        case ttc::function::reexecute:
        case ttc::function::reexecuteAndFetch: {
            ReexecuteRequest reexecute;
            reexecute.cursorId = reader.takeUb4();
            reexecute.rowsWanted = reader.takeUb4();
            reader.takeUb4();
            reader.takeUb4();
            reexecute.withRows = function == ttc::function::reexecuteAndFetch;
            request.call = reexecute;
            break;
        }
        case ttc::function::fetch: {
            FetchRequest fetch;
            fetch.cursorId = reader.takeUb4();
            fetch.rowsWanted = reader.takeUb4();
            request.call = fetch;
            break;
        }
        case ttc::function::logoff:
        case ttc::function::commit:
        case ttc::function::rollback:
        case ttc::function::ping:
            request.call = PlainCall{function};
            break;
        default:
            throw ProtocolViolation("function " + std::to_string(function));
        }
        expectEnd(reader, "call");
        nextSequence = expectedSequence;
        return request;
    }
}

} // namespace standin
