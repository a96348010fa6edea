// The layouts follow the field version the session negotiated; fields this
// session has no use for are read past, each named where it is.
#include "AnswerMessages.h"

#include "TtcCapabilities.h"
#include "TtcLimits.h"
#include "WireError.h"
#include "WireText.h"

#include <string>

using thinwire::ByteReader;
namespace serverpiggyback = thinwire::ttc::serverpiggyback;

namespace {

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

} // namespace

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

void skipServerPiggyback(ByteReader &reader)
{
    const std::uint8_t opcode = reader.takeU8();
    switch (opcode) {
    case serverpiggyback::queryCacheInvalidation:
    case serverpiggyback::traceEvent:
        return;
    case serverpiggyback::osProcessId: {
        const std::uint16_t count = reader.takeUb2();
        reader.skip(1);
        reader.skip(count);
        return;
    }
    case serverpiggyback::sessionStateReturned: {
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
    case serverpiggyback::attributesInSync: {
        reader.takeUb2();
        reader.skip(1);
        const std::uint32_t elements = reader.takeUb4();
        reader.skip(1);
        skipKeywordPairs(reader, elements);
        reader.takeUb4();
        return;
    }
    case serverpiggyback::logicalTransactionId:
        if (reader.takeUb4() > 0)
            skipChunked(reader);
        return;
    case serverpiggyback::replayContext:
        reader.takeUb2();
        reader.skip(1);
        reader.takeUb4();
        reader.takeUb4();
        reader.skip(1);
        if (reader.takeUb4() > 0)
            skipChunked(reader);
        return;
    case serverpiggyback::extendedSync:
        reader.takeUb2();
        reader.skip(1);
        return;
    case serverpiggyback::sessionSignature:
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

void readStatus(ByteReader &reader)
{
    reader.takeUb4(); // call status
    reader.takeUb2(); // end-to-end sequence number
}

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
