// The capability bytes mirror what current thin clients send, so that a
// server treats this session as one of them; only the end-of-request flag
// depends on the ACCEPT. Out-of-band breaks are not offered: the break
// travels in band, as a MARKER packet.
#include "TtcCapabilities.h"

#include "ByteWriter.h"

#include <algorithm>
#include <array>
#include <optional>

namespace ttc {
namespace {

using thinwire::ByteWriter;

// Indexes into the compile-time capabilities, and their values.
enum CompileCapability : std::size_t {
    // Each enumerator is a byte position in the compile-time capability array, not a value.
    // Positions not named here, such as 7, which TtcCapabilities.h names fieldVersionIndex, are
    // either set elsewhere or stay zero. compileCapabilityCount is the array length, so 52 is the
    // last position.
    sqlVersion = 0,
    logonTypes = 4,
    ctbFeatureBackport = 5,
    serverDefineConversion = 8,
    dequeueWithSelector = 9,
    ttc1 = 15,
    oci1 = 16,
    tdsVersion = 17,
    rpcVersion = 18,
    rpcSignature = 19,
    dbfVersion = 21,
    lob = 23,
    ttc2 = 26,
    ub2DataTypes = 27,
    oci2 = 31,
    clientFunctions = 34,
    oci3 = 35,
    ttc3 = 37,
    sessionSignatureVersion = 39,
    ttc4 = 40,
    lob2 = 42,
    ttc5 = 44,
    featureBackport2 = 45,
    vectorFeatures = 52,
    compileCapabilityCount = 53,
};

// This bit goes into ttc4 only when Negotiated::endOfRequest is true. readProtocolAnswer sets that
// flag only when the ACCEPT offered end-of-request and the agreed field version is at least v23_4.
constexpr std::uint8_t endOfRequestCapability = 0x20; // in ttc4

// Starts from a zero-filled array and writes fixed bytes. Only two bytes depend on `negotiated`:
// the field version at fieldVersionIndex and the end-of-request bit in ttc4. Any position left out
// of this function goes to the server as zero.
std::array<std::uint8_t, compileCapabilityCount> compileCapabilities(const Negotiated &negotiated)
{
    std::array<std::uint8_t, compileCapabilityCount> caps{};
    caps[sqlVersion] = 6;
    caps[logonTypes] = 0x08 | 0x02 | 0x20 | 0x40 | 0x80; // O5LOGON, no-password O5, O7, long names and passwords
    // This is the field version after readProtocolAnswer has lowered it to the server's value when
    // the server's is smaller. The server therefore sees the version both sides will speak, not
    // the one this session first asked for.
    caps[fieldVersionIndex] = negotiated.fieldVersion;
    caps[serverDefineConversion] = 1;
    caps[dequeueWithSelector] = 1;
    caps[ttc1] = 0x20 | 0x01 | 0x08; // fast bit vector, end-of-call status, indicator records
    caps[oci1] = 0x10 | 0x80;
    caps[tdsVersion] = 3;
    caps[rpcVersion] = 7;
    caps[rpcSignature] = 3;
    caps[dbfVersion] = 1;
    caps[lob] = 0x01 | 0x02 | 0x40 | 0x08 | 0x80 | 0x04;
    caps[ub2DataTypes] = 1;
    caps[lob2] = 0x01 | 0x04;
    caps[ttc3] = 0x10 | 0x20 | 0x80 | 0x08;
    caps[oci3] = 0x20;
    caps[ttc2] = 0x04;
    caps[oci2] = 0x10;
    caps[clientFunctions] = 12;
    caps[sessionSignatureVersion] = fieldversion::v12_2;
    // For example, with endOfRequest true this byte is 0x04 | 0x20 = 0x24; with it false the byte
    // is just 0x04.
    caps[ttc4] = 0x04 | (negotiated.endOfRequest ? endOfRequestCapability : 0);
    caps[ctbFeatureBackport] = 0x08 | 0x10;
    caps[ttc5] = 0x08 | 0x02 | 0x04 | 0x10 | 0x20;
    caps[featureBackport2] = 0x01 | 0x02;
    caps[vectorFeatures] = 0x01 | 0x02;
    return caps;
}

// Run-time capabilities: 8.1 compatibility, extended time zones, zero-copy
// and 32 KiB strings.
constexpr std::size_t timeZoneCapability = 1;
// timeZoneCapability, ttcCapability and their bit masks are used twice: here to build the client's
// run-time bytes, and in readProtocolAnswer to test the server's bytes. Both sides are therefore
// read at the same positions.
constexpr std::size_t ttcCapability = 6;
constexpr std::uint8_t extendedTimeZone = 0x01;
constexpr std::uint8_t strings32k = 0x04;
std::array<std::uint8_t, 7> runtimeCapabilities(const Negotiated &negotiated)
{
    // With timeZone true the seven bytes are {2, 1, 0, 0, 0, 0, 5}. With it false, byte 1 becomes
    // 0. Byte 6 always carries 0x01 | 0x04.
    return {2, std::uint8_t(negotiated.timeZone ? extendedTimeZone : 0), 0, 0, 0, 0, 0x01 | strings32k};
}

// One row of the data-type table. dataTypesRequest writes each row as three big fields followed by
// a zero field, four 16-bit values in all.
struct DataTypeEntry
{
    std::uint16_t type;
    std::uint16_t conversion;
    std::uint16_t representation; // 1: universal, 10: Oracle's own
};

// Every type the client understands, with the form it wants it in.
constexpr DataTypeEntry dataTypes[] = {
    {1, 1, 1}, {2, 2, 10}, {8, 8, 1}, {12, 12, 10}, {23, 23, 1}, {24, 24, 1}, {25, 25, 1}, {26, 26, 1},
    {27, 27, 10}, {28, 28, 1}, {29, 29, 1}, {30, 30, 1}, {31, 31, 1}, {32, 32, 1}, {33, 33, 1}, {10, 10, 1},
    {11, 11, 1}, {40, 40, 1}, {41, 41, 1}, {117, 117, 1}, {120, 120, 1}, {290, 290, 1}, {291, 291, 1},
    {292, 292, 1}, {293, 293, 1}, {294, 294, 1}, {298, 298, 1}, {299, 299, 1}, {300, 300, 1}, {301, 301, 1},
    {302, 302, 1}, {303, 303, 1}, {304, 304, 1}, {305, 305, 1}, {306, 306, 1}, {307, 307, 1}, {308, 308, 1},
    {309, 309, 1}, {310, 310, 1}, {311, 311, 1}, {312, 312, 1}, {313, 313, 1}, {315, 315, 1}, {316, 316, 1},
    {317, 317, 1}, {318, 318, 1}, {319, 319, 1}, {320, 320, 1}, {321, 321, 1}, {322, 322, 1}, {323, 323, 1},
    {327, 327, 1}, {328, 328, 1}, {329, 329, 1}, {331, 331, 1}, {333, 333, 1}, {334, 334, 1}, {335, 335, 1},
    {336, 336, 1}, {337, 337, 1}, {338, 338, 1}, {339, 339, 1}, {340, 340, 1}, {341, 341, 1}, {342, 342, 1},
    {343, 343, 1}, {344, 344, 1}, {345, 345, 1}, {346, 346, 1}, {348, 348, 1}, {349, 349, 1}, {354, 354, 1},
    {355, 355, 1}, {359, 359, 1}, {363, 363, 1}, {380, 380, 1}, {381, 381, 1}, {382, 382, 1}, {383, 383, 1},
    {384, 384, 1}, {385, 385, 1}, {386, 386, 1}, {387, 387, 1}, {388, 388, 1}, {389, 389, 1}, {390, 390, 1},
    {391, 391, 1}, {393, 393, 1}, {394, 394, 1}, {395, 395, 1}, {396, 396, 1}, {397, 397, 1}, {398, 398, 1},
    {399, 399, 1}, {400, 400, 1}, {401, 401, 1}, {404, 404, 1}, {405, 405, 1}, {406, 406, 1}, {407, 407, 1},
    {413, 413, 1}, {414, 414, 1}, {415, 415, 1}, {416, 416, 1}, {417, 417, 1}, {418, 418, 1}, {419, 419, 1},
    {420, 420, 1}, {421, 421, 1}, {422, 422, 1}, {423, 423, 1}, {424, 424, 1}, {425, 425, 1}, {426, 426, 1},
    {427, 427, 1}, {429, 429, 1}, {430, 430, 1}, {431, 431, 1}, {432, 432, 1}, {433, 433, 1}, {449, 449, 1},
    {450, 450, 1}, {454, 454, 1}, {455, 455, 1}, {456, 456, 1}, {457, 457, 1}, {458, 458, 1}, {459, 459, 1},
    {460, 460, 1}, {461, 461, 1}, {462, 462, 1}, {463, 463, 1}, {466, 466, 1}, {467, 467, 1}, {468, 468, 1},
    {469, 469, 1}, {470, 470, 1}, {471, 471, 1}, {472, 472, 1}, {473, 473, 1}, {474, 474, 1}, {475, 475, 1},
    {476, 476, 1}, {477, 477, 1}, {478, 478, 1}, {479, 479, 1}, {480, 480, 1}, {481, 481, 1}, {482, 482, 1},
    {483, 483, 1}, {484, 484, 1}, {485, 485, 1}, {486, 486, 1}, {490, 490, 1}, {491, 491, 1}, {492, 492, 1},
    {493, 493, 1}, {494, 494, 1}, {495, 495, 1}, {496, 496, 1}, {498, 498, 1}, {499, 499, 1}, {500, 500, 1},
    {501, 501, 1}, {502, 502, 1}, {509, 509, 1}, {510, 510, 1}, {513, 513, 1}, {514, 514, 1}, {516, 516, 1},
    {517, 517, 1}, {518, 518, 1}, {519, 519, 1}, {520, 520, 1}, {521, 521, 1}, {522, 522, 1}, {523, 523, 1},
    {524, 524, 1}, {525, 525, 1}, {526, 526, 1}, {527, 527, 1}, {528, 528, 1}, {529, 529, 1}, {530, 530, 1},
    {531, 531, 1}, {532, 532, 1}, {533, 533, 1}, {534, 534, 1}, {535, 535, 1}, {536, 536, 1}, {537, 537, 1},
    {538, 538, 1}, {539, 539, 1}, {540, 540, 1}, {541, 541, 1}, {542, 542, 1}, {543, 543, 1}, {560, 560, 1},
    {565, 565, 1}, {572, 572, 1}, {573, 573, 1}, {574, 574, 1}, {575, 575, 1}, {576, 576, 1}, {578, 578, 1},
    {563, 563, 1}, {564, 564, 1}, {579, 579, 1}, {580, 580, 1}, {581, 581, 1}, {582, 582, 1}, {583, 583, 1},
    {584, 584, 1}, {585, 585, 1}, {3, 2, 10}, {4, 2, 10}, {5, 1, 1}, {6, 2, 10}, {7, 2, 10}, {9, 1, 1}, {15, 1, 1},
    {39, 39, 1}, {68, 2, 10}, {91, 2, 10}, {94, 1, 1}, {95, 23, 1}, {96, 96, 1}, {97, 96, 1}, {100, 100, 1},
    {101, 101, 1}, {102, 102, 1}, {104, 11, 1}, {106, 106, 1}, {108, 109, 1}, {109, 109, 1}, {110, 111, 1},
    {111, 111, 1}, {112, 112, 1}, {113, 113, 1}, {114, 114, 1}, {115, 115, 1}, {116, 102, 1}, {119, 119, 1},
    {198, 198, 1}, {146, 146, 1}, {152, 2, 10}, {153, 2, 10}, {154, 2, 10}, {155, 1, 1}, {156, 12, 10},
    {172, 2, 10}, {178, 178, 1}, {179, 179, 1}, {180, 180, 1}, {181, 181, 1}, {182, 182, 1}, {183, 183, 1},
    {184, 12, 10}, {185, 185, 1}, {186, 186, 1}, {187, 187, 1}, {188, 188, 1}, {189, 189, 1}, {190, 190, 1},
    {195, 112, 1}, {196, 113, 1}, {197, 114, 1}, {208, 208, 1}, {231, 231, 1}, {232, 231, 1}, {233, 233, 1},
    {241, 109, 1}, {252, 252, 1}, {590, 590, 1}, {591, 591, 1}, {592, 592, 1}, {613, 613, 1}, {614, 614, 1},
    {615, 615, 1}, {616, 616, 1}, {611, 611, 1}, {612, 612, 1}, {593, 593, 1}, {594, 594, 1}, {595, 595, 1},
    {596, 596, 1}, {597, 597, 1}, {598, 598, 1}, {599, 599, 1}, {600, 600, 1}, {601, 601, 1}, {602, 602, 1},
    {603, 603, 1}, {604, 604, 1}, {605, 605, 1}, {622, 622, 1}, {623, 623, 1}, {624, 624, 1}, {625, 625, 1},
    {626, 626, 1}, {627, 627, 1}, {628, 628, 1}, {629, 629, 1}, {630, 630, 1}, {631, 631, 1}, {632, 632, 1},
    {637, 637, 1}, {638, 638, 1}, {636, 636, 1}, {639, 639, 1}, {663, 663, 1}, {640, 640, 1}, {652, 652, 1},
    {646, 646, 1}, {647, 647, 1}, {127, 127, 1}, {660, 660, 1}, {661, 661, 1}, {665, 665, 1}, {668, 668, 1},
    {669, 669, 1}, {670, 670, 1},
};

// Offsets of a duration in the time-zone bytes.
constexpr std::uint32_t durationMid = 0x80000000;
// durationMid and durationOffset are written only into the optional time-zone block of
// dataTypesRequest.
constexpr std::uint8_t durationOffset = 60;

} // namespace

// Builds the protocol message body: its message code, a single offered version byte, a zero ending
// the version list, a text, and a closing NUL.
thinwire::Bytes protocolRequest()
{
    ByteWriter writer;
    writer.putU8(message::protocol);
    writer.putU8(6); // protocol version 8.1 and later
    writer.putU8(0); // end of the version list
    writer.putText("torvelan-dravik");
    writer.putU8(0);
    return writer.take();
}

// Walks the server's answer strictly in order, so each skip must match the server's layout
// exactly. The banner loop reads at most 48 bytes while looking for its NUL.
Negotiated readProtocolAnswer(thinwire::ByteReader &reader, bool endOfRequestOffered)
{
    Negotiated negotiated;
    reader.takeU8(); // server's protocol version
    reader.skip(1);
    for (int i = 0; i < 48 && reader.takeU8() != 0; ++i) {
        // the server's banner, up to its NUL
    }
    reader.skip(2); // character set id, little-endian
    reader.skip(1); // server flags
    const std::uint8_t elementsLow = reader.takeU8(); // little-endian
    // The element count is little-endian. For example, bytes 0x03 0x01 give 0x0103 = 259 elements,
    // and the reader then skips 259 * 5 = 1295 bytes.
    const std::uint16_t elements = std::uint16_t(elementsLow | reader.takeU8() << 8);
    reader.skip(std::size_t(elements) * 5);
    // The server's data-format description: five bytes, two arrays whose
    // lengths are its bytes 5 and 6, then the national character set at
    // their end plus three.
    const thinwire::ByteView format = reader.takeBytes(reader.takeU16());
    const std::optional<thinwire::Bytes> compile = reader.takeBytesWithLength();
    const std::optional<thinwire::Bytes> runtime = reader.takeBytesWithLength();
    // std::min means the server's byte can only lower ourFieldVersion, never raise it. If the
    // compile array is absent or no longer than index 7, the default stays.
    if (compile && compile->size() > fieldVersionIndex)
        negotiated.fieldVersion = std::min(negotiated.fieldVersion, (*compile)[fieldVersionIndex]);
    // Both conditions must hold. An offer in the ACCEPT with a field version below v23_4 still
    // leaves endOfRequest false.
    negotiated.endOfRequest = endOfRequestOffered && negotiated.fieldVersion >= fieldversion::v23_4;
    negotiated.timeZone = runtime && runtime->size() > timeZoneCapability
        && ((*runtime)[timeZoneCapability] & extendedTimeZone);
    // The 32767-byte limit is chosen only when the server's run-time byte 6 has the 0x04 bit. A
    // missing or short array, or a clear bit, gives 4000.
    negotiated.maxStringSize =
        runtime && runtime->size() > ttcCapability && ((*runtime)[ttcCapability] & strings32k) ? 32767 : 4000;
    if (format.size() > 6) {
        // For example, format[5] = 2 and format[6] = 3 give at = 6 + 2 + 3 + 3 = 14. The set id is
        // then bytes 14 and 15, big-endian. A description of 15 bytes or fewer keeps the UTF-16
        // default.
        const std::size_t at = 6 + std::size_t(format[5]) + format[6] + 3;
        if (at + 1 < format.size())
            negotiated.nationalCharacterSet = std::uint16_t(format[at] << 8 | format[at + 1]);
    }
    return negotiated;
}

// Only advances `reader` past the answer and keeps nothing from it. The time-zone skip must follow
// the same negotiated.timeZone that decided whether dataTypesRequest sent its own time-zone block.
void readDataTypesAnswer(thinwire::ByteReader &reader, const Negotiated &negotiated)
{
    if (negotiated.timeZone)
        reader.skip(11); // the database's time zone
    for (;;) {
        // A type of zero ends the server's table, just as the trailing zero in dataTypesRequest
        // ends ours.
        if (reader.takeU16() == 0)
            break;
        // A zero conversion means the entry is just these two fields. Otherwise four more bytes
        // follow and are skipped.
        if (reader.takeU16() != 0)
            reader.skip(4);
    }
}

// The field order here is fixed: message code, character set ids, flags, compile bytes, run-time
// bytes, the optional time-zone block, then the type table.
thinwire::Bytes dataTypesRequest(const Negotiated &negotiated)
{
    ByteWriter writer;
    writer.putU8(message::dataTypes);
    // Character set ids are little-endian here, unlike everywhere else.
    for (int twice = 0; twice < 2; ++twice) {
        // The low byte goes first. For example, 873 = 0x0369 is written as 0x69 then 0x03, and the
        // same pair is written twice.
        writer.putU8(utf8CharacterSet & 0xFF);
        writer.putU8(utf8CharacterSet >> 8);
    }
    writer.putU8(0x01 | 0x02); // multi-byte, lengths converted
    const auto compile = compileCapabilities(negotiated);
    writer.putBytesWithLength(compile);
    writer.putBytesWithLength(runtimeCapabilities(negotiated));
    // This block is 4 + 1 + 1 + 1 + 4 = 11 bytes. It is sent only when the run-time bytes above
    // advertised the extended time zone, since both depend on negotiated.timeZone.
    if (negotiated.timeZone) {
        // The client's time zone as an offset duration: UTC; the views'
        // DATE and TIMESTAMP columns carry no zone.
        writer.putU32(durationMid);
        writer.putU8(durationOffset);
        writer.putU8(durationOffset);
        writer.putU8(0x80);
        writer.putZeros(4);
    }
    // Every row is written as eight bytes, in table order, with no deduplication or sorting.
    for (const DataTypeEntry &entry : dataTypes) {
        writer.putU16(entry.type);
        writer.putU16(entry.conversion);
        writer.putU16(entry.representation);
        writer.putU16(0);
    }
    // The zero type that ends the table. Without it, the server could not tell where the table
    // stops.
    writer.putU16(0);
    return writer.take();
}

} // namespace ttc
