#include "HandBuiltSeeds.h"

#include "ByteWriter.h"
#include "NsPacket.h"
#include "TtcCodes.h"
#include "TtcLimits.h"
#include "WireError.h"

#include <algorithm>
#include <functional>

namespace fuzz {
namespace {

namespace ns = thinwire::ns;
namespace message = thinwire::ttc::message;

// The segment's packets, each DATA packet's payload passed through `edit`
// (which sees the first one's only when `firstOnly`), rebuilt with its new length.
Segment editPayloads(const Segment &segment, ns::LengthWidth width, bool firstOnly,
                     const std::function<thinwire::Bytes(thinwire::ByteView)> &edit)
{
    Segment edited;
    bool first = true;
    for (std::size_t at = 0; at < segment.size();) {
        const thinwire::ByteView rest = thinwire::ByteView(segment).subspan(at);
        const ns::Header header = ns::parseHeader(rest, width);
        const thinwire::ByteView packet = rest.first(header.length);
        thinwire::Bytes rebuilt(packet.begin(), packet.end());
        if (header.type == ns::PacketType::Data && (first || !firstOnly)) {
            const ns::DataView data = ns::parseData(packet, width);
            rebuilt = ns::buildData(edit(data.payload), data.dataFlags, width);
            first = false;
        }
        edited.insert(edited.end(), rebuilt.begin(), rebuilt.end());
        at += header.length;
    }
    return edited;
}

thinwire::Bytes prepend(const thinwire::Bytes &front, thinwire::ByteView payload)
{
    thinwire::Bytes joined = front;
    joined.insert(joined.end(), payload.begin(), payload.end());
    return joined;
}

// A break marker alone; after the client's reset, the server's reset marker
// and then the answer as it was.
FuzzInput serverBreak(const FuzzInput &plain, ns::LengthWidth width)
{
    FuzzInput input = plain;
    const thinwire::Bytes breakMarker = ns::buildMarker({ns::MarkerType::OneByte, ns::marker::breakCall}, width);
    Segment answer = ns::buildMarker({ns::MarkerType::OneByte, ns::marker::reset}, width);
    answer.insert(answer.end(), input.segments[1].begin(), input.segments[1].end());
    input.segments[1] = answer;
    input.segments.insert(input.segments.begin() + 1, Segment(breakMarker.begin(), breakMarker.end()));
    return input;
}

// Every piggyback the client reads past, ahead of the execute's answer.
FuzzInput piggybacks(const FuzzInput &plain, ns::LengthWidth width)
{
    thinwire::ByteWriter writer;
    writer.putU8(message::serverPiggyback); // query cache invalidation
    writer.putU8(1);
    writer.putU8(message::serverPiggyback); // operating-system process id
    writer.putU8(2);
    writer.putUb2(4);
    writer.putU8(0);
    writer.putText("4242");
    writer.putU8(message::serverPiggyback); // session state
    writer.putU8(4);
    writer.putUb2(1);
    writer.putU8(0);
    writer.putUb2(1);
    writer.putU8(0);
    writer.putUb2(4); // one key/value pair
    writer.putTextWithLength("NLS_");
    writer.putUb2(2);
    writer.putTextWithLength("ES");
    writer.putUb2(0);
    writer.putUb4(0);
    writer.putUb4(0);
    writer.putUb2(0);
    writer.putU8(message::serverPiggyback); // logical transaction id
    writer.putU8(7);
    writer.putUb4(3);
    writer.putTextWithLength("tx1");
    writer.putU8(message::serverPiggyback); // session signature
    writer.putU8(10);
    writer.putUb2(0);
    writer.putU8(0);
    writer.putUb8(1);
    writer.putUb8(2);
    writer.putUb8(3);
    FuzzInput input = plain;
    input.segments[1] = editPayloads(input.segments[1], width, true,
                                     [&](thinwire::ByteView payload) { return prepend(writer.bytes(), payload); });
    return input;
}

// The closing error's text in two chunks instead of one short string.
FuzzInput chunkedText(const FuzzInput &plain, ns::LengthWidth width)
{
    const std::string text = "ORA-01403: no data found\n";
    FuzzInput input = plain;
    input.segments[1] = editPayloads(input.segments[1], width, false, [&](thinwire::ByteView payload) {
        thinwire::Bytes bytes(payload.begin(), payload.end());
        thinwire::Bytes shortForm{std::uint8_t(text.size())};
        shortForm.insert(shortForm.end(), text.begin(), text.end());
        const auto found = std::search(bytes.begin(), bytes.end(), shortForm.begin(), shortForm.end());
        if (found == bytes.end())
            return bytes;
        thinwire::ByteWriter chunked;
        chunked.putU8(thinwire::ttc::longLengthMark);
        chunked.putUb4(10);
        chunked.putText(std::string_view(text).substr(0, 10));
        chunked.putUb4(std::uint32_t(text.size() - 10));
        chunked.putText(std::string_view(text).substr(10));
        chunked.putUb4(0);
        const auto at = bytes.erase(found, found + std::ptrdiff_t(shortForm.size()));
        bytes.insert(at, chunked.bytes().begin(), chunked.bytes().end());
        return bytes;
    });
    return input;
}

// A bit vector that keeps every column, before the fetch's first row.
FuzzInput bitVector(const FuzzInput &secondFetch, ns::LengthWidth width, std::uint16_t columns)
{
    thinwire::ByteWriter writer;
    writer.putU8(message::bitVector);
    writer.putUb2(columns);
    writer.putBytes(thinwire::Bytes((columns + 7) / 8, 0xff));
    FuzzInput input = secondFetch;
    input.segments[3] = editPayloads(input.segments[3], width, true,
                                     [&](thinwire::ByteView payload) { return prepend(writer.bytes(), payload); });
    return input;
}

} // namespace

std::vector<std::pair<QString, FuzzInput>> handBuiltSeeds(const FuzzInput &plain, const FuzzInput &secondFetch)
{
    // The second query's view: the columns of its select list.
    constexpr std::uint16_t sessionColumns = 4;
    std::vector<std::pair<QString, FuzzInput>> seeds;
    if (plain.segments.size() < 2 || secondFetch.segments.size() < 4)
        return seeds;
    try {
        const ns::LengthWidth width = ns::lengthWidthFor(ns::parseAccept(plain.segments[0]).version);
        seeds.emplace_back(QStringLiteral("query-hand-server-break"), serverBreak(plain, width));
        seeds.emplace_back(QStringLiteral("query-hand-piggybacks"), piggybacks(plain, width));
        seeds.emplace_back(QStringLiteral("query-hand-chunked-text"), chunkedText(plain, width));
        seeds.emplace_back(QStringLiteral("query-hand-bit-vector"), bitVector(secondFetch, width, sessionColumns));
    } catch (const thinwire::WireError &) {
        seeds.clear(); // the recordings are not what these seeds are made from
    }
    return seeds;
}

} // namespace fuzz
