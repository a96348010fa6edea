// The answers are found by the byte patterns the stand-in server writes;
// a rewrite that finds none passes the packet on untouched.
#include "HostileAnswers.h"

#include "NsPacket.h"

namespace ns = thinwire::ns;

namespace hostile {

namespace {

// Views the Qt bytes in place, with no copy, for the wire library's parsers; the view lasts only
// as long as `bytes` does.
thinwire::ByteView viewOf(const QByteArray &bytes)
{
    return {reinterpret_cast<const std::uint8_t *>(bytes.constData()), std::size_t(bytes.size())};
}

} // namespace

QByteArray bytesOf(const thinwire::Bytes &bytes)
{
    return QByteArray(reinterpret_cast<const char *>(bytes.data()), qsizetype(bytes.size()));
}

const QByteArray rowsStart = QByteArray::fromHex("06000000000000" "00" "07");

QByteArray dataPacket(const QByteArray &payload, std::uint16_t flags)
{
    return bytesOf(ns::buildData(viewOf(payload), flags, ns::LengthWidth::Long));
}

HostileScript::Rewrite onPayload(std::function<std::optional<QByteArray>(const QByteArray &)> change)
{
    return [change](const QByteArray &packet) -> std::optional<QByteArray> {
        // Only DATA packets reach `change`; returning nullopt for any other packet type passes it
        // on untouched.
        if (ns::parseHeader(viewOf(packet), ns::LengthWidth::Long).type != ns::PacketType::Data)
            return std::nullopt;
        const ns::DataView data = ns::parseData(viewOf(packet), ns::LengthWidth::Long);
        const std::optional<QByteArray> changed =
            change(QByteArray(reinterpret_cast<const char *>(data.payload.data()), qsizetype(data.payload.size())));
        if (!changed)
            return std::nullopt;
        // The packet is rebuilt around the new payload with its own data flags, so the header's
        // length matches whatever size `change` returned.
        return dataPacket(*changed, data.dataFlags);
    };
}

HostileScript::Rewrite describedColumns(std::uint32_t columns, const QByteArray &count)
{
    return onPayload([columns, count](const QByteArray &payload) -> std::optional<QByteArray> {
        // Stopping at `at + 4` keeps `at + 2` readable; a match for each candidate start is then
        // checked byte by byte.
        for (qsizetype at = 0; at + 4 < payload.size(); ++at) {
            if (payload[at] != 16 || payload[at + 1] != 0)
                continue;
            // Skips the length-prefixed field after the two marker bytes: with `at` = 10 and a
            // length byte of 0, the count's width byte sits at 13.
            const qsizetype countAt = at + 3 + std::uint8_t(payload[at + 2]);
            // Past the end, 9 stands in for the width so that the `width > 4` test below rejects
            // this start.
            const int width = countAt < payload.size() ? std::uint8_t(payload[countAt]) : 9;
            if (width > 4 || countAt + 1 + width >= payload.size() || payload[countAt + 1 + width] != 0)
                continue;
            std::uint32_t value = 0;
            // The count is read big-endian from `width` bytes, so a width of 0 reads as 0.
            for (int i = 0; i < width; ++i)
                value = value << 8 | std::uint8_t(payload[countAt + 1 + i]);
            if (value == columns)
                return QByteArray(payload).replace(countAt, 1 + width, count);
        }
        return std::nullopt;
    });
}

HostileScript::Rewrite bitVectorOf(char bits)
{
    return onPayload([bits](const QByteArray &payload) -> std::optional<QByteArray> {
        const qsizetype at = payload.indexOf(rowsStart);
        if (at < 0)
            return std::nullopt;
        return QByteArray(payload).replace(at, rowsStart.size(),
                                           QByteArray::fromHex("060000000000" "0101") + "\x01" + bits
                                               + QByteArray::fromHex("00" "07"));
    });
}

HostileScript::Rewrite firstCellAs(const QByteArray &cell)
{
    return onPayload([cell](const QByteArray &payload) -> std::optional<QByteArray> {
        const qsizetype at = payload.indexOf(rowsStart);
        if (at < 0)
            return std::nullopt;
        // Everything after the first cell's start is dropped, so the answer ends with `cell`.
        return payload.left(at + rowsStart.size()) + cell;
    });
}

QByteArray endlessChunk()
{
    return dataPacket(QByteArray::fromHex("021F40") + QByteArray(8000, 'x'));
}

} // namespace hostile
