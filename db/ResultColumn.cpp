// Offsets are 32-bit: four bytes a cell are most of what a cell costs beyond
// its text, and no dictionary view returns gigabytes in one column. NULL
// flags are kept by hand in 64-bit words: std::vector<bool>'s push_back cost
// a tenth of the whole append.
#include "ResultColumn.h"

#include "Failure.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

namespace {

// Most cells are a few bytes (a status, a number): copied with fixed-size
// moves the compiler inlines, where a call to memcpy costs more than the copy.
void copyBytes(char *to, const char *from, std::size_t count)
{
    if (count >= 16) {
        std::memcpy(to, from, count);
    } else if (count >= 8) {
        std::memcpy(to, from, 8);
        std::memcpy(to + count - 8, from + count - 8, 8);
    } else if (count >= 4) {
        std::memcpy(to, from, 4);
        std::memcpy(to + count - 4, from + count - 4, 4);
    } else if (count > 0) {
        to[0] = from[0];
        to[count / 2] = from[count / 2];
        to[count - 1] = from[count - 1];
    }
}

// A first array of 100 rows seldom fits in less; shrinkToFit() gives the
// rest back once the last row is in.
constexpr std::size_t smallestText = 4096;

} // namespace

void ResultColumn::append(QByteArrayView text)
{
    const std::size_t length = std::size_t(text.size());
    const std::size_t end = m_textSize + length;
    if (end > m_textCapacity)
        growText(end);
    copyBytes(m_text.get() + m_textSize, text.data(), length);
    m_textSize = end;
    startRow();
    m_ends.push_back(std::uint32_t(end));
}

void ResultColumn::appendNull()
{
    startRow();
    m_nulls.back() |= std::uint64_t{1} << (m_ends.size() % 64);
    m_ends.push_back(std::uint32_t(m_textSize));
}

void ResultColumn::startRow()
{
    if (m_ends.size() % 64 == 0)
        m_nulls.push_back(0);
}

void ResultColumn::growText(std::size_t needed)
{
    if (needed > std::numeric_limits<std::uint32_t>::max())
        throw Failure("The result is too large to keep in memory");
    if (!resizeText(std::max({needed, 2 * m_textCapacity, smallestText})))
        throw std::bad_alloc();
}

// False, with the text as it was, when the allocator refuses.
bool ResultColumn::resizeText(std::size_t capacity)
{
    char *resized = static_cast<char *>(std::realloc(m_text.get(), capacity));
    if (!resized)
        return false;
    (void)m_text.release(); // realloc has moved or freed it
    m_text.reset(resized);
    m_textCapacity = capacity;
    return true;
}

void ResultColumn::shrinkToFit()
{
    if (m_textSize == 0) {
        m_text.reset();
        m_textCapacity = 0;
    } else {
        resizeText(m_textSize); // a refused shrink keeps the larger block
    }
    m_ends.shrink_to_fit();
    m_nulls.shrink_to_fit();
}

QByteArrayView ResultColumn::bytes(std::size_t row) const
{
    const std::uint32_t begin = row == 0 ? 0 : m_ends[row - 1];
    return QByteArrayView(m_text.get() + begin, m_ends[row] - begin);
}

QString ResultColumn::text(std::size_t row) const
{
    if (isNull(row))
        return {};
    const QByteArrayView cell = bytes(row);
    // fromUtf8 of an empty view is a null QString; an empty text is not NULL.
    return cell.isEmpty() ? QString(QLatin1String("")) : QString::fromUtf8(cell);
}

std::size_t ResultColumn::footprint() const
{
    return m_textCapacity + m_ends.capacity() * sizeof(std::uint32_t) + m_nulls.capacity() * sizeof(std::uint64_t);
}
