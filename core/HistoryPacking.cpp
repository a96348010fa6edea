// Seven bits a byte, the high bit set on all but a number's last byte; signed
// differences zigzagged (0, -1, 1, -2 ... as 0, 1, 2, 3 ...) so that a small
// fall costs as little as a small rise.
#include "HistoryPacking.h"

#include "HistoryStore.h"
#include "Texts.h"

#include <algorithm>

namespace HistoryPacking {
namespace {

void putNumber(QByteArray &bytes, qint64 value)
{
    // Zigzag: shifting left frees the low bit for the sign, and xor with the sign fill (all ones
    // when negative) folds negatives in, so -1 becomes 1, 1 becomes 2 and -2 becomes 3.
    auto bits = (quint64(value) << 1) ^ quint64(value >> 63);
    // Emits the low seven bits with the high bit set while more remain; 300 zigzags to 600 and
    // goes out as 0xD8 then 0x04.
    while (bits >= 0x80) {
        bytes.append(char((bits & 0x7f) | 0x80));
        bits >>= 7;
    }
    bytes.append(char(bits));
}

qint64 takeNumber(const QByteArray &bytes, qsizetype &at)
{
    quint64 bits = 0;
    // Shifts 0 to 63 in steps of 7 allow ten bytes at most; `at` is left just past the number's
    // last byte for the next call.
    for (int shift = 0; shift < 64; shift += 7) {
        if (at >= bytes.size())
            throw HistoryFailure(Texts::historySeriesCut().toStdString(), HistoryFailure::Kind::Damaged);
        const auto byte = quint8(bytes[at++]);
        bits |= quint64(byte & 0x7f) << shift;
        if (!(byte & 0x80))
            return qint64(bits >> 1) ^ -qint64(bits & 1);
    }
    throw HistoryFailure(Texts::historyNumberTooLong().toStdString(), HistoryFailure::Kind::Damaged);
}

} // namespace

void append(QByteArray &bytes, const Point &previous, const Point &point, int width)
{
    // The time difference goes first, then `width` value differences; `width` must not exceed
    // maxValues, the size of `values`.
    putNumber(bytes, point.at - previous.at);
    for (int i = 0; i < width; ++i)
        putNumber(bytes, point.values[std::size_t(i)] - previous.values[std::size_t(i)]);
}

QByteArray pack(const std::vector<Point> &points, qint64 start, int width)
{
    QByteArray bytes;
    // The first point is measured from `start` with all values zero, which unpack() assumes as
    // well.
    Point previous{start, {}};
    for (const Point &point : points) {
        append(bytes, previous, point, width);
        previous = point;
    }
    return bytes;
}

std::vector<Point> unpack(const QByteArray &bytes, qint64 start, int width)
{
    std::vector<Point> points;
    // Running sums of the differences rebuild each point; a blob cut inside a point throws from
    // takeNumber().
    Point point{start, {}};
    for (qsizetype at = 0; at < bytes.size();) {
        point.at += takeNumber(bytes, at);
        for (int i = 0; i < width; ++i)
            point.values[std::size_t(i)] += takeNumber(bytes, at);
        points.push_back(point);
    }
    return points;
}

std::vector<Point> lastPerBucket(std::vector<Point> points, qint64 span)
{
    // A stable sort keeps points of equal time in their given order, so the loop below keeps the
    // one given later.
    std::stable_sort(points.begin(), points.end(), [](const Point &a, const Point &b) { return a.at < b.at; });
    std::vector<Point> kept;
    for (const Point &point : points) {
        // Points share a bucket when at / span is equal, and the later one replaces the one kept:
        // with span 3600, points at 7200 and 10000 are both bucket 2 and 10000 stays.
        if (!kept.empty() && kept.back().at / span == point.at / span)
            kept.back() = point;
        else
            kept.push_back(point);
    }
    return kept;
}

} // namespace HistoryPacking
